#pragma once
// An image element of the dashboard: shows its bitmap stretched over the control. The bitmap has the
// control's size and is replaced or repainted by the refresh.

#include <QImage>
#include <QWidget>

namespace qn {

class DashImageWidget final : public QWidget {
public:
    explicit DashImageWidget(QWidget *parent = nullptr);
    const QImage &bitmap() const { return m_bitmap; }
    // Takes a new bitmap and schedules a repaint.
    void setBitmap(QImage image);
    // A cleared (transparent) bitmap of the control's current size, at least 1 x 1.
    void clearBitmap();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_bitmap;
};

} // namespace qn
