#include "dashboard/DashButtonWidget.h"

#include "ui/QtTextMeasure.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace qn {

DashButtonWidget::DashButtonWidget(QWidget *parent) : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
}

void DashButtonWidget::setCaptionColour(const QColor &colour)
{
    m_colour = colour;
    update();
}

QRectF DashButtonWidget::textBox() const { return QRectF(rect()); }

void DashButtonWidget::paintCaption(QPainter &painter, const QRectF &box) const
{
    QColor c = m_colour;
    if (!isEnabled())
        c.setAlphaF(c.alphaF() * 0.4f);
    painter.setPen(c);
    QtTextMeasure::draw(painter, box, font(), text(), false, Qt::AlignCenter);
}

void DashButtonWidget::paintEvent(QPaintEvent *)
{
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.text.clear(); // the style draws the button, the caption follows the fitted layout
    p.drawComplexControl(QStyle::CC_ToolButton, option);
    paintCaption(p, textBox());
}

} // namespace qn
