/*
 * Counts the dashboard's objects per parameter kind and turns those counts into the general data
 * form's rows: one editor row, then one row per parameter. Each fill() rebuilds m_counts and
 * m_rows from the board, so fill() must run before the rows are read. click() maps a row back to
 * an action, using the same editor availability and editor state that fill() used for the labels.
 */
#include "app/GeneralData.h"

#include "records/DashboardModel.h"
#include "records/LiveValues.h"
#include "ui/Language.h"

namespace qn {

GeneralData::GeneralData(Deps deps) : m_deps(std::move(deps)) {}

int GeneralData::count(int parameter) const
{
    // Slot 0 of m_counts is unused: valid parameters run from 1 to ParameterCount, and any other
    // parameter gives 0.
    return parameter >= 1 && parameter <= ParameterCount ? m_counts[size_t(parameter)] : 0;
}

QString GeneralData::pageWord(int page, const Language &language)
{
    // Only pages 1 to 5 have a word; any other page gives an empty text, which fill() leaves out
    // of the detail.
    switch (page) {
    case 1:
        return language.text(QStringLiteral("Left"));
    case 2:
        return language.text(QStringLiteral("Center"));
    case 3:
        return language.text(QStringLiteral("Right"));
    case 4:
        return language.text(QStringLiteral("Right")) + QStringLiteral(" 2");
    case 5:
        return language.text(QStringLiteral("Right")) + QStringLiteral(" 3");
    default:
        return QString();
    }
}

void GeneralData::fill()
{
    Language &l = m_deps.language;
    Language::Session texts(l);
    const bool editing = m_deps.editorActive && m_deps.editorActive();
    m_header = l.text(QStringLiteral("GEN_Data"));
    m_counts.fill(0);
    std::array<int, ParameterCount + 1> page{};
    for (const auto &o : m_deps.board.objects) {
        if (!o || o->kind < 1 || o->kind > ParameterCount)
            continue; // pictures and oscilloscopes are not counted
        ++m_counts[o->kind];
        // When there are several objects of one kind, this keeps the last one's page; that page is
        // read only when the count is 1.
        page[o->kind] = o->shownPage();
    }
    m_rows.clear();
    // Until the editor can be reached from here the rows only count: no arrow, nothing to click.
    const Accessory accessory = m_editorAvailable ? Accessory::More : Accessory::None;
    // While the editor is active, row 0 reads as the picture action instead of the editor,
    // matching what click() returns for row 0.
    m_rows.push_back(FormRow{l.text(editing ? QStringLiteral("Logo") : QStringLiteral("Editor")), QString(), accessory,
                             m_editorAvailable});
    const QString off = l.text(QStringLiteral("Turned_Off"));
    for (int k = 1; k <= ParameterCount; ++k) {
        QString detail = off;
        if (const int n = m_counts[size_t(k)]; n > 0) {
            detail = l.text(QStringLiteral("Quantity")) + QStringLiteral(": ") + QString::number(n);
            // One object: where it is. The bottom panel is no page.
            const QString word = n == 1 ? pageWord(page[size_t(k)], l) : QString();
            if (!word.isEmpty())
                detail += QStringLiteral("; ") + l.text(QStringLiteral("Page")) + QStringLiteral(": ") + word;
        }
        m_rows.push_back(FormRow{longName(k, l), detail, accessory, true});
    }
}

GeneralData::Click GeneralData::click(int row) const
{
    Click c;
    // Without the editor, or for a row outside 0..ParameterCount, the click stays empty. For
    // example, row 3 gives CreateObject with kind 3.
    if (!m_editorAvailable || row < 0 || row > ParameterCount)
        return c;
    const bool editing = m_deps.editorActive && m_deps.editorActive();
    if (row == 0) {
        c.action = editing ? Click::AddPicture : Click::OpenEditor;
        return c;
    }
    c.action = Click::CreateObject;
    c.kind = row;
    return c;
}

} // namespace qn
