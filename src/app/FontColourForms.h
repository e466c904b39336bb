#pragma once
// The font form (family, size, style and colour of every text) and the colour form (the font
// colour and the thirteen general colours, with "Set to all"). Their rows come from the settings;
// a click opens the selection form with the matching selector.
// In app/, not ui/: "Set to all" reaches into the dashboard's objects.

#include "ui/FormRow.h"

#include <QString>
#include <vector>

namespace qn {

class Language;
struct Settings;
class DashboardModel;

class FontForm {
public:
    enum Row { RowFamily, RowSize, RowStyle, RowColour, RowCount };
    FontForm(Language &language, const Settings &settings);

    QString header() const;
    std::vector<FormRow> rows() const;
    // The selector a row opens (12, 13, 14), 0 for the colour row, which opens the colour form
    // and closes this one, and -1 for none.
    static int selectorOf(int row);

private:
    Language &m_language;
    const Settings &m_settings;
};

class ColourForm {
public:
    static constexpr int RowCount = 14; // the font colour, then the 13 general colours
    ColourForm(Language &language, Settings &settings);

    QString header() const;
    std::vector<FormRow> rows() const;
    // The text of "Set to all" (the button on row 0).
    QString setAllText() const;
    // The selection form's sub-index for a row (selector 15): the row itself; -1 for none.
    static int subIndexOf(int row);
    // "Set to all": every general colour and every text of the dashboard takes the font colour.
    void setAll(DashboardModel *board);

private:
    Language &m_language;
    Settings &m_settings;
};

} // namespace qn
