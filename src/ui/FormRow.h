#pragma once
// One row of a pop-up form's list as its model describes it: the text, the detail line below it,
// the accessory at its right edge, and whether a click on it does anything.

#include <QString>

namespace qn {

enum class Accessory {
    None,
    More,  // the "more" arrow: the row opens something
    Check, // a check mark: the row is switched on or ticked
};

struct FormRow {
    QString text;
    QString detail;
    Accessory accessory = Accessory::More;
    bool enabled = true;
    bool operator==(const FormRow &) const = default;
};

} // namespace qn
