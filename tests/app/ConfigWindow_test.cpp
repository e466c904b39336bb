// The configuration form and the optimal-mode range list on the offscreen window, in virtual time
// with the simulated ECU in-process: reached from the settings menu, built from their models with
// controls that show and send what the models say, laid out so that no text is cut; screenshots
// of every page and of the range list in two styles go into the build tree.

#include "EcuModel.h"
#include "EcuResponder.h"
#include "InProcessEcu.h"
#include "WindowTestSupport.h"
#include "app/AppCore.h"
#include "app/ConfigFormsWidget.h"
#include "app/SecondaryFormsWidget.h"
#include "app/TForm_GEN.h"
#include "app/TForm_SEL.h"
#include "app/TForm_SET.h"
#include "config/SwitchWidget.h"
#include "config/TForm_CFG.h"
#include "dashboard/DashboardWidget.h"
#include "data/TForm_OMR.h"
#include "ui/Folders.h"
#include "ui/WindowFrameWidget.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qn;
using qn::test::click;
using qn::test::mouse;

namespace {


// Whether a label's text fits its box as it is laid out (wrapped when it wraps).
bool textFits(const QLabel *l)
{
    if (!l || !l->isVisible() || l->text().isEmpty())
        return true;
    const QFontMetrics fm(l->font());
    const int flags = (l->wordWrap() ? Qt::TextWordWrap : 0) | int(l->alignment());
    const QRect need = fm.boundingRect(l->contentsRect(), flags, l->text());
    return need.width() <= l->contentsRect().width() + 1 && need.height() <= l->contentsRect().height() + 1;
}

struct ConfigWindow : ::testing::Test {
    QTemporaryDir dir;
    Paths paths;
    VirtualClock clock;
    sim::EcuModel model{3};
    sim::EcuResponder ecu{model};
    test::SimPorts ports{clock, ecu};
    test::NoBluetooth bluetooth;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<TForm_GEN> window;

    void SetUp() override
    {
        paths = test::shippedPaths(dir);
        QFile f(paths.settingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SET]\nRun_App=1\n[CON]\nType=0\nPort=/dev/ttySIM\nAuto=0\n");
        f.close();
    }
    // The window; with gauge, a dashboard of one engine-speed object holding a range gauge.
    void start(bool gauge = false)
    {
        if (gauge) {
            QFile l(paths.layoutFile);
            ASSERT_TRUE(l.open(QIODevice::WriteOnly));
            l.write("[GEN_1]\nTag=1\nPage=1\nWidth_1=300\nHeight_1=60\nPos_X_1=4\nPos_Y_1=4\n"
                    "Width_2=150\nHeight_2=30\nPos_X_2=2\nPos_Y_2=2\nObj=1\nObj1_Type=12\n"
                    "Obj1_Width_1=280\nObj1_Height_1=40\nObj1_Pos_X_1=10\nObj1_Pos_Y_1=10\n"
                    "Obj1_Width_2=140\nObj1_Height_2=20\nObj1_Pos_X_2=5\nObj1_Pos_Y_2=5\n");
        }
        core = std::make_unique<AppCore>(AppCore::Deps{clock, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
        window = std::make_unique<TForm_GEN>(*core, clock);
        // The screen of a fitter's laptop (the offscreen screen is smaller): a window larger than
        // its screen would be brought inside it.
        window->frame()->screenWorkAreas = [] { return QList<QRect>{QRect(0, 0, 1366, 768)}; };
        window->show();
        settle(1200);
        ASSERT_TRUE(window->startupComplete());
        // Showing places the window from the settings within the screen; then it is given the
        // size of a fitter's laptop the way an edge drag gives it one, so that the pages and the
        // dashboard beside them show whole in the screenshots.
        window->resize(1000, 760);
        QApplication::processEvents();
        core->events.post(Event::RefitWindow, 100);
        settle(300);
        ASSERT_EQ(window->size(), QSize(1000, 760));
    }
    void TearDown() override
    {
        window.reset();
        core.reset();
        qApp->setStyleSheet(QString());
    }
    void settle(int ms = 200)
    {
        QApplication::processEvents();
        for (int t = 0; t < ms; t += 50) {
            clock.advance(std::min(50, ms - t));
            QApplication::processEvents();
        }
    }
    void connect()
    {
        core->connection.start(true);
        for (int i = 0; i < 100 && !core->link.connected; ++i)
            settle(100);
        ASSERT_TRUE(core->link.connected);
        settle(1500); // the connection message ends
    }
    SecondaryForms &forms() { return *window->forms(); }
    TForm_CFG *cfg() { return window->configForms()->configurationForm(); }
    TForm_OMR *omr() { return window->configForms()->rangeList(); }
    void menuRow(int row)
    {
        if (!forms().settingsMenu()->isOpen()) {
            window->Button_Settings->click();
            settle();
        }
        click(forms().settingsMenu()->item(row));
        settle();
    }
    // The settings menu's configuration row, then entry i of the selection form's list.
    void configurationEntry(int i)
    {
        if (cfg()->isOpen())
            cfg()->closeForm();
        menuRow(7);
        TForm_SEL *sel = forms().selection();
        ASSERT_TRUE(sel->isOpen());
        ASSERT_NE(sel->listWidget(), nullptr);
        QString wanted;
        for (const ListEntry &e : sel->model().list().entries)
            if (e.tag == i)
                wanted = e.text;
        const QList<QListWidgetItem *> found = sel->listWidget()->findItems(wanted, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QListWidgetItem *item = found[0];
        const QPoint at = sel->listWidget()->visualItemRect(item).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, sel->listWidget()->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, sel->listWidget()->viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(sel->listWidget()->viewport(), &press);
        QApplication::sendEvent(sel->listWidget()->viewport(), &release);
        settle(300); // the selection form closes, the configuration form is fitted
        ASSERT_TRUE(cfg()->isOpen());
        EXPECT_FALSE(sel->isOpen());
    }
    void shot(const QString &name)
    {
        settle();
        window->grab().save(QStringLiteral(QN_BUILD_DIR "/config-%1.png").arg(name));
    }
    // Every text of the open configuration form fits its place, and the form its window.
    void expectNothingCut(const QString &what)
    {
        for (QLabel *l : cfg()->findChildren<QLabel *>())
            EXPECT_TRUE(textFits(l)) << what.toStdString() << ": \"" << l->text().toStdString() << "\" in "
                                     << l->width() << "x" << l->height();
        for (QPushButton *b : cfg()->buttons()) {
            if (TForm_CFG::buttonText(b) == b->text()) {
                EXPECT_LE(QFontMetrics(b->font()).horizontalAdvance(b->text()), b->width())
                    << what.toStdString() << ": " << b->text().toStdString();
            }
        }
        for (QDoubleSpinBox *s : cfg()->spinBoxes()) {
            const QString widest = s->textFromValue(s->maximum());
            EXPECT_LE(QFontMetrics(s->font()).horizontalAdvance(widest), s->findChild<QLineEdit *>()->width())
                << what.toStdString() << ": " << widest.toStdString();
        }
        EXPECT_EQ(cfg()->x() + cfg()->width(), window->width());
        EXPECT_LE(cfg()->height(), window->height());
    }
};

TEST_F(ConfigWindow, MenuRowsLeadToThePagesAndTheControlsShowAndSendTheirValues)
{
    start();
    window->Button_Settings->click();
    settle();
    EXPECT_TRUE(forms().settingsMenu()->item(6)->isEnabled());
    EXPECT_TRUE(forms().settingsMenu()->item(7)->isEnabled());

    // Disconnected: the third entry is the software level sensor.
    configurationEntry(2);
    EXPECT_EQ(cfg()->Label_Header->text(), QStringLiteral("Software level sensor"));
    cfg()->buttons()[2]->click(); // Set while the link is down: nothing is queued
    EXPECT_EQ(core->link.script.keys().count(), 0);
    EXPECT_TRUE(core->messages.visible());
    core->messages.close();

    // The log page: the switch and the box write the settings; the label follows the switch.
    configurationEntry(0);
    ASSERT_EQ(cfg()->switches().size(), 1u);
    ASSERT_EQ(cfg()->spinBoxes().size(), 1u);
    EXPECT_FALSE(core->settings.sts.LOG_Active);
    click(cfg()->switches()[0]);
    EXPECT_TRUE(core->settings.sts.LOG_Active);
    EXPECT_EQ(cfg()->labels()[0]->text(), QStringLiteral("Writing to file [Turned on]"));
    cfg()->spinBoxes()[0]->setValue(12);
    EXPECT_EQ(core->settings.sts.LOG_Frequency, 12);
    cfg()->spinBoxes()[0]->findChild<QLineEdit *>()->setText(QStringLiteral("75")); // past the limit
    cfg()->spinBoxes()[0]->interpretText();
    EXPECT_EQ(core->settings.sts.LOG_Frequency, 12);

    // Connected to a car with a sender: the third entry is the gas level sender's page.
    connect();
    EXPECT_FALSE(cfg()->isOpen()); // every form closed when the link came up
    configurationEntry(2);
    EXPECT_EQ(cfg()->Label_Header->text(), QStringLiteral("Gas level sensor"));
    ASSERT_EQ(cfg()->radioButtons().size(), 2u);
    cfg()->radioButtons()[0]->click();
    EXPECT_TRUE(core->settings.sts.GLS_Dim);
    EXPECT_TRUE(cfg()->radioButtons()[0]->isChecked());
    EXPECT_FALSE(cfg()->radioButtons()[1]->isChecked());
    EXPECT_EQ(core->live[LV_GasLevel].maximum, 200);
    cfg()->spinBoxes()[0]->setValue(0.57);
    EXPECT_EQ(core->settings.sts.GLS_BarVolt, 56);
    cfg()->buttons()[0]->click();
    EXPECT_EQ(core->settings.sts.GLS_Sensitiv, 2);
    EXPECT_EQ(cfg()->labels()[4]->text(), QStringLiteral("Middle"));

    // The calculator page: its status button sets the calculator up in the ECU, and the page
    // says so once the ECU reports it.
    configurationEntry(1);
    ASSERT_EQ(cfg()->buttons().size(), 1u);
    EXPECT_EQ(TForm_CFG::buttonText(cfg()->buttons()[0]), QStringLiteral("Fuel consumption calculator not configured. Customize?"));
    cfg()->buttons()[0]->click();
    for (int i = 0; i < 100 && !core->config.CNP_Fuel_Calc; ++i)
        settle(100);
    settle(300);
    EXPECT_EQ(TForm_CFG::buttonText(cfg()->buttons()[0]), QStringLiteral("Fuel consumption calculator configured"));
    EXPECT_EQ(model.configByte(sim::Cfg::Switch3) & 0x40, 0x40);

    // A new language reaches the open page at once, and the page still works.
    core->settings.sts.Language = QStringLiteral("Deutsch");
    core->presentation.languageChanged();
    settle();
    EXPECT_EQ(cfg()->Label_Header->text(), QStringLiteral("Kraftstoffverbrauchsrechner"));
    ASSERT_EQ(cfg()->spinBoxes().size(), 5u);
    cfg()->spinBoxes()[2]->setValue(2500);
    EXPECT_EQ(core->settings.sts.FCC_RPM, 2500);
    expectNothingCut(QStringLiteral("Deutsch"));
}

TEST_F(ConfigWindow, RangeListOpensTheEditorAndTheDashboardFollowsWhenItCloses)
{
    start(true);
    std::vector<DashImageWidget *> images; // the class has no meta-object of its own
    for (QWidget *w : window->findChildren<QWidget *>())
        if (auto *image = dynamic_cast<DashImageWidget *>(w))
            images.push_back(image);
    ASSERT_EQ(images.size(), 1u);
    DashImageWidget *gauge = images[0];
    const QImage before = gauge->bitmap();
    ASSERT_FALSE(before.isNull());
    menuRow(6);
    ASSERT_TRUE(omr()->isOpen());
    EXPECT_FALSE(forms().settingsMenu()->isOpen());
    ASSERT_EQ(omr()->itemCount(), 14);
    EXPECT_EQ(omr()->Label_Header->text(), QStringLiteral("Optimal mode"));
    EXPECT_EQ(omr()->item(0)->detail(), QStringLiteral("Min: 1000; Max: 2000"));
    click(omr()->item(0));
    settle(300);
    ASSERT_TRUE(cfg()->isOpen());
    EXPECT_EQ(cfg()->Label_Header->text(), omr()->item(0)->text());
    ASSERT_EQ(cfg()->spinBoxes().size(), 2u);
    QDoubleSpinBox *min = cfg()->spinBoxes()[0];
    QDoubleSpinBox *max = cfg()->spinBoxes()[1];
    EXPECT_EQ(min->minimum(), 100);
    EXPECT_EQ(min->maximum(), 1900);
    EXPECT_EQ(max->minimum(), 1100);
    EXPECT_EQ(max->maximum(), 7900);
    EXPECT_EQ(min->singleStep(), 100);
    ASSERT_EQ(cfg()->images().size(), 1u);
    // The gauge: the band of 1000 .. 2000 of 8000 in the optimal colour, the rest in the other.
    const QImage picture = cfg()->images()[0]->grab().toImage();
    const int y = picture.height() / 2;
    const QRgb optimal = core->settings.colours.general[OMR_Optimal];
    const QRgb over = core->settings.colours.general[OMR_Over];
    EXPECT_EQ(picture.pixel(int(picture.width() * 0.23), y), optimal);
    EXPECT_EQ(picture.pixel(int(picture.width() * 0.6), y), over);
    min->stepUp();
    EXPECT_EQ(core->settings.sts.OMR_Min[1], 1100);
    EXPECT_EQ(max->minimum(), 1200);
    max->setValue(1500);
    EXPECT_EQ(core->settings.sts.OMR_Max[1], 1500);
    EXPECT_EQ(min->maximum(), 1400);
    const QImage after = cfg()->images()[0]->grab().toImage();
    EXPECT_EQ(after.pixel(int(after.width() * 0.23), y), over); // the band now starts at 1100
    EXPECT_EQ(after.pixel(int(after.width() * 0.145), y), optimal);

    // Closing the editor: the list shows the new range; closing the list redraws the dashboard's
    // gauges with it.
    cfg()->closeForm();
    EXPECT_EQ(omr()->item(0)->detail(), QStringLiteral("Min: 1100; Max: 1500"));
    EXPECT_EQ(gauge->bitmap(), before);
    omr()->closeForm();
    settle();
    EXPECT_FALSE(omr()->isOpen());
    EXPECT_NE(gauge->bitmap(), before);
}

TEST_F(ConfigWindow, RangeBoxesShowWhatIsStored)
{
    // An engine-speed range in qndiag.ini past the boxes' limits (100 .. 7900 with steps of 100).
    QFile f(paths.settingsFile);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("[OMR]\nMin_1=0\nMax_1=8000\n");
    f.close();
    start();
    ASSERT_EQ(core->settings.sts.OMR_Min[1], 0);
    ASSERT_EQ(core->settings.sts.OMR_Max[1], 8000);
    menuRow(6);
    ASSERT_TRUE(omr()->isOpen());
    click(omr()->item(0));
    settle(300);
    ASSERT_EQ(cfg()->spinBoxes().size(), 2u);
    EXPECT_EQ(cfg()->spinBoxes()[0]->value(), 0);
    EXPECT_EQ(cfg()->spinBoxes()[1]->value(), 8000);
    cfg()->spinBoxes()[1]->stepDown();
    EXPECT_EQ(core->settings.sts.OMR_Max[1], 7900);
    EXPECT_EQ(cfg()->spinBoxes()[1]->value(), 7900);
    EXPECT_EQ(core->settings.sts.OMR_Min[1], 0); // untouched, still shown as stored
    EXPECT_EQ(cfg()->spinBoxes()[0]->value(), 0);
    cfg()->closeForm();

    // The vaporizer temperature's minimum brought up to its maximum: both boxes show 120.0.
    click(omr()->item(5));
    settle(300);
    ASSERT_TRUE(cfg()->isOpen());
    QDoubleSpinBox *min = cfg()->spinBoxes()[0];
    QDoubleSpinBox *max = cfg()->spinBoxes()[1];
    EXPECT_EQ(min->value(), 30.0);
    EXPECT_EQ(max->value(), 120.0);
    min->setFocus();
    min->setValue(120.0);
    settle();
    EXPECT_EQ(core->settings.sts.OMR_Min[6], 1200);
    EXPECT_EQ(core->settings.sts.OMR_Max[6], 1200);
    EXPECT_EQ(min->value(), 120.0);
    EXPECT_EQ(max->value(), 120.0);
    max->stepDown(); // the maximum may not pass below the minimum
    EXPECT_EQ(core->settings.sts.OMR_Max[6], 1200);
    EXPECT_EQ(max->value(), 120.0);
    cfg()->closeForm();
    EXPECT_EQ(omr()->item(5)->detail(), QStringLiteral("Min: 120.0; Max: 120.0"));
}

TEST_F(ConfigWindow, ScreenshotsOfEveryPageInTwoStyles)
{
    model.setConfigByte(sim::Cfg::CutOffFlags, 0x10); // a QN-M4 unit gives the diesel quantity
    start();
    connect();
    for (const char *style : {"Transparent", "Light"}) {
        const QString s = QLatin1String(style);
        core->settings.sts.Style = s;
        core->presentation.ApplyStyle();
        settle();
        configurationEntry(0);
        expectNothingCut(s + " log");
        shot(s + QStringLiteral("-log"));
        configurationEntry(1);
        settle(500);
        EXPECT_NE(cfg()->labels()[3]->text(), QStringLiteral("100.00")); // the unit's quantity
        expectNothingCut(s + " fuel");
        shot(s + QStringLiteral("-fuel-m4"));
        configurationEntry(2);
        expectNothingCut(s + " sender");
        shot(s + QStringLiteral("-sender"));
        cfg()->closeForm();
        menuRow(6);
        shot(s + QStringLiteral("-ranges"));
        click(omr()->item(5));
        settle(300);
        // The range page covers the list it was opened from: no strip of the list's texts beside it.
        EXPECT_LE(cfg()->x(), omr()->x()) << s.toStdString();
        expectNothingCut(s + " range");
        shot(s + QStringLiteral("-range"));
        cfg()->closeForm();
        omr()->closeForm();
    }
    // The software level sensor (installed by the calculator's set-up) and the ordinary
    // calculator page.
    model.setConfigByte(sim::Cfg::CutOffFlags, 0x00);
    core->link.script.keys().push(8);
    for (int i = 0; i < 100 && !core->config.CNP_Fuel_Calc; ++i)
        settle(100);
    ASSERT_TRUE(core->config.CNP_Fuel_Calc);
    for (const char *style : {"Transparent", "Light"}) {
        const QString s = QLatin1String(style);
        core->settings.sts.Style = s;
        core->presentation.ApplyStyle();
        configurationEntry(1);
        expectNothingCut(s + " fuel");
        shot(s + QStringLiteral("-fuel"));
        configurationEntry(2);
        settle(500);
        EXPECT_EQ(cfg()->labels()[3]->text(), QStringLiteral("Reference measurement"));
        expectNothingCut(s + " software level");
        shot(s + QStringLiteral("-software-level"));
    }
    // A command the ECU does not take: the note under the rows.
    sim::FaultPlan plan;
    plan.ignoreCommands = true;
    ecu.setFaults(plan);
    cfg()->buttons()[3]->click();
    for (int i = 0; i < 100 && core->configForm.commands().pending(); ++i)
        settle(100);
    core->messages.close();
    settle(300);
    ASSERT_TRUE(cfg()->note()->isVisible());
    expectNothingCut(QStringLiteral("note"));
    shot(QStringLiteral("Light-not-confirmed"));
}

} // namespace
