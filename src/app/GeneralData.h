#pragma once
// The general data form: the 24 parameters with how often each is shown on the dashboard, and a
// first row that opens the dashboard editor (or, while it is active, adds a picture object). A
// click on a parameter starts a new dashboard object of that kind in the object editor. The
// editor is reached through the program; until it is wired the rows only count.

#include "ui/FormRow.h"

#include <QString>
#include <array>
#include <functional>
#include <vector>

namespace qn {

class Language;
class DashboardModel;

class GeneralData {
public:
    static constexpr int ParameterCount = 24;

    struct Deps {
        Language &language;
        const DashboardModel &board;
        std::function<bool()> editorActive; // the dashboard editor is active
    };

    explicit GeneralData(Deps deps);

    // Whether the dashboard editor can be opened from here (set when the editor is wired).
    void setEditorAvailable(bool on) { m_editorAvailable = on; }
    // Whether the editor is active now (its first row then adds a picture object).
    void setEditorActive(std::function<bool()> active) { m_deps.editorActive = std::move(active); }
    bool editorAvailable() const { return m_editorAvailable; }

    // Counts the objects and builds the header and the 25 rows.
    void fill();
    const QString &header() const { return m_header; }
    const std::vector<FormRow> &rows() const { return m_rows; }
    // Objects showing parameter k (1 .. 24) at the last fill.
    int count(int parameter) const;

    struct Click {
        enum Action { None, OpenEditor, AddPicture, CreateObject } action = None;
        int kind = 0; // CreateObject: the object kind
    };
    // A click on row t; the form closes in every case.
    Click click(int row) const;

    // The word for a dashboard page in a detail: the five pages read "Left", "Center", "Right",
    // "Right 2", "Right 3"; the bottom panel has none.
    static QString pageWord(int page, const Language &language);

private:
    Deps m_deps;
    bool m_editorAvailable = false;
    QString m_header;
    std::vector<FormRow> m_rows;
    std::array<int, ParameterCount + 1> m_counts{};
};

} // namespace qn
