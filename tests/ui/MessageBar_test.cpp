/*
 * Tests the message bar against a virtual clock: how long each kind of message counts down, which
 * buttons it carries, when the close is posted and when the end action runs. They also cover how
 * texts and captions are translated, where colours come from, and where the bar and its parts are
 * placed. The fixture writes a small language file, wires the bar's four callbacks into a log of
 * Call records stamped with the clock's time, and counts change notifications. Each test drives
 * the bar through show, showMessage, press, retext, close and closeFromEvent, then compares the
 * log. The geometry tests use a fixed-width measurer so that every size can be worked out by hand.
 */
#include "ui/MessageBar.h"

#include "platform/TTimer.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"
#include "ui/TextFit.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

using namespace qn;

namespace {

// Everything the bar tells the program, in the order it happened, with the virtual time.
struct Call {
    std::string what; // "post", "end", "button"
    // a and b hold the callback's two integers: the event code and delay for "post", the kind for
    // "end" (b stays 0), and the button code and kind for "button".
    int a = 0;
    int b = 0;
    int64_t at = 0;
    // All four fields take part, so comparing two logs also checks the virtual time of every call,
    // not only the order.
    bool operator==(const Call &o) const { return what == o.what && a == o.a && b == o.b && at == o.at; }
};

// Lets gtest print a mismatching Call as what(a,b)@time when a log comparison fails.
std::ostream &operator<<(std::ostream &os, const Call &c)
{
    return os << c.what << "(" << c.a << "," << c.b << ")@" << c.at;
}

class MessageBarTest : public ::testing::Test {
protected:
    // The language file goes into the temporary folder whose path lang was given, and sts.Language
    // names it. A text that comes out in these words was therefore looked up, and one that comes
    // out unchanged was shown as it stands.
    MessageBarTest()
    {
        // A language of its own, so that translated and literal texts can be told apart.
        QFile f(dir.filePath(QStringLiteral("Test.lng")));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // One section mapping keys to words that differ from both the keys and English. Ok has no
        // entry here, so its caption falls back to "OK".
        f.write("[LNG]\nYes=Ja\nNo=Nein\nCancel=Abbrechen\nSet=Setzen\n"
                "MSG_Connect_Start=Verbinden ...\nMSG_Connect_Failed=Keine Verbindung\n");
        f.close();
        sts.Run_App = true;
        sts.Language = QStringLiteral("Test");
        // Each message colour role gets its own value, so the colour test can tell which setting a
        // role was read from.
        colours.general[Msg_Action] = 0xFF000001;
        colours.general[Msg_Complite] = 0xFF000002;
        colours.general[Msg_Warning] = 0xFF000003;
        colours.general[Msg_Error] = 0xFF000004;
        // Every callback appends a record stamped with clock.nowMs(), so the log keeps both the
        // order and the virtual time of everything the bar reports.
        bar.postEvent = [this](int code, int delay) { calls.push_back({"post", code, delay, clock.nowMs()}); };
        bar.onCountdownEnded = [this](int kind) { calls.push_back({"end", kind, 0, clock.nowMs()}); };
        bar.onButton = [this](int code, int kind) { calls.push_back({"button", code, kind, clock.nowMs()}); };
        // Only counted: the tests check how often the view was told to redraw, not why.
        bar.onChanged = [this] { ++changes; };
    }

    // Number of logged calls whose name equals what, for example count("end") after a loop of
    // ticks.
    int count(const std::string &what) const
    {
        int n = 0;
        for (const Call &c : calls)
            n += c.what == what;
        return n;
    }

    // Members are built in declaration order, so dir exists before lang receives its path, and
    // clock, lang and colours exist before bar is built from them.
    QTemporaryDir dir;
    STS_Record sts;
    Language lang{sts, dir.path(), QStringLiteral("en")};
    ColourTables colours;
    VirtualClock clock;
    MessageBar bar{clock, lang, colours};
    std::vector<Call> calls;
    int changes = 0;
};

// One row of the kind table: the kind, its expected countdown length in 100 ms ticks (0 for none)
// and the button codes it must show, in order.
struct KindCase {
    int kind;
    int steps;
    std::vector<int> buttons;
};

class MessageKinds : public MessageBarTest, public ::testing::WithParamInterface<KindCase> {};

// Each tick is 100 ms. Kind 2 with 10 steps reaches 0 at 1000 ms with nothing posted, is still
// silent at 1099, and at 1100 posts event 3 with a 100 ms delay and then calls the end action. The
// bar stays up until that event is served.
TEST_P(MessageKinds, CountdownEndsOneTickAfterZeroThenClosesAndActs)
{
    const KindCase &c = GetParam();
    const MessageKindInfo info = messageKindInfo(c.kind);
    EXPECT_EQ(info.countdownSteps, c.steps);
    EXPECT_EQ(info.buttons, c.buttons);

    bar.show(false, c.kind, QStringLiteral("text"), 0xFF123456);
    EXPECT_EQ(bar.shownKind(), c.kind);
    EXPECT_EQ(bar.countdownMax(), c.steps);
    EXPECT_EQ(bar.countdownValue(), c.steps);
    ASSERT_EQ(bar.buttons().size(), c.buttons.size());
    for (size_t i = 0; i < c.buttons.size(); ++i)
        EXPECT_EQ(bar.buttons()[i].code, c.buttons[i]);

    // A kind with no countdown never starts its timer, so even a long wait logs nothing and the
    // message stays shown.
    if (c.steps == 0) {
        // Stays until a button or another message.
        clock.advance(100000);
        EXPECT_TRUE(calls.empty());
        EXPECT_EQ(bar.shownKind(), c.kind);
        EXPECT_FALSE(bar.timer().enabled());
        return;
    }
    // steps ticks bring the value exactly to 0, yet the end is only reported on the tick after
    // that.
    clock.advance(c.steps * 100);
    EXPECT_EQ(bar.countdownValue(), 0);
    EXPECT_TRUE(calls.empty());
    clock.advance(99);
    EXPECT_TRUE(calls.empty());
    clock.advance(1);
    const int64_t end = (c.steps + 1) * 100;
    // The close is posted before the kind's end action runs.
    EXPECT_EQ(calls, (std::vector<Call>{{"post", 3, 100, end}, {"end", c.kind, 0, end}}));
    EXPECT_FALSE(bar.timer().enabled());
    EXPECT_EQ(bar.shownKind(), c.kind); // until event 3 is served
    // Stands in for serving the posted event 3; only this hides the bar and resets shownKind to 0.
    bar.closeFromEvent();
    EXPECT_EQ(bar.shownKind(), 0);
    EXPECT_FALSE(bar.visible());
    // After the close no timer runs, so a long wait adds no calls.
    clock.advance(100000);
    EXPECT_EQ(calls.size(), 2u);
}

using namespace MsgButton;
// Kinds with buttons but 0 steps wait for an answer. Kinds 1, 28 and 99 have neither a countdown
// nor buttons.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageKinds,
    ::testing::Values(KindCase{2, 10, {}}, KindCase{3, 20, {}}, KindCase{5, 0, {Ok}},
                      KindCase{7, 20, {Ok}}, KindCase{20, 30, {}}, KindCase{21, 10, {}},
                      KindCase{22, 200, {Cancel}}, KindCase{23, 10, {}}, KindCase{24, 10, {}},
                      KindCase{25, 0, {Yes, No}}, KindCase{26, 0, {Yes, No}},
                      KindCase{27, 0, {Yes, No}}, KindCase{29, 0, {Yes, No}},
                      KindCase{30, 0, {Yes, No}}, KindCase{31, 0, {Yes, No}},
                      KindCase{1, 0, {}}, KindCase{28, 0, {}}, KindCase{99, 0, {}}));

// The connect message counts 200 steps: 200 ticks bring it to 0 and one more ends it, giving 201
// ticks and 20100 ms. The cap of 1000 stops the loop if the end never comes, and ASSERT on step()
// stops it if no timer is pending.
TEST_F(MessageBarTest, ConnectMessageEndsAfter201Ticks)
{
    bar.showMessage(MsgKind::ConnectStart, QStringLiteral("MSG_Connect_Start"), MsgColour::Action);
    int ticks = 0;
    while (count("end") == 0 && ticks < 1000) {
        ASSERT_TRUE(clock.step());
        ++ticks;
    }
    EXPECT_EQ(ticks, 201);
    EXPECT_EQ(clock.nowMs(), 20100);
}

// The first argument of show decides whether the text is looked up as a key or shown as it stands.
// In both cases the button captions are taken from the language.
TEST_F(MessageBarTest, TextsAreTranslatedOnlyWhenAsked)
{
    bar.show(true, 22, QStringLiteral("MSG_Connect_Start"), 0xFF00FF00);
    EXPECT_EQ(bar.text(), QStringLiteral("Verbinden ..."));
    ASSERT_EQ(bar.buttons().size(), 1u);
    EXPECT_EQ(bar.buttons()[0].caption, QStringLiteral("Abbrechen"));
    bar.show(false, 22, QStringLiteral("MSG_Connect_Start"), 0xFF00FF00);
    EXPECT_EQ(bar.text(), QStringLiteral("MSG_Connect_Start"));

    EXPECT_EQ(buttonCaption(Ok, lang), QStringLiteral("OK"));
    EXPECT_EQ(buttonCaption(Yes, lang), QStringLiteral("Ja"));
    EXPECT_EQ(buttonCaption(No, lang), QStringLiteral("Nein"));
    EXPECT_EQ(buttonCaption(Set, lang), QStringLiteral("Setzen"));
}

// After 500 ms, five ticks have passed. retext swaps the words for the new language but keeps the
// same serial and countdown, so the value reads max minus 5, and it notifies a change.
TEST_F(MessageBarTest, AMessageShownByItsKeyFollowsALanguageChange)
{
    bar.show(true, 22, QStringLiteral("MSG_Connect_Start"), 0xFF00FF00);
    const uint64_t serial = bar.serial();
    clock.advance(500);
    sts.Language = QStringLiteral("English");
    const int before = changes;
    bar.retext();
    EXPECT_EQ(bar.text(), QStringLiteral("Connecting to device"));
    ASSERT_EQ(bar.buttons().size(), 1u);
    EXPECT_EQ(bar.buttons()[0].caption, QStringLiteral("Cancel"));
    EXPECT_GT(changes, before);
    // The same message: its countdown runs on.
    EXPECT_EQ(bar.serial(), serial);
    EXPECT_EQ(bar.countdownValue(), bar.countdownMax() - 5);

    // A text put together by the program keeps its words; its buttons take the language.
    sts.Language = QStringLiteral("Test");
    // A literal text stays as written after a language change; only its Ok caption is translated
    // again.
    bar.show(false, 5, QStringLiteral("/data/a.loc: no room"), 0xFF00FF00);
    sts.Language = QStringLiteral("English");
    bar.retext();
    EXPECT_EQ(bar.text(), QStringLiteral("/data/a.loc: no room"));
    EXPECT_EQ(bar.buttons()[0].caption, QStringLiteral("OK"));

    // With nothing shown, retext finds no message to update and the bar stays hidden.
    bar.close();
    bar.retext(); // nothing shown, nothing to do
    EXPECT_FALSE(bar.visible());
}

// Each role is looked up in the colour settings except PureRed, which gives 0xFFFF0000 without the
// table. An explicit ARGB passed to show is kept as given, alpha included.
TEST_F(MessageBarTest, ColourRolesComeFromTheSettings)
{
    const std::pair<MsgColour, uint32_t> roles[] = {{MsgColour::Action, 0xFF000001},
                                                    {MsgColour::Complete, 0xFF000002},
                                                    {MsgColour::Warning, 0xFF000003},
                                                    {MsgColour::Error, 0xFF000004},
                                                    {MsgColour::PureRed, 0xFFFF0000}};
    for (const auto &[role, argb] : roles) {
        bar.showMessage(5, QStringLiteral("MSG_ERR_ComPort"), role);
        EXPECT_EQ(bar.colour(), argb);
    }
    bar.show(false, 5, QStringLiteral("x"), 0x80ABCDEF);
    EXPECT_EQ(bar.colour(), 0x80ABCDEFu);
}

// The failure message (kind 24, 10 steps) starts at 5000 ms, reaches 0 at 6000 and ends at 6100.
// The connect message would have ended at 20100; replacing it stops its countdown, so that end
// never appears.
TEST_F(MessageBarTest, ReplacingAMessageCancelsItsCountdown)
{
    bar.showMessage(MsgKind::ConnectStart, QStringLiteral("MSG_Connect_Start"), MsgColour::Action);
    clock.advance(5000);
    bar.showMessage(MsgKind::ConnectFailed, QStringLiteral("MSG_Connect_Failed"), MsgColour::Warning);
    EXPECT_EQ(bar.text(), QStringLiteral("Keine Verbindung"));
    EXPECT_EQ(bar.countdownValue(), 10);
    clock.advance(60000);
    // Only the failure message's own end: the connect time-out never runs.
    EXPECT_EQ(calls, (std::vector<Call>{{"post", 3, 100, 6100}, {"end", 24, 0, 6100}}));
}

// Only codes among the shown message's buttons count. The first valid press runs onButton before
// posting the close, and answered() then blocks further presses until the close is served. Once
// closed, nothing is shown, so a press does nothing.
TEST_F(MessageBarTest, ButtonRunsItsEffectOnceThenCloses)
{
    bar.show(true, 27, QStringLiteral("MSG_GEN_Save_Location"), 0xFF00FF00);
    bar.press(Cancel); // not a button of this message
    EXPECT_TRUE(calls.empty());
    bar.press(No);
    EXPECT_EQ(calls, (std::vector<Call>{{"button", No, 27, 0}, {"post", 3, 100, 0}}));
    EXPECT_TRUE(bar.answered());
    bar.press(Yes); // a second click before the bar has gone
    bar.press(No);
    EXPECT_EQ(calls.size(), 2u);
    bar.closeFromEvent();
    EXPECT_EQ(bar.shownKind(), 0);
    bar.press(No);
    EXPECT_EQ(calls.size(), 2u);
}

// At 20000 ms the value is 0 and the tick at 20100 would report the end. Pressing Cancel at that
// moment stops the countdown, so only the button and the close are logged.
TEST_F(MessageBarTest, CancelOnTheLastTickStopsTheConnectTimeOut)
{
    bar.showMessage(MsgKind::ConnectStart, QStringLiteral("MSG_Connect_Start"), MsgColour::Action);
    clock.advance(20000); // the bar is at 0; the next tick would end the countdown
    bar.press(Cancel);
    clock.advance(1000);
    EXPECT_EQ(count("end"), 0);
    EXPECT_EQ(calls, (std::vector<Call>{{"button", Cancel, 22, 20000}, {"post", 3, 100, 20000}}));
}

// Kind 2 ends at 1100 and posts a close. The message shown next ignores that stale close, counts
// its own 1100 ms, ends and posts again; only the second close hides it.
TEST_F(MessageBarTest, CloseEventOnlyClosesTheMessageThatPostedIt)
{
    // The connected message runs out; before its close is served, the link is lost.
    bar.showMessage(2, QStringLiteral("MSG_Connect_Successful"), MsgColour::Complete);
    clock.advance(1100);
    ASSERT_EQ(count("post"), 1);
    bar.showMessage(MsgKind::ConnectInterrupt, QStringLiteral("MSG_Connect_Interrupt"), MsgColour::Error);
    bar.closeFromEvent();
    EXPECT_EQ(bar.shownKind(), MsgKind::ConnectInterrupt);
    // Its countdown still runs and ends the link-loss handling.
    clock.advance(1100);
    EXPECT_EQ(count("end"), 2);
    bar.closeFromEvent();
    EXPECT_EQ(bar.shownKind(), 0);
}

// The button effect shows kind 7 before the pending close is served. That close belongs to the
// earlier message and is dropped, and the new message starts unanswered with its own Ok button.
TEST_F(MessageBarTest, ButtonEffectThatShowsTheNextMessageKeepsIt)
{
    // Yes on the recording question saves at once and reports it: the report must stay.
    bar.onButton = [this](int, int) { bar.show(false, 7, QStringLiteral("Saved x.osc"), 0xFF00FF00); };
    bar.show(true, 31, QStringLiteral("MSG_OSC_Save"), 0xFF00FF00);
    bar.press(Yes);
    bar.closeFromEvent();
    EXPECT_EQ(bar.shownKind(), 7);
    EXPECT_FALSE(bar.answered());
    ASSERT_EQ(bar.buttons().size(), 1u);
    EXPECT_EQ(bar.buttons()[0].code, Ok);
}

// The end at 3100 ms means the old-version message counts 30 steps. Its end action shows the next
// message, whose timer runs on and which the old close does not remove.
TEST_F(MessageBarTest, EndActionThatShowsTheNextMessageKeepsIt)
{
    bar.onCountdownEnded = [this](int kind) {
        if (kind == MsgKind::OldVersion)
            bar.showMessage(MsgKind::CloseProgram, QStringLiteral("MSG_Close_Program"), MsgColour::Action);
    };
    bar.showMessage(MsgKind::OldVersion, QStringLiteral("MSG_Old_Version"), MsgColour::Warning);
    clock.advance(3100);
    EXPECT_EQ(bar.shownKind(), MsgKind::CloseProgram);
    bar.closeFromEvent();
    EXPECT_EQ(bar.shownKind(), MsgKind::CloseProgram);
    EXPECT_TRUE(bar.timer().enabled());
}

// The change count rises once for show, once for each tick and once for close. A closeFromEvent
// with nothing posted changes nothing, and each show gets a larger serial than the one before.
TEST_F(MessageBarTest, CloseClearsTheViewAndNotifies)
{
    bar.closeFromEvent(); // nothing shown, nothing posted
    EXPECT_EQ(changes, 0);
    bar.show(false, 22, QStringLiteral("x"), 1);
    const uint64_t first = bar.serial();
    EXPECT_EQ(changes, 1);
    clock.advance(100);
    EXPECT_EQ(changes, 2); // each tick moves the bar
    EXPECT_EQ(bar.countdownValue(), 199);
    bar.closeFromEvent(); // no close posted: the message stays
    EXPECT_TRUE(bar.visible());
    bar.close();
    EXPECT_EQ(changes, 3);
    EXPECT_FALSE(bar.visible());
    EXPECT_EQ(bar.shownKind(), 0);
    EXPECT_TRUE(bar.text().isEmpty());
    EXPECT_TRUE(bar.buttons().empty());
    EXPECT_FALSE(bar.timer().enabled());
    bar.show(false, 2, QStringLiteral("y"), 1);
    EXPECT_GT(bar.serial(), first);
}

// Fixed-width measurement: a character is as wide as the point size, a line twice as high.
class FakeMeasure final : public TextMeasure {
public:
    // Width is the character count times the point size: 5 characters at 20 pt are 100 px.
    double width(const QString &t, int pt) const override { return t.size() * pt; }
    double height(const QString &, int pt) const override { return pt * 2.0; }
    // Lines are the text width divided by the line width, rounded up and never fewer than one. The
    // width is raised to at least 1 so the division is never by zero.
    double wrappedHeight(const QString &t, int pt, double w) const override
    {
        const double lineW = std::max(1.0, w);
        const int lines = std::max(1, static_cast<int>(std::ceil(width(t, pt) / lineW)));
        return lines * height(t, pt);
    }
};

// One layout row: the client size, the text length in 'x' characters, whether a countdown and
// buttons are shown, the expected outer rectangle and the expected label height.
struct GeometryCase {
    int clientW, clientH;
    int chars;
    bool countdown, buttons;
    QRect outer;
    int labelH;
};

class MessageBarGeometryTable : public ::testing::TestWithParam<GeometryCase> {};

// The label is 10 px narrower than the bar, and the button strip ends 5 px above the bar's bottom
// edge.
TEST_P(MessageBarGeometryTable, Places)
{
    const GeometryCase &c = GetParam();
    const FakeMeasure m;
    const MessageBarGeometry g = layoutMessageBar(c.clientW, c.clientH, QString(c.chars, QLatin1Char('x')),
                                                  c.countdown, c.buttons, m);
    EXPECT_EQ(g.outer, c.outer);
    EXPECT_EQ(g.label.height(), c.labelH);
    EXPECT_EQ(g.label.width(), c.outer.width() - 10);
    EXPECT_EQ(g.countdown.isEmpty(), !c.countdown);
    EXPECT_EQ(g.buttons.isEmpty(), !c.buttons);
    if (c.buttons) {
        EXPECT_EQ(g.buttons.bottom() + 1 + 5, g.outer.height());
    }
}

// The bar is centred in the client area: 300 px wide at x (1000 - 300) / 2 = 350. With 90 px of
// height it sits at y (800 - 90) / 2 = 355. With 220 px (160 label + 10 + 50) it sits at y 290.
INSTANTIATE_TEST_SUITE_P(
    Rules, MessageBarGeometryTable,
    ::testing::Values(
        // A short text: an 80 px label; + 10; + 10 countdown; + 50 buttons.
        GeometryCase{1000, 800, 5, false, false, QRect(350, 355, 300, 90), 80},
        GeometryCase{1000, 800, 5, true, false, QRect(350, 350, 300, 100), 80},
        GeometryCase{1000, 800, 5, true, true, QRect(350, 325, 300, 150), 80},
        // 50 characters at 20 pt are 1000 px: 4 lines of 40 px in a 290 px label.
        GeometryCase{1000, 800, 50, false, true, QRect(350, 290, 300, 220), 160},
        // A narrow window: 80 % of its width.
        GeometryCase{200, 800, 5, false, false, QRect(20, 355, 160, 90), 80},
        // A low window: 80 % of its height; the label gives way to the buttons.
        GeometryCase{1000, 100, 5, false, true, QRect(350, 10, 300, 80), 20}));

// With a lot of label room, labelFit grows the font above the 20 pt base. The 50-character text
// already wraps at 20 pt and keeps that size.
TEST(MessageBarFont, ShortTextIsFittedToTheLabel)
{
    const FakeMeasure m;
    const MessageBarGeometry g = layoutMessageBar(1000, 800, QStringLiteral("OK"), false, false, m);
    EXPECT_EQ(g.fontSize, labelFit(QStringLiteral("OK"), 290, 80, 20, m));
    EXPECT_NE(g.fontSize, 20); // two letters in 290 x 80 grow well beyond 20
    const MessageBarGeometry tall = layoutMessageBar(1000, 800, QString(50, QLatin1Char('x')), false, false, m);
    EXPECT_EQ(tall.fontSize, 20);
}

} // namespace
