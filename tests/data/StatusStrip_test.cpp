/*
 * Tests the status strip, which turns the bit changes between successive status bytes into listed
 * condition texts, shows one line at a time and rotates through the list on a virtual clock. The
 * fixture builds each strip from shared records, colour tables, a language and two callbacks. The
 * callbacks report whether the link is connected and the program running, and a test can flip
 * either flag after construction. Tests feed bytes through processStatus, advance the clock to
 * fire the rotation or a timed line, and compare the list and the view with texts looked up in the
 * same language.
 */
#include "data/StatusStrip.h"

#include "platform/TTimer.h"
#include "records/Config_Record.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <set>
#include <vector>

namespace qn {
namespace {

// Distinct colours, so each assertion can tell which table entry or record field a line took its
// colour from.
constexpr uint32_t ActionColour = 0xFF1020A0;
constexpr uint32_t CompleteColour = 0xFF10A020;
constexpr uint32_t WarningColour = 0xFFA02010;
constexpr uint32_t FontColour = 0xFFFFFF00;

class StatusStripTest : public ::testing::Test {
protected:
    // The colour tables and the font colour are filled in before fresh() builds the first strip,
    // so that strip is built with them in place.
    StatusStripTest()
    {
        sts.Run_App = true;
        sts.FNT_Color = FontColour;
        colours.general[Msg_Action] = ActionColour;
        colours.general[Msg_Complite] = CompleteColour;
        colours.general[Msg_Warning] = WarningColour;
        colours.general[Msg_Error] = 0xFFFF0000;
        fresh();
    }

    // Replaces the strip with a new one over the same dependencies, which also resets its last
    // status byte to 0. The lambdas capture this, so they read connected and running when called,
    // not when built.
    void fresh()
    {
        strip = std::make_unique<StatusStrip>(StatusStrip::Deps{
            clock, language, sts, colours, config, [this] { return connected; },
            [this] { return running; }});
    }

    QString tr(const char *key) const { return language.text(QString::fromLatin1(key)); }

    // Entries are numbered from 1, so the loop runs from 1 to entryCount inclusive and returns the
    // list top first.
    std::vector<QString> listed() const
    {
        std::vector<QString> out;
        for (int i = 1; i <= strip->entryCount(); ++i)
            out.push_back(strip->entryText(i));
        return out;
    }
    std::vector<QString> texts(std::initializer_list<const char *> keys) const
    {
        std::vector<QString> out;
        for (const char *k : keys)
            out.push_back(tr(k));
        return out;
    }
    void process(std::initializer_list<uint8_t> bytes)
    {
        for (uint8_t b : bytes)
            strip->processStatus(b);
    }
    const StatusStrip::View &view() const { return strip->view(); }

    QTemporaryDir dir; // an empty Language folder: the built-in English texts
    STS_Record sts;
    ColourTables colours;
    Config_Record config;
    // Declared after dir and sts because members are built in declaration order and this
    // initializer reads both.
    Language language{sts, dir.path(), QStringLiteral("en")};
    VirtualClock clock;
    bool connected = true;
    bool running = true;
    // Declared last so it is destroyed first, while the clock, language and records it was built
    // over still exist.
    std::unique_ptr<StatusStrip> strip;
};

TEST_F(StatusStripTest, EngineOffIsListedThenEngineOnShownOnceUntilTheNextTick)
{
    // The last status byte starts at 0, so a first 0x00 changes nothing.
    process({0x00});
    EXPECT_FALSE(view().visible);
    EXPECT_EQ(strip->entryCount(), 0);

    process({0x01, 0x00});
    EXPECT_EQ(listed(), texts({"IND_Engine_off"}));
    EXPECT_TRUE(view().visible);
    EXPECT_EQ(view().text, tr("IND_Engine_off"));
    EXPECT_EQ(view().colour, WarningColour);

    clock.advance(10000); // the only entry, shown again at every tick
    EXPECT_EQ(view().text, tr("IND_Engine_off"));

    // Setting bit 0 again removes the engine-off entry. The engine-on text is shown but never
    // listed, so the tick RotationMs later finds nothing to show and the timer goes.
    process({0x01});
    EXPECT_EQ(strip->entryCount(), 0);
    EXPECT_TRUE(view().visible);
    EXPECT_EQ(view().text, tr("IND_Engine_on"));
    EXPECT_EQ(view().colour, CompleteColour);
    clock.advance(StatusStrip::RotationMs - 1);
    EXPECT_TRUE(view().visible);
    clock.advance(1);
    EXPECT_FALSE(view().visible);
    EXPECT_FALSE(strip->timerExists());
}

// One row of the bit table: the bytes fed to a fresh strip, the keys expected in the list top
// first, and the key and colour expected on the strip afterwards.
struct BitCase {
    const char *name;
    std::vector<uint8_t> bytes;
    std::vector<const char *> listedKeys;
    const char *shownKey; // nullptr: the strip is hidden
    uint32_t colour;
};

class StatusBits : public StatusStripTest, public ::testing::WithParamInterface<BitCase> {};

TEST_P(StatusBits, ActAsTheirBitChanges)
{
    const BitCase &c = GetParam();
    for (uint8_t b : c.bytes)
        strip->processStatus(b);
    std::vector<QString> expected;
    for (const char *k : c.listedKeys)
        expected.push_back(tr(k));
    EXPECT_EQ(listed(), expected);
    if (!c.shownKey) {
        EXPECT_FALSE(view().visible);
        return;
    }
    EXPECT_TRUE(view().visible);
    EXPECT_EQ(view().text, tr(c.shownKey));
    EXPECT_EQ(view().colour, c.colour);
    // The strip keeps the last byte it processed, and the next byte is compared with it.
    EXPECT_EQ(strip->lastStatus(), c.bytes.back());
}

// Each row starts from a status of 0. Bits 0 and 1 list their text when they fall and show a
// complete text when they rise again. Bits 2, 4, 5 and 6 list while set and leave when cleared.
// Bit 3 shows its text once without listing it.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusBits,
    ::testing::Values(
        BitCase{"LowPressure", {0x02, 0x00}, {"IND_Low_pressure"}, "IND_Low_pressure", WarningColour},
        BitCase{"NormalPressure", {0x02, 0x00, 0x02}, {}, "IND_Normal_pressure", CompleteColour},
        BitCase{"NotSaved", {0x04}, {"IND_Not_Save_Data"}, "IND_Not_Save_Data", WarningColour},
        BitCase{"NotSavedCleared", {0x04, 0x00}, {}, nullptr, 0},
        BitCase{"Saved", {0x08}, {}, "IND_Save_Data", CompleteColour},
        BitCase{"SavedClearedDoesNothing", {0x08, 0x00}, {}, "IND_Save_Data", CompleteColour},
        BitCase{"Preheating", {0x10}, {"IND_Preheating"}, "IND_Preheating", ActionColour},
        BitCase{"PreheatingCleared", {0x10, 0x00}, {}, nullptr, 0},
        BitCase{"Cruise", {0x20}, {"IND_Cruise"}, "IND_Cruise", ActionColour},
        BitCase{"CutOff", {0x40}, {"IND_Cut_Off"}, "IND_Cut_Off", ActionColour},
        BitCase{"CutOffCleared", {0x40, 0x00}, {}, nullptr, 0},
        // One entry goes, the other stays and is shown.
        BitCase{"OneOfTwoCleared", {0x50, 0x10}, {"IND_Preheating"}, "IND_Preheating", ActionColour},
        // The high bit means nothing.
        BitCase{"HighBit", {0x80}, {}, nullptr, 0}),
    [](const ::testing::TestParamInfo<BitCase> &i) { return std::string(i.param.name); });

TEST_F(StatusStripTest, TwoConditionsAlternateEveryTwoSeconds)
{
    // 0x30 sets bits 4 and 5; bits are handled lowest first, so preheating is listed before
    // cruise.
    process({0x30});
    ASSERT_EQ(listed(), texts({"IND_Preheating", "IND_Cruise"}));
    // The last one added is up first; the rotation then starts from the top of the list.
    EXPECT_EQ(view().text, tr("IND_Cruise"));
    // Each tick moves one entry down and wraps past the end: 1, 2, 1, 2. The check one millisecond
    // early proves the change comes exactly at RotationMs.
    const char *expected[] = {"IND_Preheating", "IND_Cruise", "IND_Preheating", "IND_Cruise"};
    for (const char *key : expected) {
        clock.advance(StatusStrip::RotationMs - 1);
        EXPECT_NE(view().text, tr(key));
        clock.advance(1);
        EXPECT_EQ(view().text, tr(key));
        EXPECT_EQ(view().colour, ActionColour);
    }
}

TEST_F(StatusStripTest, SameByteTwiceChangesNothing)
{
    process({0x30});
    clock.advance(500);
    const auto before = listed();
    const StatusStrip::View shown = view();
    // Recorded 500 ms into the tick, so a restarted timer would show a later due time.
    const int64_t due = clock.dueTime(strip->timer());
    int changes = 0;
    // Installed only after the first byte, so it counts only changes caused by the repeated byte.
    strip->onChanged = [&](const StatusStrip::View &) { ++changes; };

    process({0x30});
    EXPECT_EQ(listed(), before);
    EXPECT_EQ(view(), shown);
    EXPECT_EQ(clock.dueTime(strip->timer()), due); // the rotation is not restarted
    EXPECT_EQ(changes, 0);
}

TEST_F(StatusStripTest, ReconnectWithAnUnchangedByteAddsNothing)
{
    process({0x30});
    // linkStopped empties the list but keeps the last byte. The program is running here, so the
    // not-connected line takes the strip.
    strip->linkStopped();
    EXPECT_EQ(strip->entryCount(), 0);
    EXPECT_EQ(strip->lastStatus(), 0x30); // survives the stop

    // Compared with the kept 0x30 no bit has changed, so nothing is listed again and the
    // not-connected line stays.
    process({0x30});
    EXPECT_EQ(strip->entryCount(), 0);
    EXPECT_EQ(view().text, tr("Not_Connect"));
}

TEST_F(StatusStripTest, NotProcessedWhileDisconnected)
{
    // The flag is read through the callback, so it takes effect on the existing strip. The byte is
    // dropped whole, not even stored as the last status.
    connected = false;
    process({0x30});
    EXPECT_EQ(strip->entryCount(), 0);
    EXPECT_EQ(strip->lastStatus(), 0);
    EXPECT_FALSE(view().visible);
}

TEST_F(StatusStripTest, IdentityLineForTenSecondsThenTheRotationResumes)
{
    config.ECU_Name = QStringLiteral("QN-M4");
    config.ECU_Version = QStringLiteral("4.35");
    config.ECU_Date = QStringLiteral("2021.06.10");
    connected = false;
    // Accepted because the link is down. The line joins name, version and date as "name [version]
    // [date]", in the font colour at the normal height, and holds the timer under the timed-line
    // tag.
    strip->showIdentity();
    EXPECT_EQ(view().text, QStringLiteral("QN-M4 [4.35] [2021.06.10]"));
    EXPECT_EQ(view().colour, FontColour);
    EXPECT_EQ(view().height, StatusStrip::StripHeight);
    EXPECT_EQ(strip->timerTag(), StatusStrip::TagTimedLine);
    EXPECT_FALSE(strip->mayShow());

    // Conditions reported meanwhile are listed but wait for the line to run out.
    connected = true;
    process({0x30});
    EXPECT_EQ(strip->entryCount(), 2);
    // When IdentityMs runs out, the rotation takes the timer back at RotationMs. It starts from
    // entry 1, not from the entry added last.
    clock.advance(StatusStrip::IdentityMs - 1);
    EXPECT_EQ(view().text, QStringLiteral("QN-M4 [4.35] [2021.06.10]"));
    clock.advance(1);
    EXPECT_EQ(view().text, tr("IND_Preheating"));
    EXPECT_EQ(strip->timerTag(), StatusStrip::TagRotation);
    EXPECT_EQ(strip->timer().interval(), StatusStrip::RotationMs);
    clock.advance(StatusStrip::RotationMs);
    EXPECT_EQ(view().text, tr("IND_Cruise"));
}

TEST_F(StatusStripTest, IdentityLineWithCarNumberIsTwiceAsHigh)
{
    config.ECU_Name = QStringLiteral("QN-M4");
    config.ECU_Version = QStringLiteral("4.35");
    config.ECU_Date = QStringLiteral("2021.06.10");
    // With a car number the line grows by two spaces, the File_Name caption and the number in
    // brackets, and the strip takes TallStripHeight.
    config.CAR_Numder = QStringLiteral("AB1234");
    connected = false;
    process({0x10}); // ignored: not connected
    strip->showIdentity();
    EXPECT_EQ(view().text, QStringLiteral("QN-M4 [4.35] [2021.06.10]  ") + tr("File_Name") +
                               QStringLiteral(" [AB1234]"));
    EXPECT_EQ(view().height, StatusStrip::TallStripHeight);
    clock.advance(StatusStrip::IdentityMs);
    EXPECT_FALSE(view().visible); // nothing listed: the strip goes
}

// connected stays true here, so showIdentity does nothing and the preheating entry keeps the
// strip.
TEST_F(StatusStripTest, IdentityLineOnlyWhileConnecting)
{
    config.ECU_Name = QStringLiteral("QN-M4");
    process({0x10});
    strip->showIdentity();
    EXPECT_EQ(view().text, tr("IND_Preheating"));
    EXPECT_EQ(strip->entryCount(), 1);
}

// Stopping while the program runs clears the list and shows the not-connected text for
// NotConnectedMs. The strip then hides and drops its timer, since nothing is left to rotate.
TEST_F(StatusStripTest, NotConnectedLineForFiveSecondsWhileRunning)
{
    process({0x30});
    strip->linkStopped();
    EXPECT_EQ(view().text, tr("Not_Connect"));
    EXPECT_EQ(view().colour, WarningColour);
    EXPECT_EQ(strip->timerTag(), StatusStrip::TagTimedLine);
    clock.advance(StatusStrip::NotConnectedMs - 1);
    EXPECT_TRUE(view().visible);
    clock.advance(1);
    EXPECT_FALSE(view().visible);
    EXPECT_FALSE(strip->timerExists());
}

// With running false, linkStopped still clears the list but shows no line and starts no timer, so
// a minute later the strip is still hidden.
TEST_F(StatusStripTest, NoNotConnectedLineBeforeTheProgramRuns)
{
    running = false;
    process({0x30});
    strip->linkStopped();
    EXPECT_FALSE(view().visible);
    EXPECT_EQ(strip->entryCount(), 0);
    EXPECT_FALSE(strip->timerExists());
    clock.advance(60000);
    EXPECT_FALSE(view().visible);
}

TEST_F(StatusStripTest, WhileEditingNewEntriesWaitForTheRotation)
{
    process({0x10});
    // With editorActive set, a new entry is listed without taking the strip. The next tick still
    // starts from the top, so preheating stays one more tick and cruise comes only on the second.
    strip->editorActive = true;
    process({0x30});
    EXPECT_EQ(strip->entryCount(), 2);
    EXPECT_EQ(view().text, tr("IND_Preheating")); // not jumped to the new entry
    clock.advance(StatusStrip::RotationMs);
    EXPECT_EQ(view().text, tr("IND_Preheating"));
    clock.advance(StatusStrip::RotationMs);
    EXPECT_EQ(view().text, tr("IND_Cruise"));
}

TEST_F(StatusStripTest, AtMostSevenTextsFromAnyTwoBytes)
{
    const Language::Session session(language); // one table build for the whole sweep
    int most = 0;
    // Each pair runs on a fresh strip, so the first byte is always compared with 0. The high bit
    // is left out because it lists nothing, leaving 128 by 128 pairs.
    for (int a = 0; a < 128; ++a) {
        for (int b = 0; b < 128; ++b) {
            fresh();
            strip->processStatus(static_cast<uint8_t>(a));
            strip->processStatus(static_cast<uint8_t>(b));
            most = std::max(most, strip->entryCount());
        }
    }
    EXPECT_LE(most, 7);
    fresh();
    // From 0 to 0x03, bits 0 and 1 rise, which only shows texts. From 0x03 to 0x7C, bits 0 and 1
    // fall and bits 2, 4, 5 and 6 rise, each listing one text. Bit 3 rises too but is only shown,
    // so six entries are listed.
    process({0x03, 0x7C});
    EXPECT_EQ(listed(), texts({"IND_Engine_off", "IND_Low_pressure", "IND_Not_Save_Data",
                               "IND_Preheating", "IND_Cruise", "IND_Cut_Off"}));
}

// A language change while conditions are listed: the line shown takes the new language at once,
// the rotation shows every entry in it, and a condition that ends is removed whatever language it
// was listed in.
TEST_F(StatusStripTest, ALanguageChangeLeavesNoTextOfTheLanguageBefore)
{
    // The Russian file is copied into the empty language folder so that selecting it by name loads
    // translated texts. The ASSERT_NE below makes sure the comparison with English means
    // something.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QN_RESOURCES "/Language/Russian.lng"), dir.filePath("Russian.lng")));
    sts.Language = QStringLiteral("Russian");
    // The first byte raises bit 0, which only shows a text; the second clears it again and raises
    // bits 4 and 5, so three entries are listed.
    process({0x01, 0x30}); // engine off, preheating and cruise listed in Russian
    const QString russianCruise = tr("IND_Cruise");
    ASSERT_NE(russianCruise, QStringLiteral("Cruise control mode"));
    EXPECT_EQ(view().text, russianCruise);

    sts.Language = QStringLiteral("English");
    // retext rewrites every listed entry and the shown line in the language now selected.
    strip->retext();
    EXPECT_EQ(view().text, QStringLiteral("Cruise control mode"));
    EXPECT_EQ(listed(), (std::vector<QString>{"Engine off", "Preheating injectors", "Cruise control mode"}));

    process({0x21}); // the engine runs, preheating ends: both entries go
    EXPECT_EQ(listed(), std::vector<QString>{"Cruise control mode"});
    std::vector<QString> shown;
    // Thirty ticks run through the one-entry list many times; collecting every visible text shows
    // that no text of the language before and no removed entry comes back.
    for (int tick = 0; tick < 30; ++tick) {
        clock.advance(StatusStrip::RotationMs);
        if (view().visible)
            shown.push_back(view().text);
    }
    EXPECT_EQ(std::set<QString>(shown.begin(), shown.end()), std::set<QString>{"Cruise control mode"});

    // The identity line and the car number's caption follow too.
    config.ECU_Name = QStringLiteral("QN-M4");
    config.CAR_Numder = QStringLiteral("AB1234");
    connected = false;
    // connected was set false just above, so the identity line is shown before the language
    // switches back to Russian.
    strip->showIdentity();
    sts.Language = QStringLiteral("Russian");
    strip->retext();
    EXPECT_TRUE(view().text.contains(tr("File_Name"))) << view().text.toStdString();
    EXPECT_FALSE(view().text.contains(QStringLiteral("File name")));
}

TEST_F(StatusStripTest, ListTakesTenEntriesAndRotatesThroughAll)
{
    // The eleventh add is refused once Capacity entries are listed, so entry 10 is the last one
    // added and the one shown.
    for (int i = 1; i <= 11; ++i)
        strip->add(QStringLiteral("entry %1").arg(i), ActionColour);
    ASSERT_EQ(strip->entryCount(), StatusStrip::Capacity);
    EXPECT_EQ(view().text, QStringLiteral("entry 10"));
    for (int i = 1; i <= 10; ++i) {
        clock.advance(StatusStrip::RotationMs);
        EXPECT_EQ(view().text, QStringLiteral("entry %1").arg(i));
    }
    // A text already listed is not added again, and the listed entry keeps its first colour.
    strip->add(QStringLiteral("entry 3"), WarningColour); // already listed
    EXPECT_EQ(strip->entryCount(), 10);
    EXPECT_EQ(strip->entryColour(3), ActionColour);
}

TEST_F(StatusStripTest, RemoveClosesTheGap)
{
    for (const char *t : {"a", "b", "c"})
        strip->add(QString::fromLatin1(t), ActionColour);
    // Removing shifts c up to position 2; position 3, past the end, reads as an empty string.
    strip->remove(QStringLiteral("b"));
    EXPECT_EQ(listed(), (std::vector<QString>{QStringLiteral("a"), QStringLiteral("c")}));
    EXPECT_EQ(strip->entryText(3), QString());
    strip->remove(QStringLiteral("missing")); // nothing listed goes, the rotation moves on
    EXPECT_EQ(strip->entryCount(), 2);
}

TEST_F(StatusStripTest, ClearRemovesEverything)
{
    process({0x30});
    // clear empties the list, sets the shown position to 0 and drops the timer, so no later tick
    // brings anything back.
    strip->clear();
    EXPECT_EQ(strip->entryCount(), 0);
    EXPECT_EQ(strip->shownEntry(), 0);
    EXPECT_FALSE(view().visible);
    EXPECT_FALSE(strip->timerExists());
    clock.advance(60000);
    EXPECT_FALSE(view().visible);
}

} // namespace
} // namespace qn
