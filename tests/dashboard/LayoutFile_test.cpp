/*
 * Tests for reading, writing, importing and deleting dashboard layout files, which hold sections
 * GEN_1 to GEN_50 with object keys and ObjN_ element keys. A layout is read with loadLayoutFile or
 * readLayout into a DashboardModel, or with readLayoutIni into an IniFile. The saves tested are
 * saveLayout, saveObject, saveEditedObject and appendPictureObject, and reportLayoutSave turns a
 * save result into a message. Each test gets a fresh empty model and a temporary directory from
 * the fixture class. Layout text is built by hand with geometryLines and layoutOf, and messages
 * are captured by FakeSink.
 */
#include "dashboard/LayoutFile.h"

#include "platform/IniFile.h"
#include "ui/MessageSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "FileSizeLimit.h"

using namespace qn;

namespace {

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates an existing file, so rewriting the working file resets it fully. A failed
// ASSERT here returns only from this helper, but gtest still records the failure for the test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString fixture(const char *name)
{
    // Fixtures live in the layout folder under the QN_FIXTURES directory, and the name is taken as
    // Latin-1.
    return QStringLiteral(QN_FIXTURES "/layout/") + QString::fromLatin1(name);
}

// Emits Width, Height, Pos_X and Pos_Y for one geometry set, in the order the writer uses, which
// the byte-exact checks depend on. For example, ("Obj1_", 1, 60, 30, 2, 2) gives Obj1_Width_1=60,
// Obj1_Height_1=30, Obj1_Pos_X_1=2 and Obj1_Pos_Y_1=2, one per line.
QByteArray geometryLines(const char *prefix, int set, int w, int h, int x, int y)
{
    return QByteArray(prefix) + "Width_" + QByteArray::number(set) + "=" + QByteArray::number(w) + "\n" + prefix +
           "Height_" + QByteArray::number(set) + "=" + QByteArray::number(h) + "\n" + prefix + "Pos_X_" +
           QByteArray::number(set) + "=" + QByteArray::number(x) + "\n" + prefix + "Pos_Y_" + QByteArray::number(set) +
           "=" + QByteArray::number(y) + "\n";
}

// Records every message in call order, so tests can check both how many messages were shown and
// their contents.
class FakeSink : public MessageSink {
public:
    void showMessage(int kind, const QString &key, MsgColour colour) override
    {
        shown.push_back({kind, key, colour});
    }
    // Reports the kind of the last message, or 0 before any message has been shown.
    int shownKind() const override { return shown.empty() ? 0 : shown.back().kind; }
    struct Shown {
        int kind;
        QString key;
        MsgColour colour;
    };
    std::vector<Shown> shown;
};

using test::FileSizeLimit;

// A layout of n objects, each a value with one element, as the editor writes them.
QByteArray layoutOf(int n)
{
    QByteArray out;
    // Sections are numbered from 1 with no gaps, and each holds the same text, so n objects give n
    // sections.
    for (int i = 1; i <= n; ++i)
        out += "[GEN_" + QByteArray::number(i) + "]\nTag=1\nPage=1\n" + geometryLines("", 1, 170, 96, 4, 4) +
               "Obj=1\nObj1_Type=3\nObj1_Color=Lime\n" + geometryLines("Obj1_", 1, 60, 30, 2, 2) + "\n";
    return out;
}

class LayoutFileTest : public ::testing::Test {
protected:
    // Resolves a file name inside the per-test temporary directory.
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
    DashboardModel model;
};

} // namespace

TEST_F(LayoutFileTest, ReadsTheFixtureIntoTheModel)
{
    ASSERT_TRUE(loadLayoutFile(model, fixture("dashboard.loc")));
    ASSERT_EQ(model.objectCount(), 4);

    const DashObject &first = *model.object(0);
    EXPECT_EQ(first.kind, 1);
    EXPECT_EQ(first.rect, QRect(4, 4, 170, 96));
    // Set 2 is not used for the rect with the default active set, but it is kept in the attributes
    // so that a save can write it back.
    EXPECT_EQ(readGeometry(first.attributes, 2), (Geometry{90, 50, 6, 8}));
    EXPECT_EQ(first.content, "[1:0][3:1]");
    EXPECT_EQ(model.texts[0]->colour(), 0xFFADD8E6u); // Lightblue
    EXPECT_EQ(model.texts[1]->colour(), 0x80102030u);
    EXPECT_EQ(model.texts[1]->rect, QRect(4, 40, 162, 50));

    // The fuel timer's own line is skipped; the timer comes back beside the button.
    EXPECT_EQ(model.object(1)->content, "[18:0][13:0][14:2]");
    // Exactly one timer exists although its own line was skipped, so the reader does not build it
    // twice.
    EXPECT_EQ(model.timers.size(), 1u);

    const DashObject &scope = *model.object(2);
    EXPECT_EQ(scope.page(), 9);
    EXPECT_EQ(scope.shownPage(), 2);
    const ScopePart *p = model.scopeOf(2);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Exp, 50);
    EXPECT_TRUE(p->View[1]);
    EXPECT_FALSE(p->View[2]);
    EXPECT_TRUE(p->View[3]);
    EXPECT_EQ(p->Range[2], 3200);
    EXPECT_EQ(p->Num, (std::vector<uint8_t>{2}));
    EXPECT_EQ(p->Start, 2);
    EXPECT_EQ(p->Track, 0);

    EXPECT_TRUE(model.object(3)->content.isEmpty());
}

TEST_F(LayoutFileTest, SaveWritesExactBytesAndRoundTrips)
{
    // The fixture's bytes are the expected output, so any change in key order or formatting fails
    // this test.
    const QByteArray expected = readFile(fixture("dashboard.loc"));
    ASSERT_FALSE(expected.isEmpty());
    ASSERT_TRUE(loadLayoutFile(model, fixture("dashboard.loc")));
    ASSERT_EQ(saveLayout(model, path("a.loc")), LayoutSaveResult::Saved);
    EXPECT_EQ(readFile(path("a.loc")), expected);

    // A second model read from the written file must save the same bytes again, so a
    // read-then-write pass loses nothing.
    DashboardModel again;
    ASSERT_TRUE(loadLayoutFile(again, path("a.loc")));
    ASSERT_EQ(saveLayout(again, path("b.loc")), LayoutSaveResult::Saved);
    EXPECT_EQ(readFile(path("b.loc")), expected);
    // No element, no "Obj" key; reads back empty.
    EXPECT_FALSE(IniFile::load(path("b.loc")).hasKey("GEN_4", "Obj"));
}

TEST_F(LayoutFileTest, ActiveSetTwoWritesItsKeysFirst)
{
    model.activeSet = 2;
    ASSERT_TRUE(loadLayoutFile(model, fixture("dashboard.loc")));
    EXPECT_EQ(model.object(0)->rect, QRect(6, 8, 90, 50));
    ASSERT_EQ(saveLayout(model, path("a.loc")), LayoutSaveResult::Saved);
    const QStringList keys = IniFile::load(path("a.loc")).keys("GEN_1");
    // Skipping Tag and Page, the active set's four keys come first, and set 1 follows from index
    // 6.
    EXPECT_EQ(keys.mid(2, 5), (QStringList{"Width_2", "Height_2", "Pos_X_2", "Pos_Y_2", "Width_1"}));
    EXPECT_EQ(IniFile::load(path("a.loc")).readInteger("GEN_1", "Obj1_Width_1", 0), 162);
}

TEST_F(LayoutFileTest, EmptySlotsCloseUpAndStoreBackGeometry)
{
    ASSERT_TRUE(loadLayoutFile(model, fixture("dashboard.loc")));
    // Model indexes are not compacted, but on save the sections are renumbered GEN_1 to GEN_3 with
    // no gap.
    model.deleteObject(1); // objects 0, 2 and 3 are left
    model.object(3)->rect = QRect(31, 41, 120, 70);
    ASSERT_EQ(saveLayout(model, path("a.loc")), LayoutSaveResult::Saved);
    const IniFile ini = IniFile::load(path("a.loc"));
    EXPECT_EQ(ini.sections(), (QStringList{"GEN_1", "GEN_2", "GEN_3"}));
    // The oscilloscope, formerly at index 2, now lands in GEN_2.
    EXPECT_EQ(ini.readInteger("GEN_2", "Tag", 0), 25);
    EXPECT_EQ(ini.readInteger("GEN_3", "Width_1", 0), 120);
    // saveLayout stores the saved rect back into the object's set-1 attributes, in width, height,
    // x, y order.
    EXPECT_EQ(readGeometry(model.object(3)->attributes, 1), (Geometry{120, 70, 31, 41}));
}

TEST_F(LayoutFileTest, SectionsAreReadOneToFiftyWithoutRenumbering)
{
    // GEN_3 is absent and GEN_51 lies beyond the fifty sections that are read, so three objects
    // result. The third comes from GEN_4, and Page falls back to 1.
    const IniFile ini = IniFile::parse("[GEN_1]\nTag=1\n[GEN_2]\nTag=2\n[GEN_4]\nTag=4\n[GEN_51]\nTag=5\n");
    readLayout(model, ini);
    ASSERT_EQ(model.objects.size(), 3u);
    EXPECT_EQ(model.object(2)->kind, 4);
    EXPECT_EQ(model.object(0)->page(), 1); // default page
}

TEST_F(LayoutFileTest, TheReaderStopsAtTheObjectLimit)
{
    // Objects beyond the fiftieth, and names the reader never looks up, are not even kept.
    writeFile(path("many.loc"), layoutOf(60) + "[GEN_07]\nTag=7\n[Other]\nTag=9\n");
    const IniFile ini = readLayoutIni(path("many.loc"));
    EXPECT_EQ(ini.sections().size(), DashboardModel::MaxObjects);
    EXPECT_FALSE(ini.hasSection("GEN_51"));
    // Dropping these sections does not mark the file as damaged.
    EXPECT_FALSE(ini.damaged());
    ASSERT_TRUE(loadLayoutFile(model, path("many.loc")));
    EXPECT_EQ(model.objectCount(), DashboardModel::MaxObjects);
    EXPECT_EQ(model.object(49)->kind, 1);
}

TEST_F(LayoutFileTest, ALayoutOfFortyThousandObjectsIsReadInTimeLinearInTheFile)
{
    // Counted, not timed (bench_dashboard gives the time): the whole file parsed, then the
    // fifty objects read from it, with one section look-up per header and per key read.
    const int n = 40000;
    const QByteArray bytes = layoutOf(n);
    ASSERT_GT(bytes.size(), 3'000'000);
    const IniFile ini = IniFile::parse(bytes);
    ASSERT_EQ(ini.sections().size(), n);
    readLayout(model, ini);
    EXPECT_EQ(model.objectCount(), DashboardModel::MaxObjects);
    const quint64 keysRead = 50 * 21; // the keys the reader looks up in each of its fifty sections
    // Each of the 40000 headers costs one comparison, and each key read costs at most two, so the
    // bound is 40000 + 2100 = 42100. A search per key across all sections would exceed this many
    // times over.
    EXPECT_LE(ini.sectionComparisons(), quint64(n) + 2 * keysRead);
}

TEST_F(LayoutFileTest, WhatCannotBeALayoutIsRefusedOrDamaged)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.loc")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path("zero.loc")));
    // One object plus MaxLayoutBytes filler bytes puts the file over the limit by the size of that
    // object's text.
    writeFile(path("huge.loc"), layoutOf(1) + QByteArray(int(MaxLayoutBytes), ';'));
    writeFile(path("garbage.loc"), QByteArray(3000, '\xA5'));
    writeFile(path("beyond.loc"), "[GEN_51]\nTag=1\n");
    writeFile(path("empty.loc"), QByteArray());
    const struct {
        const char *name;
        ReadStatus status;
        bool damaged;
    } cases[] = {
        {"fifo.loc", ReadStatus::NotAFile, true},   {"zero.loc", ReadStatus::NotAFile, true},
        {"huge.loc", ReadStatus::TooLarge, true},   {"garbage.loc", ReadStatus::Read, true},
        {"beyond.loc", ReadStatus::Read, true},     {"empty.loc", ReadStatus::Read, false},
        {"missing.loc", ReadStatus::Missing, false},
    };
    const QString working = path("work.loc");
    writeFile(working, "[GEN_1]\nTag=1\n");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const IniFile ini = readLayoutIni(path(c.name));
        EXPECT_EQ(ini.status(), c.status);
        EXPECT_EQ(ini.damaged(), c.damaged);
        DashboardModel m;
        EXPECT_EQ(loadLayoutFile(m, path(c.name)), c.status == ReadStatus::Read);
        EXPECT_EQ(m.objectCount(), 0);
        // What the reader refuses never becomes the working layout either.
        EXPECT_EQ(importLayout(path(c.name), working), c.status == ReadStatus::Read);
        // Resets the working file, so a successful import in one case cannot carry over into the
        // next.
        writeFile(working, "[GEN_1]\nTag=1\n");
    }
}

TEST_F(LayoutFileTest, MissingAndBadValuesTakeTheirFallbacks)
{
    const IniFile ini = IniFile::parse(
        "[GEN_1]\nTag=abc\nPage=-1\nWidth_1=-5\nHeight_1=junk\nPos_X_1=0\nPos_Y_1=99999999\n"
        "Obj=7\nObj1_Type=3\nObj1_Color=NotAColour\n"
        "Obj2_Type=19\nObj3_Type=13\nObj4_Type=300\nObj5_Type=45\n"
        "Obj6_Type=9\nObj6_Color=\n"
        "Obj7_Type=11\nObj7_Color=#00000000\nObj7_Width_1=abc\nObj7_Height_1=0\n"
        "[GEN_2]\nTag=25\nPage=300\nExpand=0\nRange_1=0\nRange_2=-7\nRange_3=100000\nView_4=7\nView_5=x\n"
        "Obj=1\nObj1_Type=32\nObj1_Scale=99\n"
        "[GEN_3]\nTag=300\nObj=-3\n"
        "[GEN_4]\nTag=25\nExpand=1000\n");
    // The option supplies the font colour that unreadable or empty element colours fall back to.
    readLayout(model, ini, LayoutReadOptions{0xFF123456});
    ASSERT_EQ(model.objectCount(), 4);

    const DashObject &o = *model.object(0);
    EXPECT_EQ(o.kind, 0);
    // A Page of -1 is kept as -1 & 0xFF, which is 255.
    EXPECT_EQ(o.page(), 255);
    EXPECT_EQ(o.shownPage(), 2);
    // 30 % and 20 % of a new panel, at 4,4; huge positions are cut.
    EXPECT_EQ(o.rect, QRect(4, 16384, 48, 20));
    EXPECT_EQ(readGeometry(o.attributes, 2), (Geometry{48, 20, 4, 4}));
    // Only the value text, the fixing bar and the trend graph exist.
    EXPECT_EQ(o.content, "[3:0][9:0][11:1]");
    EXPECT_EQ(model.texts[0]->colour(), 0xFF123456u);  // unreadable colour: font colour
    EXPECT_EQ(model.images[0]->colour(), 0xFF123456u); // empty image colour: font colour
    EXPECT_EQ(model.images[1]->colour(), 0xFF123456u); // image colour 0: font colour
    // Element fallback from the object's own size: 30 % of 48, 20 % of 20.
    EXPECT_EQ(model.images[1]->rect, QRect(4, 4, 14, 4));

    const ScopePart *p = model.scopeOf(1);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->Exp, 5);
    EXPECT_EQ(p->Range[1], 8000);
    EXPECT_EQ(p->Range[2], 3200);
    EXPECT_EQ(p->Range[3], 400);
    EXPECT_EQ(p->Range[11], 60000);
    EXPECT_TRUE(p->View[4]);
    EXPECT_FALSE(p->View[5]);
    EXPECT_FALSE(p->View[1]);
    EXPECT_EQ(p->Num, (std::vector<uint8_t>{0}));
    EXPECT_EQ(model.object(1)->page(), 300 & 0xFF);

    EXPECT_EQ(model.object(2)->kind, 0);
    // Tag 300 gives kind 0, and Obj=-3 gives no elements at all.
    EXPECT_TRUE(model.object(2)->content.isEmpty());
    EXPECT_EQ(model.scopeOf(3)->Exp, 100);
}

TEST_F(LayoutFileTest, ElementCountsCannotWrapOntoOtherElements)
{
    QByteArray text;
    for (int n = 1; n <= 2; ++n) {
        // Obj claims 100000 elements, but only 300 Type keys exist, so the limits come from the
        // 8-bit index space and not from the claimed count.
        text += "[GEN_" + QByteArray::number(n) + "]\nTag=1\nObj=100000\n";
        for (int k = 1; k <= 300; ++k)
            text += "Obj" + QByteArray::number(k) + "_Type=3\n";
    }
    readLayout(model, IniFile::parse(text));
    // 255 texts in the first object; the second gets the last free 8-bit index and no more.
    EXPECT_EQ(parseContentList(model.object(0)->content).size(), 255u);
    EXPECT_EQ(model.object(1)->content, "[3:255]");
    EXPECT_EQ(model.texts.size(), 256u);
    // Every entry's text must point back to the object that lists it, so no index is shared
    // between the two objects.
    for (int a : {0, 1})
        for (const ContentEntry &e : parseContentList(model.object(a)->content))
            EXPECT_EQ(model.texts[e.index]->object(), a);
}

TEST_F(LayoutFileTest, FuelTimersCountTowardsTheElementLimit)
{
    // 200 buttons would bring 200 timers, 400 entries in all, but the object stops at 255. That
    // makes Obj=255 on save, and a second read gives the same bytes.
    QByteArray text = "[GEN_1]\nTag=16\nObj=200\n";
    for (int k = 1; k <= 200; ++k)
        text += "Obj" + QByteArray::number(k) + "_Type=18\n";
    readLayout(model, IniFile::parse(text));
    // Each button brings a timer; the object stops at 255 entries so that its count survives a save.
    EXPECT_EQ(parseContentList(model.object(0)->content).size(), 255u);
    const QByteArray saved = layoutBytes(model);
    EXPECT_TRUE(saved.contains("\nObj=255\n"));
    DashboardModel again;
    readLayout(again, IniFile::parse(saved));
    EXPECT_EQ(layoutBytes(again), saved);
}

TEST_F(LayoutFileTest, SaveObjectRewritesOnlyItsKeysAndDropsClearedViews)
{
    const QString working = path("work.loc");
    ASSERT_TRUE(QFile::copy(fixture("dashboard.loc"), working));
    IniFile extra = IniFile::load(working);
    // A key the writer does not write itself must survive saveObject.
    extra.writeString("GEN_3", "Obj9_Type", "7"); // a stray key the writer does not own
    ASSERT_TRUE(extra.save(working));

    ASSERT_TRUE(loadLayoutFile(model, working));
    model.scopeOf(2)->View[3] = false;
    model.scopeOf(2)->View[24] = true;
    model.object(2)->rect = QRect(12, 140, 410, 310);
    const QString before = model.object(2)->attributes;
    ASSERT_EQ(saveObject(model, 2, working), LayoutSaveResult::Saved);
    // Unlike saveLayout, saveObject leaves the model's attributes unchanged.
    EXPECT_EQ(model.object(2)->attributes, before); // nothing stored back

    const IniFile after = IniFile::load(working);
    // A cleared view is removed from the section, not written as 0.
    EXPECT_FALSE(after.hasKey("GEN_3", "View_3"));
    EXPECT_TRUE(after.readBool("GEN_3", "View_1", false));
    EXPECT_TRUE(after.readBool("GEN_3", "View_24", false));
    EXPECT_EQ(after.readInteger("GEN_3", "Width_1", 0), 410);
    // Only set 1 follows the new rect, and set 2 keeps its 200.
    EXPECT_EQ(after.readInteger("GEN_3", "Width_2", 0), 200);
    EXPECT_EQ(after.readString("GEN_3", "Obj9_Type", ""), "7");
    const IniFile original = IniFile::load(fixture("dashboard.loc"));
    for (const char *s : {"GEN_1", "GEN_2", "GEN_4"})
        EXPECT_EQ(after.entries(s), original.entries(s)) << s;

    // Index 7 has no object, so the save fails.
    EXPECT_EQ(saveObject(model, 7, working), LayoutSaveResult::Failed);
}

TEST_F(LayoutFileTest, AnEditedObjectIsWrittenAsTheLastSection)
{
    const QString working = path("work.loc");
    // The working file has a gap at GEN_2. On save the two existing objects become GEN_1 and
    // GEN_2, and the new object gets GEN_3.
    writeFile(working, "[GEN_1]\nTag=1\n\n[GEN_3]\nTag=2\n");
    EditedObject edited;
    edited.page = 4;
    QString a0;
    // Set 2 with x -1 comes out as Pos_X_2=5, the frame's own x. Frames without set-2 attributes
    // get set 2 equal to set 1.
    writeGeometry(a0, 2, {50, 40, -1, 3});
    edited.frames.push_back({25, QRect(5, 6, 100, 80), a0});
    QString a1;
    // This colour is written back as Red, while the frame that sets only attribute 5 (written as
    // Scale=4) gets White.
    writeAttribute(a1, 1, int32_t(0xFFFF0000));
    edited.frames.push_back({3, QRect(4, 4, 30, 10), a1});
    QString a2;
    writeAttribute(a2, 5, 4);
    edited.frames.push_back({32, QRect(1, 2, 3, 4), a2});
    edited.scope.Exp = 20;

    // The object editor's save: the dashboard as it is, then the new object after it.
    ASSERT_TRUE(loadLayoutFile(model, working));
    ASSERT_EQ(saveEditedObject(model, -1, edited, working), LayoutSaveResult::Saved);

    // With only Exp set, the views and ranges written are the defaults listed below.
    QByteArray section = "[GEN_3]\nTag=25\nPage=4\nExpand=20\n";
    for (int i : {1, 2, 5, 6, 7, 8, 10, 11, 12, 13, 14})
        section += "View_" + QByteArray::number(i) + "=1\n";
    const int ranges[] = {8000, 3200, 400, 1500, 2000, 100, 5000, 5000, 1000, 250, 60000};
    for (int i = 0; i < 11; ++i)
        section += "Range_" + QByteArray::number(i + 1) + "=" + QByteArray::number(ranges[i]) + "\n";
    section += "Obj=2\n" + geometryLines("", 1, 100, 80, 5, 6) + geometryLines("", 2, 50, 40, 5, 3);
    section += "Obj1_Type=3\nObj1_Color=Red\n" + geometryLines("Obj1_", 1, 30, 10, 4, 4) +
               geometryLines("Obj1_", 2, 30, 10, 4, 4);
    section += "Obj2_Type=32\nObj2_Scale=4\nObj2_Color=White\n" + geometryLines("Obj2_", 1, 3, 4, 1, 2) +
               geometryLines("Obj2_", 2, 3, 4, 1, 2);
    const QByteArray written = readFile(working);
    EXPECT_TRUE(written.endsWith("\n\n" + section)) << written.constData();
    DashboardModel read;
    ASSERT_TRUE(loadLayoutFile(read, working));
    EXPECT_EQ(read.objectCount(), 3);
}

TEST_F(LayoutFileTest, AppendPictureObjectExactSection)
{
    const QString working = path("work.loc");
    ASSERT_EQ(appendPictureObject(1, working), LayoutSaveResult::Saved);
    // A 160x100 panel at 10,10 holds one image inset 2 pixels on each side, giving 156x96 at 2,2,
    // with both sets equal.
    const QByteArray expected = "[GEN_1]\nTag=0\nPage=2\n" + geometryLines("", 1, 160, 100, 10, 10) +
                                geometryLines("", 2, 160, 100, 10, 10) + "Obj=1\nObj1_Type=0\nObj1_Color=White\n" +
                                geometryLines("Obj1_", 1, 156, 96, 2, 2) + geometryLines("Obj1_", 2, 156, 96, 2, 2);
    EXPECT_EQ(readFile(working), expected);
    ASSERT_TRUE(loadLayoutFile(model, working));
    EXPECT_EQ(model.object(0)->content, "[0:0]");
    EXPECT_EQ(model.images[0]->rect, QRect(2, 2, 156, 96));
}

TEST_F(LayoutFileTest, FullLayoutRefusesAppendsAndGapsAreFilled)
{
    const QString working = path("work.loc");
    IniFile ini;
    for (int n = 1; n <= 50; ++n)
        ini.writeInteger(QStringLiteral("GEN_%1").arg(n), "Tag", 1);
    ASSERT_TRUE(ini.save(working));
    const QByteArray before = readFile(working);
    // With fifty sections the append is refused and the file bytes stay unchanged.
    EXPECT_EQ(appendPictureObject(1, working), LayoutSaveResult::Full);
    EXPECT_EQ(readFile(working), before); // no section 51 that would never be read

    FakeSink sink;
    reportLayoutSave(LayoutSaveResult::Full, sink);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].key, LayoutFullKey);

    ini.eraseSection("GEN_7");
    // Two cases show the number chosen: with 50 in use the erased 7 is returned, while sections 1
    // and 3 give 4, not the gap at 2. An empty file gives 1.
    EXPECT_EQ(nextFreeSection(ini), 7);
    EXPECT_EQ(nextFreeSection(IniFile::parse("[GEN_1]\nTag=1\n[GEN_3]\nTag=1\n")), 4);
    EXPECT_EQ(nextFreeSection(IniFile()), 1);
}

TEST_F(LayoutFileTest, FailedWriteKeepsTheOldFileAndReportsIt)
{
    const QString working = path("work.loc");
    ASSERT_TRUE(QFile::copy(fixture("dashboard.loc"), working));
    const QByteArray before = readFile(working);
    ASSERT_TRUE(loadLayoutFile(model, working));
    model.object(0)->rect = QRect(1, 1, 1, 1);

    LayoutSaveResult whole, one, picture;
    {
        // All three saves are made while the limit object is alive, and afterwards the old file is
        // intact with no other file left in the directory.
        FileSizeLimit limit(16);
        whole = saveLayout(model, working);
        one = saveObject(model, 0, working);
        picture = appendPictureObject(1, working);
    }
    EXPECT_EQ(whole, LayoutSaveResult::Failed);
    EXPECT_EQ(one, LayoutSaveResult::Failed);
    EXPECT_EQ(picture, LayoutSaveResult::Failed);
    EXPECT_EQ(readFile(working), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"work.loc"});

    // A missing folder is a failed save too, not an exception or a crash.
    EXPECT_EQ(saveLayout(model, path("no/such/folder/x.loc")), LayoutSaveResult::Failed);
    FakeSink sink;
    reportLayoutSave(LayoutSaveResult::Failed, sink);
    // A Saved result shows nothing, so only the failure message is recorded.
    reportLayoutSave(LayoutSaveResult::Saved, sink);
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].kind, 5);
    EXPECT_EQ(sink.shown[0].key, "MSG_Cannot_Save_File");
    EXPECT_EQ(sink.shown[0].colour, MsgColour::Error);
}

TEST_F(LayoutFileTest, ImportAndDelete)
{
    const QString working = path("work.loc");
    writeFile(working, "[GEN_1]\nTag=1\n");
    EXPECT_FALSE(importLayout(path("missing.loc"), working));
    EXPECT_EQ(readFile(working), "[GEN_1]\nTag=1\n"); // a failed import keeps the working layout

    ASSERT_TRUE(importLayout(fixture("dashboard.loc"), working));
    // A successful import copies the file byte for byte.
    EXPECT_EQ(readFile(working), readFile(fixture("dashboard.loc")));

    ASSERT_TRUE(loadLayoutFile(model, working));
    EXPECT_TRUE(deleteLayout(model, working));
    EXPECT_FALSE(QFile::exists(working));
    // deleteLayout empties the model, scopes included, as well as removing the file.
    EXPECT_EQ(model.objectCount(), 0);
    EXPECT_TRUE(model.scopes.empty());
    EXPECT_FALSE(loadLayoutFile(model, working)); // missing file: nothing built
    EXPECT_TRUE(model.objects.empty());
    // Deleting a file that is already gone still reports success.
    EXPECT_TRUE(deleteLayout(model, working));
}
