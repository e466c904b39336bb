#pragma once
// The settings menu: ten rows, each with a summary of the current choice, that lead to every other
// settings form. Rows whose forms are not part of the program yet are shown disabled.
// In app/, not ui/: its rows lead to every part, and the connection row asks the link.

#include "ui/FormRow.h"

#include <QString>
#include <array>
#include <vector>

namespace qn {

class BluetoothAccess;
class Language;
struct STS_Record;

class SettingsMenu {
public:
    enum Row {
        RowConnection, RowLanguage, RowStyle, RowFont, RowGeneralData, RowArrangement,
        RowOptimalMode, RowConfiguration, RowOscilloscope, RowAbout, RowCount
    };
    // What a row opens.
    enum class Opens {
        Nothing, ConnectionForm, LanguageList, StyleList, FontForm, GeneralData, Arrangement,
        OptimalMode, ConfigurationList, Oscilloscope, About
    };

    struct Deps {
        Language &language;
        const STS_Record &settings;
        BluetoothAccess &bluetooth;
        QString windowHeader; // the main window's header text: program name, version and date
    };

    explicit SettingsMenu(Deps deps);

    // Whether the form a row opens exists in this program (rows 5 to 8 wait for their forms).
    void setRowAvailable(int row, bool available);
    bool rowAvailable(int row) const;

    QString header() const;
    // Texts and summaries of the ten rows, from the current settings and language.
    std::vector<FormRow> rows() const;
    // The connection summary of row 0.
    QString connectionDetail() const;

    struct Click {
        Opens opens = Opens::Nothing;
        bool keepMenuOpen = false; // the language and style lists and the general data form open over it
    };
    Click click(int row) const;

private:
    Deps m_deps;
    std::array<bool, RowCount> m_available{true, true, true, true, true, false, false, false, false, true};
};

} // namespace qn
