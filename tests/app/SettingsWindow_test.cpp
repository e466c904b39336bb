// The settings end to end on the offscreen window, in virtual time: the settings button opens the
// menu, the language goes to Deutsch and back, the style to "Light", the font size up; the choices
// show at once on the open forms and the dashboard and come back after a restart. Screenshots of
// every settings form in every style land in the build tree.

#include "EcuModel.h"
#include "EcuResponder.h"
#include "FakeBluetooth.h"
#include "SimLoopback.h"
#include "WindowTestSupport.h"
#include "app/AppCore.h"
#include "app/SecondaryFormsWidget.h"
#include "app/TForm_ABT.h"
#include "app/TForm_COL.h"
#include "app/TForm_FNT.h"
#include "app/TForm_GDS.h"
#include "app/TForm_GEN.h"
#include "app/TForm_SEL.h"
#include "app/TForm_SET.h"
#include "dashboard/DashboardWidget.h"
#include "data/RemoteControlWidget.h"
#include "link/TForm_CON.h"
#include "scope/OscForm.h"
#include "scope/TForm_OSC.h"
#include "ui/Appearance.h"
#include "ui/FittedTextWidget.h"
#include "ui/Folders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qn;
using qn::test::click;
using qn::test::mouse;

namespace {

struct TwoPorts : PortAccess {
    QStringList ports() override { return {QStringLiteral("/dev/ttyS0"), QStringLiteral("/dev/ttyUSB0")}; }
    bool present(const QString &p) override { return ports().contains(p); }
    std::unique_ptr<Transport> open(const QString &, MessageSink *) override { return nullptr; }
    QString nameOf(const Transport &) const override { return QString(); }
};


QRadioButton *radio(TForm_SEL *sel, const QString &text)
{
    for (QRadioButton *b : sel->radioButtons())
        if (b->text() == text)
            return b;
    return nullptr;
}

struct SettingsWindow : ::testing::Test {
    QTemporaryDir dir;
    Paths paths;
    VirtualClock clock;
    sim::EcuModel model{9};
    sim::EcuResponder ecu{model};
    TwoPorts ports;
    test::FakeBluetooth bluetooth{clock};
    std::unique_ptr<AppCore> core;
    std::unique_ptr<TForm_GEN> window;

    void SetUp() override
    {
        paths = test::shippedPaths(dir);
        QFile f(paths.settingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SET]\nRun_App=1\n[CON]\nType=1\nName=QN ECU\nAddr=00:11:22:33:44:55\n");
        f.close();
        bluetooth.paired = {{QStringLiteral("QN ECU"), QStringLiteral("00:11:22:33:44:55")}};
        bluetooth.nearby = {{1500, {QStringLiteral("Car radio"), QStringLiteral("AA:BB:CC:00:00:01")}},
                            {2500, {QStringLiteral("QN ECU 2"), QStringLiteral("AA:BB:CC:00:00:02")}}};
        bluetooth.line = [this] { return std::make_unique<sim::SimLoopback>(clock, ecu); };
        startWindow();
    }
    void TearDown() override
    {
        window.reset();
        core.reset();
        qApp->setStyleSheet(QString());
    }
    void startWindow()
    {
        core = std::make_unique<AppCore>(AppCore::Deps{clock, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
        window = std::make_unique<TForm_GEN>(*core, clock);
        window->show();
        settle(1200); // event 1: start-up complete
        ASSERT_TRUE(window->startupComplete());
    }
    void restart()
    {
        window->close();
        window.reset();
        core.reset();
        startWindow();
    }
    // Time for the queued events (the final fit, closing the selection form) and the toolkit.
    void settle(int ms = 200)
    {
        QApplication::processEvents();
        clock.advance(ms);
        QApplication::processEvents();
    }
    SecondaryForms &forms() { return *window->forms(); }
    void menuRow(int row)
    {
        if (!forms().settingsMenu()->isOpen()) {
            window->Button_Settings->click();
            settle();
        }
        click(forms().settingsMenu()->item(row));
        settle();
    }
    void shot(const QString &name)
    {
        settle();
        window->grab().save(QStringLiteral(QN_BUILD_DIR "/settings-%1.png").arg(name));
    }
    QString dashboardText(const QString &startsWith)
    {
        for (FittedTextWidget *l : window->findChildren<FittedTextWidget *>())
            if (l->objectName().startsWith(QLatin1String("Name_")) && l->text().startsWith(startsWith))
                return l->text();
        return QString();
    }
};

} // namespace

TEST_F(SettingsWindow, LanguageStyleAndFontChangeEveryOpenFormAndSurviveARestart)
{
    window->Button_Settings->click();
    settle();
    TForm_SET *menu = forms().settingsMenu();
    ASSERT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->Label_Header->text(), QStringLiteral("Settings"));
    EXPECT_EQ(menu->item(0)->detail(), QStringLiteral("Bluetooth  QN ECU 00:11:22:33:44:55"));
    EXPECT_TRUE(menu->item(5)->isEnabled()); // the arrangement menu
    EXPECT_EQ(menu->x() + menu->width(), window->width());
    EXPECT_FALSE(dashboardText(QStringLiteral("Gas level")).isEmpty());

    // Language: the list opens over the menu; Deutsch retexts the menu and the dashboard at once.
    menuRow(1);
    TForm_SEL *sel = forms().selection();
    ASSERT_TRUE(sel->isOpen());
    EXPECT_TRUE(menu->isOpen());
    ASSERT_NE(radio(sel, QStringLiteral("Deutsch")), nullptr);
    EXPECT_TRUE(radio(sel, QStringLiteral("English"))->isChecked());
    radio(sel, QStringLiteral("Deutsch"))->click();
    settle();
    EXPECT_EQ(core->settings.sts.Language, QStringLiteral("Deutsch"));
    EXPECT_EQ(menu->Label_Header->text(), QStringLiteral("Einstellungen"));
    EXPECT_EQ(sel->Label_Header->text(), QStringLiteral("Sprache"));
    EXPECT_EQ(menu->item(1)->detail(), QStringLiteral("Deutsch"));
    EXPECT_TRUE(dashboardText(QStringLiteral("Gas level")).isEmpty());
    shot(QStringLiteral("deutsch"));
    radio(sel, QStringLiteral("English"))->click();
    settle();
    EXPECT_EQ(menu->Label_Header->text(), QStringLiteral("Settings"));
    EXPECT_FALSE(dashboardText(QStringLiteral("Gas level")).isEmpty());

    // Style: "Light" is applied at once and the menu stays readable on it.
    menuRow(2);
    ASSERT_TRUE(sel->isOpen());
    radio(sel, QStringLiteral("Light"))->click();
    settle();
    EXPECT_EQ(core->settings.sts.Style, QStringLiteral("Light"));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("Light")));
    EXPECT_EQ(menu->item(2)->detail(), QStringLiteral("Light"));
    EXPECT_GE(contrastRatio(menu->textColour().rgba(), menu->ListBox->palette().color(QPalette::Window).rgba()),
              kReadableContrast);

    // Font size: the font form's size list, "Large" (24) on every open form and the dashboard.
    sel->closeForm();
    menuRow(3);
    TForm_FNT *font = forms().fontForm();
    ASSERT_TRUE(font->isOpen());
    EXPECT_FALSE(menu->isOpen());
    const int heightBefore = font->height();
    click(font->item(1));
    settle();
    ASSERT_TRUE(sel->isOpen());
    ASSERT_NE(radio(sel, QStringLiteral("Large")), nullptr);
    radio(sel, QStringLiteral("Large"))->click();
    settle();
    EXPECT_EQ(core->settings.sts.FNT_Size, 24);
    EXPECT_EQ(font->item(1)->detail(), QStringLiteral("Large"));
    EXPECT_EQ(font->item(0)->textLabel()->font().pointSize(), 24);
    EXPECT_GT(font->height(), heightBefore); // taller rows for the larger font
    EXPECT_EQ(radio(sel, QStringLiteral("Large"))->font().pointSize(), 24);

    // Family: the dashboard's texts take it at once.
    click(font->item(0));
    settle();
    ASSERT_NE(sel->listWidget(), nullptr);
    const QList<QListWidgetItem *> serif = sel->listWidget()->findItems(QStringLiteral("DejaVu Serif"), Qt::MatchExactly);
    ASSERT_EQ(serif.size(), 1);
    const QPoint at = sel->listWidget()->visualItemRect(serif[0]).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, sel->listWidget()->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, sel->listWidget()->viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(sel->listWidget()->viewport(), &press);
    QApplication::sendEvent(sel->listWidget()->viewport(), &release);
    settle();
    EXPECT_EQ(core->settings.sts.FNT_Family, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(font->item(0)->detail(), QStringLiteral("DejaVu Serif"));
    FittedTextWidget *rpmName = nullptr;
    for (FittedTextWidget *l : window->findChildren<FittedTextWidget *>())
        if (l->objectName().startsWith(QLatin1String("Name_")) && l->text() == QStringLiteral("R.P.M."))
            rpmName = l;
    ASSERT_NE(rpmName, nullptr);
    EXPECT_EQ(rpmName->font().family(), QStringLiteral("DejaVu Serif"));
    shot(QStringLiteral("font-changed"));
    // Sized twice within the same 50 ms (this list and the font form): both got their final fit,
    // which leaves a scroll bar only on a list taller than the main window (many fonts installed).
    if (sel->ScrollBox->verticalScrollBar()->isVisible()) {
        EXPECT_GE(sel->height(), window->height() - 2) << "a scroll bar on a list that was not fitted";
    }

    restart();
    EXPECT_EQ(core->settings.sts.FNT_Family, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(core->settings.sts.Style, QStringLiteral("Light"));
    EXPECT_EQ(core->settings.sts.Language, QStringLiteral("English"));
    EXPECT_EQ(core->settings.sts.FNT_Size, 24);
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("Light")));
}

TEST_F(SettingsWindow, ScreenshotsOfEveryFormInEveryStyle)
{
    for (const char *style : {"Transparent", "Light", "Dark", "Air", "Classic"}) {
        const QString s = QLatin1String(style);
        core->settings.sts.Style = s;
        core->presentation.ApplyStyle();
        settle();
        window->Button_Settings->click();
        shot(s + QStringLiteral("-menu"));
        menuRow(1);
        shot(s + QStringLiteral("-selection"));
        forms().selection()->closeForm();
        menuRow(0);
        click(forms().connection()->item(4)); // scan
        settle(3000);
        shot(s + QStringLiteral("-connection"));
        forms().connection()->closeForm();
        menuRow(3);
        shot(s + QStringLiteral("-font"));
        click(forms().fontForm()->item(3));
        settle();
        shot(s + QStringLiteral("-colours"));
        click(forms().colourForm()->item(3));
        settle();
        shot(s + QStringLiteral("-colourlist"));
        forms().selection()->closeForm();
        forms().colourForm()->closeForm();
        menuRow(4);
        shot(s + QStringLiteral("-generaldata"));
        forms().generalData()->closeForm();
        menuRow(9);
        shot(s + QStringLiteral("-about"));
        forms().about()->closeForm();
        core->messages.show(false, MsgKind::ErrorWithOk, QStringLiteral("Language \"Polski\" cannot be used. English is shown."),
                            messageColour(MsgColour::Warning, core->settings.colours));
        shot(s + QStringLiteral("-message"));
        core->messages.close();
        settle(17000); // the scan ends
    }
}

TEST_F(SettingsWindow, ConnectionFormScansPairsAndConnects)
{
    menuRow(0);
    TForm_CON *con = forms().connection();
    ASSERT_TRUE(con->isOpen());
    ASSERT_EQ(con->itemCount(), 5);
    click(con->item(4)); // scan
    settle(1000);
    ASSERT_NE(con->AniIndicator_CON_Scan, nullptr);
    EXPECT_TRUE(con->AniIndicator_CON_Scan->isVisible());
    settle(2000);
    ASSERT_EQ(con->itemCount(), 7);
    EXPECT_EQ(con->item(6)->text(), QStringLiteral("QN ECU 2"));
    EXPECT_EQ(con->x() + con->width(), window->width());
    EXPECT_GE(con->naturalHeight(), con->item(6)->geometry().bottom());

    click(con->item(6)); // pair the ECU found
    settle(1000);
    EXPECT_TRUE(con->item(4)->text().startsWith(QStringLiteral("Pairing ... ")));
    settle(2100); // the device accepts after 3 s: it is connected at once, the form closes
    EXPECT_EQ(core->settings.sts.CON_Addr, QStringLiteral("AA:BB:CC:00:00:02"));
    EXPECT_FALSE(con->isOpen());
    settle(3000);
    EXPECT_TRUE(core->link.connected);

    // The menu now says which device; connected, a scan waits for the link to stop.
    window->Button_Settings->click();
    settle();
    EXPECT_EQ(forms().settingsMenu()->item(0)->detail(), QStringLiteral("Bluetooth  QN ECU 2 AA:BB:CC:00:00:02"));
    // Connected, the About box shows the ECU's block too.
    menuRow(9);
    ASSERT_TRUE(forms().about()->isOpen());
    EXPECT_EQ(forms().about()->lineLabels().size(), 17u);
    EXPECT_EQ(forms().about()->lineLabels()[5]->text(), QStringLiteral("Name : ") + core->config.ECU_Name);
    shot(QStringLiteral("about-connected"));
}

TEST_F(SettingsWindow, WithoutABluetoothAdapterTheRowsSaySoAndNothingHangs)
{
    bluetooth.radio = false;
    menuRow(0);
    TForm_CON *con = forms().connection();
    ASSERT_EQ(con->itemCount(), 5);
    for (int r : {3, 4}) {
        EXPECT_FALSE(con->item(r)->isEnabled());
        EXPECT_EQ(con->item(r)->detail(), ConnectionForm::notAvailableText(core->language));
    }
    click(con->item(4));
    settle(30000);
    EXPECT_EQ(bluetooth.discoveries, 0);
    EXPECT_GE(con->naturalHeight(), con->item(4)->geometry().bottom()); // five rows, none cut off
    shot(QStringLiteral("connection-no-adapter"));
}

TEST_F(SettingsWindow, OscilloscopeColoursAreChosenInTheSelectionFormsColourList)
{
    // The settings menu's oscilloscope row opens the oscilloscope form at its first page.
    menuRow(8);
    TForm_OSC *osc = window->oscilloscopeForm();
    ASSERT_TRUE(osc->isOpen());
    // Its trace colour page (the menu's row 1), then the colour of trace 3.
    click(osc->item(1));
    settle();
    ASSERT_TRUE(osc->item(3)->isEnabled());
    click(osc->item(3));
    settle();
    TForm_SEL *sel = forms().selection();
    ASSERT_TRUE(sel->isOpen());
    ASSERT_NE(sel->listWidget(), nullptr);
    QListWidgetItem *pick = nullptr;
    for (int i = 0; i < sel->listWidget()->count() && !pick; ++i)
        if (sel->listWidget()->item(i)->text() == QStringLiteral("Orange"))
            pick = sel->listWidget()->item(i);
    ASSERT_NE(pick, nullptr);
    emit sel->listWidget()->itemClicked(pick);
    settle();
    EXPECT_EQ(core->settings.colours.trace[3], 0xFFFFA500u);
    EXPECT_EQ(osc->item(3)->detail(), QStringLiteral("Orange"));
}

// The check boxes of the font style list (which of bold, italic, underline, strike-out is on) stand
// out from the list's ground in every style, ticked or not: the box itself, not only its text.
TEST_F(SettingsWindow, CheckBoxesOfTheFontStyleListShowInEveryStyle)
{
    core->settings.sts.FNT_Style = FontBold; // one ticked, the others not
    for (const char *style : {"Transparent", "Light", "Dark", "Air", "Classic"}) {
        SCOPED_TRACE(style);
        core->settings.sts.Style = QLatin1String(style);
        core->presentation.ApplyStyle();
        settle();
        menuRow(3);
        click(forms().fontForm()->item(2));
        settle();
        QListWidget *list = forms().selection()->listWidget();
        ASSERT_NE(list, nullptr);
        const QImage shot = list->viewport()->grab().toImage();
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem *item = list->item(i);
            ASSERT_TRUE(item->data(Qt::CheckStateRole).isValid()); // a check box in front
            const QRect r = list->visualItemRect(item);
            // The ground: the row's right end, past any text; the box: in front of the text.
            const QRgb ground = shot.pixel(r.right() - 2, r.center().y());
            const int textLeft = r.left() + QFontMetrics(item->font()).height() + 8;
            double best = 1;
            for (int y = r.top() + 1; y < r.bottom(); ++y)
                for (int x = r.left(); x < textLeft && x < r.right(); ++x)
                    best = std::max(best, contrastRatio(shot.pixel(x, y), ground));
            EXPECT_GE(best, kReadableContrast) << item->text().toStdString() << " in " << style;
        }
        shot.save(QStringLiteral(QN_BUILD_DIR "/settings-%1-fontstyles.png").arg(QLatin1String(style)));
        forms().selection()->closeForm();
        forms().fontForm()->closeForm();
    }
}

// A list opened over another form (the language list over the settings menu) covers it: nothing of
// the form below shows through, in any style.
TEST_F(SettingsWindow, AListOverAFormCoversItInEveryStyle)
{
    for (const char *style : {"Transparent", "Light", "Dark", "Air", "Classic"}) {
        SCOPED_TRACE(style);
        core->settings.sts.Style = QLatin1String(style);
        core->presentation.ApplyStyle();
        settle();
        menuRow(1);
        TForm_SEL *sel = forms().selection();
        ASSERT_TRUE(sel->isOpen());
        ASSERT_TRUE(forms().settingsMenu()->isOpen());
        ASSERT_TRUE(sel->geometry().intersects(forms().settingsMenu()->geometry()));
        const QImage onScreen = window->grab(sel->geometry()).toImage();
        // The same list alone: what it paints itself, on its own ground.
        const QImage alone = sel->grab().toImage();
        ASSERT_EQ(onScreen.size(), alone.size());
        int differing = 0;
        for (int y = 0; y < alone.height(); ++y)
            for (int x = 0; x < alone.width(); ++x)
                if (onScreen.pixel(x, y) != alone.pixel(x, y))
                    ++differing;
        EXPECT_EQ(differing, 0) << "pixels of the form below show through the list";
        sel->closeForm();
        forms().settingsMenu()->closeForm();
    }
}

// The remote-control panel of a car on gas shows a steady picture: a new colour chosen for its gas
// LEDs, or another style, is on the screen at once, not only at the next change of the LEDs.
TEST_F(SettingsWindow, ANewRemoteControlColourShowsOnASteadyPanelAtOnce)
{
    core->connection.start(true);
    RemoteControl &rc = core->remote;
    for (int i = 0; i < 400 && !(core->link.connected && core->link.ecu.modeByte == 4 && !rc.animating()); ++i)
        settle(100);
    ASSERT_TRUE(core->link.connected);
    ASSERT_FALSE(rc.animating());
    ASSERT_TRUE(rc.pattern()[1]); // the lowest level LED lit, in the gas colour
    settle(1000);
    const QWidget *panel = window->remoteControl();
    const auto onScreen = [&](QPointF inPanel) {
        const QPoint p = panel->mapTo(window.get(), inPanel.toPoint());
        return window->screen()->grabWindow(window->winId()).toImage().pixel(p);
    };
    const QPointF led = rc.geometry().leds[1].center();
    EXPECT_EQ(onScreen(led), core->settings.colours.general[RC_Gas]);

    // Blue chosen for "Remote Control - Gas" (the colour form's list hands the choice on so).
    core->settings.colours.general[RC_Gas] = 0xFF0000FF;
    SelectionModel::Outcome chosen;
    chosen.effects = SelectionModel::ColoursChanged;
    core->presentation.carryOut(chosen);
    settle();
    ASSERT_FALSE(rc.animating());
    EXPECT_EQ(onScreen(led), 0xFF0000FFu);

    // The "Light" style draws the switch unit's body black.
    const QPointF body = rc.geometry().key.center() + QPointF(0, 2);
    EXPECT_EQ(onScreen(body), 0xFFFFFFFFu);
    core->settings.sts.Style = QStringLiteral("Light");
    core->presentation.ApplyStyle();
    settle();
    EXPECT_EQ(onScreen(body), 0xFF000000u);
}
