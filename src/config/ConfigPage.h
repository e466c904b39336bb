#pragma once
// A page of the configuration form as data: a column of rows, each a label and its controls, and
// the rule that gives the rows their heights in the form's width. The form fills the rows;
// TForm_CFG builds its controls from them with the same layout.

#include <QString>
#include <functional>
#include <vector>

namespace qn {

namespace CfgPage {
constexpr int Log = 1;
constexpr int Fuel = 2;
constexpr int SoftwareLevel = 3;
constexpr int Range = 4;
constexpr int GasLevel = 5;
} // namespace CfgPage

struct CfgSpin {
    double value = 0;
    double minimum = 0;
    double maximum = 0;
    double step = 1;
    int decimals = 0;
};

struct CfgControl {
    enum class Kind { Switch, SpinBox, Button, RadioButton, Value, Caption, Image };
    // Right and Left: a share of the form's width at that side; Fill: the rest of the row.
    enum class Place { Right, Left, Fill };
    Kind kind = Kind::Value;
    int tag = 0; // its index among the page's controls of its kind
    Place place = Place::Right;
    int widthPercent = 40;
    QString text; // button, radio button, value text, caption
    bool checked = false; // switch, radio button
    CfgSpin spin;
    bool enabled = true;
    bool wordWrap = false; // button text
    int topMargin = 0;

    static CfgControl spinBox(int tag, double initial, double low, double high, double step, int decimals,
                              Place place = Place::Right, int percent = 40);
    static CfgControl button(int tag, const QString &caption, Place place = Place::Fill, int percent = 0);
};

struct CfgRow {
    bool hasLabel = false;
    QString label;
    bool title = false;        // a section title alone ("Diesel", "Gas")
    bool labelFills = false;   // the label fills the row beside its controls instead of above them
    bool labelLeading = false; // text at the leading edge instead of centred
    bool labelBig = false;     // the diesel quantity: as large as fits the row's width and 44 pixels
    std::vector<CfgControl> controls;

    // A row with this label above its controls.
    static CfgRow labelled(const QString &text);
};

struct CfgPageView {
    int page = 0;
    QString header;
    std::vector<CfgRow> rows;
};

// Row heights of a page (pages 1, 2, 3 and 5 by the form's rule, page 4 by its parts). A label is
// as high as its text wrapped at the list width (A), a control B, the wrapped height of "0000" at
// the control's width (40 % of the row); a row is its label plus B, a section title or a row of
// controls B. A label that fills its row beside a control is wrapped at the width left to it.
// Controls placed at a side take their share of the row's width (A).
struct CfgLayout {
    int controlHeight = 0; // B
    int bigLabelHeight = 44;
    std::vector<int> rows;
    int clientHeight = 0; // truncate(sum of the rows + number of rows + 52)
};
// wrappedHeight(text, width): the settings font's height of text wrapped at width - 8, plus 8.
CfgLayout layoutConfigPage(const CfgPageView &view, int listWidth,
                           const std::function<double(const QString &, double)> &wrappedHeight);
// The width of a control placed at a side of a row of width A.
int controlWidth(const CfgControl &c, int listWidth);
// Space between the controls of a row.
constexpr int CfgControlSpacing = 4;

} // namespace qn
