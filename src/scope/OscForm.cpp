/*
 * Turns the oscilloscope settings and state into pages of rows, and carries out row clicks. show
 * picks a page and build fills m_rows and m_header for it. click and colourPicked change settings
 * through Oscilloscopes and the shared colour tables, and report through the optional callbacks:
 * onChanged for in-place edits, onRebuilt from follow when rows were rebuilt and differ, and
 * showPage, closeForm, pickColour and createOscilloscope for the hosting form. The statistics page
 * remembers which oscilloscope it reports on until close resets it.
 */
#include "scope/OscForm.h"

#include "records/LiveValues.h"
#include "records/ScaleGroups.h"
#include "scope/Oscilloscopes.h"
#include "scope/TraceGeometry.h"
#include "scope/TraceStatistics.h"
#include "ui/ColourText.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

namespace qn {

namespace {
// The trace selection lists the parameters a legacy recording's tags can name.
constexpr int LegacyParameters = 14;
// Selectors of the colour picker of the selection form.
constexpr int TraceColourSelector = 17;
constexpr int ScaleColourSelector = 18;
} // namespace

// Every dependency is held by reference and must outlive the form.
OscForm::OscForm(Oscilloscopes &scopes, STS_Record &sts, ColourTables &colours, Language &lang)
    : m_scopes(scopes), m_sts(sts), m_colours(colours), m_lang(lang)
{
}

// This overwrites detail, so a caller that adds a prefix, as the trace page does with the unit,
// must call this first.
void OscForm::setSwitch(Row &row, bool on)
{
    row.checkable = true;
    row.checked = on;
    row.detail = m_lang.text(on ? QStringLiteral("Turned_On") : QStringLiteral("Turned_Off"));
}

// The oscilloscope is chosen only when the statistics page opens; other pages leave
// m_statisticsScope as it was.
void OscForm::show(int tag, int scope)
{
    m_tag = tag >= Menu && tag <= Statistics ? tag : Menu;
    m_shown = true;
    if (m_tag == Statistics)
        m_statisticsScope = scope >= 0 ? scope : m_scopes.selected;
    build();
}

void OscForm::rebuild()
{
    if (m_shown)
        build();
}

// Only the statistics page tracks the oscilloscopes. Its rows are rebuilt and compared with the
// previous ones, so onRebuilt fires only when the page would actually look different.
void OscForm::follow()
{
    if (!m_shown || m_tag != Statistics)
        return;
    const std::vector<Row> before = m_rows;
    const QString header = m_header;
    build();
    if ((m_rows != before || m_header != header) && onRebuilt)
        onRebuilt();
}

void OscForm::close()
{
    m_tag = 0;
    m_shown = false;
    m_statisticsScope = -1;
    m_rows.clear();
}

// The rows are cleared and made anew each time, so any earlier row state, such as a toggled check,
// is read fresh from the settings.
void OscForm::build()
{
    Language::Session session(m_lang);
    const QString dash = QStringLiteral(" - ");
    const auto t = [this](const char *key) { return m_lang.text(QLatin1String(key)); };
    m_rows.clear();
    switch (m_tag) {
    case Menu: {
        m_header = t("Oscilloscope");
        m_rows.resize(6);
        m_rows[0].text = t("Create");
        // Rows whose callback is missing are shown disabled, and click ignores disabled rows.
        m_rows[0].enabled = bool(createOscilloscope);
        m_rows[1].text = t("Data") + dash + t("Color");
        m_rows[1].more = true;
        m_rows[2].text = t("Scale") + dash + t("Color");
        m_rows[2].more = true;
        m_rows[3].text = t("Grid");
        setSwitch(m_rows[3], m_sts.OSC_Grid);
        m_rows[4].text = t("Measurer");
        setSwitch(m_rows[4], m_sts.OSC_Meter);
        m_rows[5].text = t("EDT_Osc_Track");
        setSwitch(m_rows[5], m_sts.OSC_Scroll);
        break;
    }
    case Traces: {
        m_header = t("GEN_Data") + dash + t("Show");
        const OSC_Record *rec = m_scopes.scope(m_scopes.selected);
        const bool legacy = rec && m_scopes.formatOf(m_scopes.selected).legacy;
        // A legacy file shows only the first LegacyParameters parameters. Without a selected
        // oscilloscope every row is listed but disabled and unchecked.
        const int n = legacy ? LegacyParameters : 24;
        m_rows.resize(size_t(n));
        for (int p = 1; p <= n; ++p) {
            Row &row = m_rows[size_t(p - 1)];
            row.text = longName(p, m_lang);
            row.enabled = rec != nullptr;
            const bool on = rec && rec->view(p);
            setSwitch(row, on);
            row.detail = unitText(p, m_lang, false) + QStringLiteral("; ") + row.detail;
        }
        break;
    }
    case TraceColours: {
        m_header = t("GEN_Data") + dash + t("Color");
        // Row i is colour table entry i: row 0 is the measurer, rows 1..24 the parameters, so
        // colourPicked can index by row.
        m_rows.resize(25);
        m_rows[0].text = t("Measurer");
        for (int c = 1; c <= 24; ++c)
            m_rows[size_t(c)].text = longName(c, m_lang);
        for (int i = 0; i <= 24; ++i) {
            m_rows[size_t(i)].detail = colourToText(m_colours.trace[size_t(i)]);
            m_rows[size_t(i)].enabled = bool(pickColour);
        }
        break;
    }
    case ScaleColours: {
        m_header = t("Scale") + dash + t("Color");
        // Row g is scale colour entry g. colourPicked treats entry 0 as the diagrams' colour and
        // the others as the scales'.
        m_rows.resize(12);
        for (int g = 0; g <= ScaleGroupCount; ++g) {
            m_rows[size_t(g)].text = scaleUnitText(g, m_lang);
            m_rows[size_t(g)].detail = colourToText(m_colours.scale[size_t(g)]);
            m_rows[size_t(g)].enabled = bool(pickColour);
        }
        break;
    }
    case Statistics:
        buildStatistics();
        break;
    default:
        break;
    }
}

void OscForm::buildStatistics()
{
    const auto t = [this](const char *key) { return m_lang.text(QLatin1String(key)); };
    m_header = t("OSC_Statistics");
    const OSC_Record *rec = m_scopes.scope(m_statisticsScope);
    // One plain row when the oscilloscope is gone or shows no live file, so follow notices when a
    // file is closed.
    if (!rec || !rec->showsFile()) {
        m_rows.resize(1);
        m_rows[0].text = t("OSC_No_File_Shown");
        return;
    }
    const TraceFormat &f = rec->file;
    // The statistics are taken at the oscilloscope's current sample spacing, so a zoom or a scroll
    // changes them and follow rebuilds the page.
    const TraceStatistics s = windowStatistics(*rec, m_scopes.spacing(m_statisticsScope));
    const QString slash = QStringLiteral(" / ");
    // The first row says what the others hold and over which stretch of the file; each trace's row
    // gives its three values, and below them when the minimum and the maximum came.
    Row head;
    head.text = t("Minimum") + slash + t("OSC_Mean") + slash + t("Maximum");
    head.detail = elapsedText(s.startMs) + QStringLiteral(" \u2013 ") + elapsedText(s.startMs + s.durationMs) +
                  QStringLiteral(" (") + QString::number(double(s.durationMs) / 1000.0, 'f', 3) + QLatin1Char(' ') +
                  m_lang.ready().DIM_sec + QLatin1Char(')');
    m_rows.push_back(head);
    for (const ChannelStatistics &c : s.channels) {
        // Only channels the oscilloscope draws get a row, so turning a trace on or off changes the
        // row count.
        if (!channelShown(*rec, f, c.channel))
            continue;
        Row row;
        const QString unit = unitText(c.parameter, m_lang, false);
        row.text = shortName(c.parameter, m_lang) + QStringLiteral("  ") + c.minimumText() + slash + c.meanText() +
                   slash + c.maximumText() + (unit.isEmpty() ? QString() : QLatin1Char(' ') + unit);
        row.detail = QStringLiteral("\u2193 ") + elapsedText(c.minimumMs) + QStringLiteral("   \u2191 ") +
                     elapsedText(c.maximumMs);
        m_rows.push_back(row);
    }
}

// An index outside the rows, a disabled row, or a closed form does nothing.
void OscForm::click(int item)
{
    if (!m_shown || item < 0 || size_t(item) >= m_rows.size() || !m_rows[size_t(item)].enabled)
        return;
    Row &row = m_rows[size_t(item)];
    switch (m_tag) {
    case Menu:
        switch (item) {
        case 0:
            // The form is closed before the object editor is asked for, and the editor is asked
            // for only while no oscilloscope records or shows a file.
            if (closeForm)
                closeForm();
            // The object editor refuses while an oscilloscope records or shows a file.
            if (!m_scopes.anyActive() && createOscilloscope)
                createOscilloscope();
            return;
        case 1:
            if (showPage)
                showPage(TraceColours);
            return;
        case 2:
            if (showPage)
                showPage(ScaleColours);
            return;
        case 3:
            // The row toggles itself and pushes its new state to Oscilloscopes. onChanged then
            // reports that the rows changed in place.
            setSwitch(row, !row.checked);
            m_scopes.setGrid(row.checked);
            break;
        case 4:
            setSwitch(row, !row.checked);
            m_scopes.setMeter(row.checked);
            break;
        case 5:
            setSwitch(row, !row.checked);
            m_scopes.setScroll(row.checked);
            break;
        default:
            return;
        }
        changed();
        return;
    case Traces: {
        // Rows are parameters 1..n, so row item is parameter item + 1. The new state is the
        // opposite of what the record currently shows, not of the row's check.
        const int p = item + 1;
        const OSC_Record *rec = m_scopes.scope(m_scopes.selected);
        if (!rec)
            return;
        const bool on = !rec->view(p);
        m_scopes.setView(m_scopes.selected, p, on);
        {
            Language::Session session(m_lang);
            setSwitch(row, on);
            // setSwitch replaced detail, so the unit prefix is put back, in the same session
            // language as build uses.
            row.detail = unitText(p, m_lang, false) + QStringLiteral("; ") + row.detail;
        }
        changed();
        return;
    }
    case TraceColours:
        if (pickColour)
            pickColour(TraceColourSelector, item);
        return;
    case ScaleColours:
        if (pickColour)
            pickColour(ScaleColourSelector, item);
        return;
    default:
        return;
    }
}

// Out-of-range items and other pages are ignored before anything changes. The matching row is
// refreshed only while that page is the one shown.
void OscForm::colourPicked(int page, int item, uint32_t colour)
{
    if (page == TraceColours && item >= 0 && item <= 24) {
        m_colours.trace[size_t(item)] = colour;
        m_scopes.redrawTraces();
    } else if (page == ScaleColours && item >= 0 && item <= ScaleGroupCount) {
        m_colours.scale[size_t(item)] = colour;
        if (item == 0)
            m_scopes.redrawDiagrams();
        else
            m_scopes.redrawScales();
    } else {
        return;
    }
    if (m_shown && m_tag == page && size_t(item) < m_rows.size()) {
        m_rows[size_t(item)].detail = colourToText(colour);
        changed();
    }
}

void OscForm::changed()
{
    if (onChanged)
        onChanged();
}

} // namespace qn
