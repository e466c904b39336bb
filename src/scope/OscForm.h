#pragma once
// The oscilloscope settings form as data: its pages (the oscilloscope menu, the trace selection of
// one oscilloscope, the trace colours, the scale colours, and the statistics of the file one
// oscilloscope shows), the rows each page shows and what a click on a row does. TForm_OSC builds
// its rows from this and forwards clicks.

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace qn {

class Language;
class Oscilloscopes;
struct ColourTables;
struct STS_Record;

class OscForm {
public:
    enum Page { Menu = 0, Traces = 1, TraceColours = 2, ScaleColours = 3, Statistics = 4 };

    struct Row {
        QString text;
        QString detail;
        bool checkable = false; // shows a check mark accessory when checked
        bool checked = false;
        bool enabled = true;
        bool more = false;      // the row opens something
        bool operator==(const Row &) const = default;
    };

    OscForm(Oscilloscopes &scopes, STS_Record &sts, ColourTables &colours, Language &lang);

    // Builds the rows of page tag (0..4; another number shows the menu). The statistics are those of
    // oscilloscope scope (the one selected now when negative), of its shown traces between its
    // yardstick lines, or over its window.
    void show(int tag, int scope = -1);
    // The rows of the page shown built anew (a new language): the statistics stay with their
    // oscilloscope.
    void rebuild();
    // The oscilloscopes changed: the statistics follow their oscilloscope (its window scrolled, its
    // yardstick lines placed, its traces shown, its file closed); onRebuilt when their rows differ.
    void follow();
    // Clears the page and the rows.
    void close();
    bool shown() const { return m_shown; }
    int tag() const { return m_tag; }
    const QString &header() const { return m_header; }
    const std::vector<Row> &rows() const { return m_rows; }

    // A row was clicked.
    void click(int item);
    // A colour was picked for row item of a colour page: the table entry takes it, the row shows
    // it, and the pictures that use it are drawn again.
    void colourPicked(int page, int item, uint32_t colour);

    // What the form itself must do (each may be left empty).
    std::function<void(int tag)> showPage;   // close and show again on this page
    std::function<void()> closeForm;
    std::function<void()> onChanged;         // rows changed in place
    std::function<void()> onRebuilt;         // rows built anew: their number may differ
    // Opening the colour picker and creating an oscilloscope come with their forms; until they are
    // there the rows that need them are shown disabled.
    std::function<void(int selector, int item)> pickColour;
    std::function<void()> createOscilloscope;

private:
    void build();
    void buildStatistics();
    void setSwitch(Row &row, bool on);
    void changed();

    Oscilloscopes &m_scopes;
    STS_Record &m_sts;
    ColourTables &m_colours;
    Language &m_lang;
    bool m_shown = false;
    int m_tag = 0;
    int m_statisticsScope = -1; // the oscilloscope whose statistics the page shows
    QString m_header;
    std::vector<Row> m_rows;
};

} // namespace qn
