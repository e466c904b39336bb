/*
 * Builds the SelectionList values and file-name lists that the selection form shows. Every entry's
 * tag holds its position in the input, so after listBox sorts, a choice still maps back to the
 * caller's index. colourList takes a named colour only when its own name is the text colourToText
 * gives for its value, and selects the entry that has the current colour. fileNameList reads the
 * folder anew on each call.
 */
#include "ui/SelectionLists.h"

#include "platform/SafeName.h"
#include "ui/ColourText.h"

#include <QDir>

#include <algorithm>

namespace qn {

SelectionList radioList(const QStringList &texts)
{
    SelectionList l;
    l.kind = ListKind::Radio;
    for (int i = 0; i < texts.size(); ++i)
        l.entries.push_back(ListEntry{texts[i], i});
    return l;
}

SelectionList listBox(const QStringList &texts, bool more)
{
    SelectionList l;
    l.kind = ListKind::ListBox;
    l.more = more;
    for (int i = 0; i < texts.size(); ++i)
        l.entries.push_back(ListEntry{texts[i], i});
    // The stable sort keeps texts that are equal apart from case in input order: ["b", "A", "a"]
    // gives "A" (1), "a" (2), "b" (0).
    std::stable_sort(l.entries.begin(), l.entries.end(), [](const ListEntry &a, const ListEntry &b) {
        return a.text.compare(b.text, Qt::CaseInsensitive) < 0;
    });
    return l;
}

SelectionList colourList(uint32_t colour)
{
    SelectionList l;
    l.kind = ListKind::Colour;
    // A "#" text means the colour has no name, so it becomes entry 0 with tag 0.
    if (colourToText(colour).startsWith(QLatin1Char('#')))
        l.entries.push_back(ListEntry{colourToText(colour), 0, false, colour});
    for (const NamedColour &c : namedColours()) {
        const QString text = colourToText(c.argb);
        // Aliases (cyan for aqua, grey for gray) would list the same colour twice.
        if (QString::fromLatin1(c.name.data(), qsizetype(c.name.size())).compare(text, Qt::CaseInsensitive) != 0)
            continue;
        l.entries.push_back(ListEntry{text, int(l.entries.size()), false, c.argb});
    }
    // The first entry with the colour wins; an unnamed colour is found at index 0.
    for (size_t i = 0; i < l.entries.size(); ++i)
        if (l.entries[i].colour == colour) {
            l.selected = int(i);
            break;
        }
    return l;
}

void preselect(SelectionList &list, const QString &text)
{
    for (size_t i = 0; i < list.entries.size(); ++i)
        if (list.entries[i].text == text) {
            list.selected = int(i);
            return;
        }
}

QStringList fileNameList(const QString &first, const QString &folder, const QString &suffix)
{
    QStringList out{first};
    if (folder.isEmpty())
        return out;
    const QDir dir(folder);
    QStringList names;
    for (const QString &file : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!file.endsWith(suffix, Qt::CaseInsensitive))
            continue;
        // Only the part before the first dot is kept, so "day.night.sty" gives "day".
        const QString name = file.section(QLatin1Char('.'), 0, 0);
        if (!isSafeFileName(name))
            continue;
        // Names are compared ignoring case: the first spelling found is kept, and one that matches
        // first is left out.
        if (!out.contains(name, Qt::CaseInsensitive) && !names.contains(name, Qt::CaseInsensitive))
            names << name;
    }
    names.sort(Qt::CaseInsensitive);
    return out + names;
}

} // namespace qn
