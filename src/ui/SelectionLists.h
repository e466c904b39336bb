#pragma once
// The lists the selection form offers: a list of radio buttons, a list box (sorted by text, with
// the "more" arrow or check marks) and a colour list, together with the file-name lists of the
// languages and the styles. A list is data here; TForm_SEL builds its controls from it and frees
// them when it closes.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace qn {

enum class ListKind { None, Radio, ListBox, Colour };

struct ListEntry {
    QString text;
    int tag = 0;          // the entry's position before sorting: what a choice passes on
    bool checked = false; // a list box entry's check mark
    uint32_t colour = 0;  // a colour list entry's colour
    bool operator==(const ListEntry &) const = default;
};

struct SelectionList {
    ListKind kind = ListKind::None;
    std::vector<ListEntry> entries; // in the order shown
    int selected = -1;              // the pre-selected entry (index into entries), -1 for none
    bool more = false;              // list box entries carry the "more" arrow
    bool checks = false;            // list box entries carry check marks
};

// A radio button per text, in order, none selected.
SelectionList radioList(const QStringList &texts);
// A list box entry per text, sorted by text (ignoring case); each keeps its position as its tag.
SelectionList listBox(const QStringList &texts, bool more = false);
// Every named colour once (the first name of each value), in alphabetical order, with the given
// colour selected. A colour without a name leads the list, under its "#AARRGGBB" text, so that
// the current colour can be chosen again.
SelectionList colourList(uint32_t colour);
// Selects the entry whose text equals text; nothing when none does.
void preselect(SelectionList &list, const QString &text);

// first, then the name (up to its first ".") of every file in folder whose name ends in suffix
// (ignoring case), sorted, each name once. Names that could not be used as a file name again (a
// blank or dots-only name, a control character) are left out, so that a choice from the list
// never leads outside the folder.
QStringList fileNameList(const QString &first, const QString &folder, const QString &suffix);

} // namespace qn
