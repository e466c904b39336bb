#include "ui/QtTextMeasure.h"

#include "ui/STS_Record.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRectF>

#include <algorithm>
#include <utility>

namespace qn {

QtTextMeasure::QtTextMeasure(QString family, uint8_t style)
    : m_family(std::move(family)), m_style(style)
{
}

QFont QtTextMeasure::makeFont(const QString &family, uint8_t style, int pointSize)
{
    QFont f(family);
    // Qt rejects sizes below 1; the fitting loops never ask for less than 3 anyway.
    f.setPointSize(std::max(1, pointSize));
    f.setBold(style & FontBold);
    f.setItalic(style & FontItalic);
    f.setUnderline(style & FontUnderline);
    f.setStrikeOut(style & FontStrikeOut);
    return f;
}

QFont QtTextMeasure::font(int pointSize) const { return makeFont(m_family, m_style, pointSize); }

namespace {

constexpr Qt::Alignment MeasureAlignment = Qt::AlignLeft | Qt::AlignTop;

QRectF layout(const QFont &font, const QString &text, bool wrap, double width)
{
    const QFontMetricsF fm(font);
    const QRectF box(0, 0, wrap ? std::max(1.0, width) : 0.0, wrap ? 1.0e6 : 0.0);
    return fm.boundingRect(box, QtTextMeasure::layoutFlags(wrap, MeasureAlignment), text);
}

} // namespace

int QtTextMeasure::layoutFlags(bool wrap, Qt::Alignment alignment)
{
    return int(alignment) | (wrap ? int(Qt::TextWordWrap) : 0);
}

void QtTextMeasure::draw(QPainter &painter, const QRectF &box, const QFont &font, const QString &text, bool wrap,
                         Qt::Alignment alignment)
{
    const QRectF laid = layout(font, text, wrap, box.width());
    if (laid.height() > box.height())
        alignment = (alignment & ~Qt::AlignVertical_Mask) | Qt::AlignTop;
    painter.setFont(font);
    // Not clipped to the box here: the widget's own bounds clip it on screen, and a check that
    // paints into a larger image sees whatever would be cut.
    painter.drawText(box, layoutFlags(wrap, alignment) | Qt::TextDontClip, text);
}

double QtTextMeasure::width(const QString &text, int pointSize) const
{
    return layout(font(pointSize), text, false, 0).width();
}

double QtTextMeasure::height(const QString &text, int pointSize) const
{
    // An empty text still occupies one line, as on a label.
    if (text.isEmpty())
        return QFontMetricsF(font(pointSize)).height();
    return layout(font(pointSize), text, false, 0).height();
}

double QtTextMeasure::wrappedHeight(const QString &text, int pointSize, double width) const
{
    if (text.isEmpty())
        return QFontMetricsF(font(pointSize)).height();
    return layout(font(pointSize), text, true, width).height();
}

double QtTextMeasure::wrappedWidth(const QString &text, int pointSize, double width) const
{
    return layout(font(pointSize), text, true, width).width();
}

} // namespace qn
