/*
 * Paints the configuration pages' on/off switch as a checkable, focusable button of fixed size. It
 * draws a rounded track in the highlight colour when checked or the mid colour when not, faded
 * when disabled, with a round knob at the right or left end. A focused switch gets a thicker
 * outline.
 */
#include "config/SwitchWidget.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace qn {

SwitchWidget::SwitchWidget(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchWidget::sizeHint() const { return QSize(48, 26); }

void SwitchWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The track keeps its proportions in whatever box the row gives it, centred.
    const double h = std::min(double(height()) - 4, (width() - 4) / 1.9);
    const double w = h * 1.9;
    const QRectF track((width() - w) / 2, (height() - h) / 2, w, h);
    const QPalette &pal = palette();
    const bool on = isChecked();
    QColor fill = on ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid);
    if (!isEnabled())
        fill.setAlpha(90);
    p.setPen(QPen(pal.color(QPalette::WindowText), hasFocus() ? 1.5 : 0.8));
    p.setBrush(fill);
    p.drawRoundedRect(track, h / 2, h / 2);
    // The knob is the track height less 3 px of inset on each side: at the 48x26 size hint h =
    // min(22, 44 / 1.9 ≈ 23.2) = 22, so the track is 41.8 wide and the knob 16 across.
    const double d = h - 6;
    const double x = on ? track.right() - 3 - d : track.left() + 3;
    p.setPen(Qt::NoPen);
    p.setBrush(on ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Button).lighter(150));
    p.drawEllipse(QRectF(x, track.top() + 3, d, d));
}

} // namespace qn
