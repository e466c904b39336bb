#include "config/ConfigPage.h"

#include <algorithm>

namespace qn {

namespace {
using Kind = CfgControl::Kind;
using Place = CfgControl::Place;
// What a button's frame and padding take from its text, across (and half of it down).
constexpr int ButtonPadding = 16;
} // namespace

CfgControl CfgControl::spinBox(int tag, double initial, double low, double high, double step, int decimals,
                               Place place, int percent)
{
    CfgControl c;
    c.kind = Kind::SpinBox;
    c.tag = tag;
    c.place = place;
    c.widthPercent = percent;
    c.spin = CfgSpin{initial, low, high, step, decimals};
    return c;
}

CfgControl CfgControl::button(int tag, const QString &caption, Place place, int percent)
{
    CfgControl c;
    c.kind = Kind::Button;
    c.tag = tag;
    c.place = place;
    c.widthPercent = percent;
    c.text = caption;
    return c;
}

CfgRow CfgRow::labelled(const QString &text)
{
    CfgRow r;
    r.hasLabel = true;
    r.label = text;
    return r;
}

int controlWidth(const CfgControl &c, int listWidth)
{
    if (c.place == Place::Fill)
        return 0;
    // Two halves share the spacing between them.
    return c.widthPercent >= 50 ? (listWidth - CfgControlSpacing) / 2 : listWidth * c.widthPercent / 100;
}

CfgLayout layoutConfigPage(const CfgPageView &view, int listWidth,
                           const std::function<double(const QString &, double)> &wrappedHeight)
{
    CfgLayout out;
    const int B = int(wrappedHeight(QStringLiteral("0000"), listWidth * 0.4));
    out.controlHeight = B;
    double sum = 0;
    for (const CfgRow &row : view.rows) {
        double h;
        if (view.page == CfgPage::Range) {
            // Captions, the gauge and the two boxes: the gauge as high as two lines of controls.
            h = row.controls.size() == 1 && row.controls[0].kind == Kind::Image ? 2 * B : B;
        } else if (row.title || !row.hasLabel) {
            h = B;
            // A button that wraps its text (the calculator's status) is as high as the text.
            for (const CfgControl &c : row.controls)
                if (c.wordWrap)
                    h = std::max(h, wrappedHeight(c.text, listWidth - ButtonPadding) + ButtonPadding / 2 + c.topMargin);
        } else if (row.labelFills) {
            double used = 0;
            for (const CfgControl &c : row.controls)
                used += controlWidth(c, listWidth) + CfgControlSpacing;
            const double label = row.labelBig ? out.bigLabelHeight : wrappedHeight(row.label, listWidth - used);
            h = std::max<double>(label, B);
        } else {
            h = wrappedHeight(row.label, listWidth) + (row.controls.empty() ? 0 : B);
        }
        out.rows.push_back(int(h));
        sum += int(h);
    }
    out.clientHeight = int(sum + double(view.rows.size()) + 52);
    return out;
}

} // namespace qn
