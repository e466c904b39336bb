/*
 * Tests the builders of selection lists. Radio lists keep the given order and are preselected by
 * text. List boxes sort by text while each entry keeps its input index as its tag. Colour lists
 * hold each colour value once, with the current one selected. File-name lists put a given first
 * name ahead of the base names found in a folder.
 */
#include "ui/SelectionLists.h"

#include "ui/ColourText.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qn {
namespace {

// Collects the entry texts in list order, so a whole list can be compared in one expectation.
QStringList texts(const SelectionList &l)
{
    QStringList out;
    for (const ListEntry &e : l.entries)
        out << e.text;
    return out;
}

TEST(SelectionLists, RadioListKeepsItsOrderAndPreselectsByText)
{
    SelectionList l = radioList({"English", "Deutsch", "Russian"});
    EXPECT_EQ(l.kind, ListKind::Radio);
    EXPECT_EQ(texts(l), (QStringList{"English", "Deutsch", "Russian"}));
    EXPECT_EQ(l.entries[2].tag, 2);
    EXPECT_EQ(l.selected, -1);
    preselect(l, "Deutsch");
    EXPECT_EQ(l.selected, 1);
    preselect(l, "Polski"); // no such entry: the selection stays
    EXPECT_EQ(l.selected, 1);
}

TEST(SelectionLists, ListBoxSortsByTextAndEntriesKeepTheirTags)
{
    const SelectionList l = listBox({"Underline", "bold", "Italic", "StrikeOut"});
    EXPECT_EQ(texts(l), (QStringList{"bold", "Italic", "StrikeOut", "Underline"}));
    const std::vector<int> tags{l.entries[0].tag, l.entries[1].tag, l.entries[2].tag, l.entries[3].tag};
    // Tags are input positions: "bold" was 1, "Italic" 2, "StrikeOut" 3 and "Underline" 0. "bold"
    // sorting first shows the order ignores case.
    EXPECT_EQ(tags, (std::vector<int>{1, 2, 3, 0}));
    EXPECT_FALSE(l.more);
    EXPECT_TRUE(listBox({"x"}, true).more);
}

TEST(SelectionLists, ColourListHasEveryColourOnceAndTheCurrentOneSelected)
{
    const SelectionList red = colourList(0xFFFF0000);
    EXPECT_EQ(red.kind, ListKind::Colour);
    QSet<uint32_t> values;
    for (const ListEntry &e : red.entries) {
        EXPECT_EQ(colourToText(e.colour), e.text);
        values.insert(e.colour);
    }
    EXPECT_EQ(values.size(), qsizetype(red.entries.size())); // no alias twice (Aqua, not Cyan as well)
    EXPECT_FALSE(texts(red).contains("Cyan"));
    ASSERT_GE(red.selected, 0);
    EXPECT_EQ(red.entries[size_t(red.selected)].text, "Red");

    // A colour without a name leads the list, so that it can be chosen again.
    const SelectionList accent = colourList(0xFF6BD2EE);
    // The unnamed value is shown in its hash form and leads the list, so the list is one entry
    // longer than for a named colour.
    EXPECT_EQ(accent.entries.front().text, "#FF6BD2EE");
    EXPECT_EQ(accent.selected, 0);
    EXPECT_EQ(accent.entries.size(), red.entries.size() + 1);
}

TEST(SelectionLists, FileNameListIsTheFirstEntryThenEveryFileOnce)
{
    QTemporaryDir dir;
    for (const char *name : {"Russian.lng", "deutsch.LNG", "Deutsch.lng", "English.lng", "Polski.lng.bak",
                             "a.b.lng", "..lng", "readme.txt"}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // English.lng is not repeated after the first entry. "deutsch.LNG" and "Deutsch.lng" give one
    // "Deutsch", and "a.b.lng" gives "a". "Polski.lng.bak", "..lng" and "readme.txt" give nothing.
    EXPECT_EQ(fileNameList("English", dir.path(), ".lng"), (QStringList{"English", "a", "Deutsch", "Russian"}));
    // A missing folder and an empty path both leave just the first entry.
    EXPECT_EQ(fileNameList("English", dir.filePath("missing"), ".lng"), QStringList{"English"});
    EXPECT_EQ(fileNameList("English", QString(), ".lng"), QStringList{"English"});
}

} // namespace
} // namespace qn
