#include "ui/FittedTextWidget.h"

#include "ui/QtTextMeasure.h"

#include <QPainter>

#include <algorithm>

namespace qn {

FittedTextWidget::FittedTextWidget(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void FittedTextWidget::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void FittedTextWidget::setBriefText(const QString &text)
{
    if (text == m_briefText)
        return;
    m_briefText = text;
    if (m_brief)
        update();
}

void FittedTextWidget::showBrief(bool on)
{
    if (on == m_brief)
        return;
    m_brief = on;
    update();
}

void FittedTextWidget::setWordWrap(bool on)
{
    if (on == m_wrap)
        return;
    m_wrap = on;
    update();
}

void FittedTextWidget::setColour(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void FittedTextWidget::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void FittedTextWidget::setSidePadding(int pixels)
{
    m_sidePadding = std::max(0, pixels);
    update();
}

QRectF FittedTextWidget::textBox() const
{
    // A box narrower than its padding keeps a width of one pixel rather than turning inside out.
    const double pad = std::min<double>(m_sidePadding, std::max(0, width() - 1) / 2.0);
    return QRectF(rect()).adjusted(pad, 0, -pad, 0);
}

void FittedTextWidget::paintText(QPainter &painter, const QRectF &box) const
{
    painter.setPen(m_colour);
    // Names and values come from the ECU or a file: drawn as plain text, never as markup.
    QtTextMeasure::draw(painter, box, font(), text(), m_wrap, m_alignment);
}

void FittedTextWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintText(p, textBox());
}

} // namespace qn
