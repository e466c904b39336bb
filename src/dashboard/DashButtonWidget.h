#pragma once
// A button element of the dashboard (averaging, the oscilloscope's scale, zoom, start, load and
// show): the style draws the button, its caption is drawn by the same layout that the fitting rules
// measure, centred, so that a fitted caption is never cut.

#include <QColor>
#include <QToolButton>

namespace qn {

class DashButtonWidget final : public QToolButton {
    Q_OBJECT
public:
    explicit DashButtonWidget(QWidget *parent = nullptr);

    QColor captionColour() const { return m_colour; }
    void setCaptionColour(const QColor &colour);
    // The caption's box inside the button.
    QRectF textBox() const;
    void paintCaption(QPainter &painter, const QRectF &box) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_colour = Qt::white;
};

} // namespace qn
