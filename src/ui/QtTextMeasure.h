#pragma once
// Text measurements in the program font on the screen, for the fitting rules of TextFit.h, and the
// drawing of a fitted text: both lay the text out with the same flags and the same font, so that a
// size the rules accept is a size that is drawn inside its box.

#include "ui/TextFit.h"

#include <QFont>
#include <QRectF>
#include <QString>
#include <cstdint>

class QPainter;

namespace qn {

class QtTextMeasure final : public TextMeasure {
public:
    // family and style as the settings hold them (FNT_Family; FNT_Style bits 1 bold, 2 italic,
    // 4 underline, 8 strike-out).
    QtTextMeasure(QString family, uint8_t style);

    double width(const QString &text, int pointSize) const override;
    double height(const QString &text, int pointSize) const override;
    double wrappedHeight(const QString &text, int pointSize, double width) const override;
    double wrappedWidth(const QString &text, int pointSize, double width) const override;

    // The font itself, for the controls that show what was measured.
    QFont font(int pointSize) const;
    static QFont makeFont(const QString &family, uint8_t style, int pointSize);

    // The layout flags of a text in its box: measuring uses them with the top-left alignment,
    // drawing with the element's own; line breaks do not depend on the alignment.
    static int layoutFlags(bool wrap, Qt::Alignment alignment);
    // Draws text in box exactly as the measurements lay it out. A text taller than its box starts
    // at the top, so that what is cut is its end, not its first line.
    static void draw(QPainter &painter, const QRectF &box, const QFont &font, const QString &text, bool wrap,
                     Qt::Alignment alignment);

private:
    QString m_family;
    uint8_t m_style;
};

} // namespace qn
