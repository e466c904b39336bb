/*
 * Holds one bitmap and paints it stretched over the whole control, smoothing only when the
 * bitmap's size differs from the control's. clearBitmap swaps in a transparent image of the
 * current size.
 */
#include "dashboard/DashImageWidget.h"

#include <QPainter>

#include <algorithm>

namespace qn {

DashImageWidget::DashImageWidget(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

void DashImageWidget::setBitmap(QImage image)
{
    m_bitmap = std::move(image);
    update();
}

void DashImageWidget::clearBitmap()
{
    // The size is at least 1 x 1, so a control that has not been laid out still gets a non-null
    // image.
    QImage img(std::max(1, width()), std::max(1, height()), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    setBitmap(std::move(img));
}

void DashImageWidget::paintEvent(QPaintEvent *)
{
    // A null bitmap paints nothing at all.
    if (m_bitmap.isNull())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, m_bitmap.size() != size());
    p.drawImage(rect(), m_bitmap);
}

} // namespace qn
