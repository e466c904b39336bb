// The configuration pages end to end against qndiag-sim on a pseudo-terminal, in the window: the
// software level page's own button installs its sensor, the calculator's status button starts the
// reference measurement and enables the calculator, the measurement runs through its states to
// working mode, the reference is set and cleared, the current total cleared; each time the page
// and the simulator agree. An ECU that ignores the command leaves the page on its state with the
// note that the change was not confirmed. Screenshots of the pages go into the build tree.

#include "SimProcess.h"
#include "WindowTestSupport.h"
#include "app/AppCore.h"
#include "app/ConfigFormsWidget.h"
#include "app/SecondaryFormsWidget.h"
#include "app/TForm_GEN.h"
#include "app/TForm_SEL.h"
#include "app/TForm_SET.h"
#include "config/TForm_CFG.h"
#include "link/Unit_Bluetooth.h"
#include "link/Unit_SerialAccess.h"
#include "ui/Folders.h"
#include "ui/StyleSheet.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

using namespace qn;
using qn::test::click;
using qn::test::mouse;

namespace {

bool waitFor(const std::function<bool()> &pred, int ms = 30000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}


constexpr double HoursPerEtalon = 0.01864135;

struct ConfigSim : ::testing::Test {
    test::SimProcess sim;
    QTemporaryDir dir;
    Paths paths;
    QtTimerHost timers;
    SerialPortAccess ports;
    PlatformBluetooth bluetooth;
    std::unique_ptr<AppCore> core;
    std::unique_ptr<TForm_GEN> window;

    void SetUp() override
    {
        ASSERT_FALSE(sim.path().isEmpty());
        paths = test::shippedPaths(dir);
        QFile f(paths.settingsFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SET]\nRun_App=1\nStyle=Dark\n[CON]\nType=0\nPort=" + sim.path().toUtf8() + "\nAuto=1\n");
        f.close();
        core = std::make_unique<AppCore>(AppCore::Deps{timers, paths, ports, bluetooth, QStringLiteral("en"), 1280, 800, {}});
        window = std::make_unique<TForm_GEN>(*core, timers);
        window->show();
        ASSERT_TRUE(waitFor([&] { return window->startupComplete(); }));
        ASSERT_TRUE(waitFor([&] { return core->link.connected && !core->config.ECU_Name.isEmpty(); }));
        // The connection's message goes after its countdown: the pages are seen without it.
        ASSERT_TRUE(waitFor([&] { return !core->messages.visible(); }));
    }
    void TearDown() override
    {
        if (window)
            window->close();
        window.reset();
        core.reset();
        qApp->setStyleSheet(QString());
    }
    SecondaryForms &forms() { return *window->forms(); }
    TForm_CFG *cfg() { return window->configForms()->configurationForm(); }
    QString t(const char *key) { return core->language.text(QLatin1String(key)); }
    // The settings menu's configuration row, then the entry of the list with tag i.
    void configurationEntry(int i)
    {
        if (cfg()->isOpen())
            cfg()->closeForm();
        window->Button_Settings->click();
        ASSERT_TRUE(waitFor([&] { return forms().settingsMenu()->isOpen(); }));
        click(forms().settingsMenu()->item(7));
        TForm_SEL *sel = forms().selection();
        ASSERT_TRUE(waitFor([&] { return sel->isOpen() && sel->listWidget(); }));
        QString wanted;
        for (const ListEntry &e : sel->model().list().entries)
            if (e.tag == i)
                wanted = e.text;
        const QList<QListWidgetItem *> found = sel->listWidget()->findItems(wanted, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        const QPoint at = sel->listWidget()->visualItemRect(found[0]).center();
        QWidget *viewport = sel->listWidget()->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        QApplication::sendEvent(viewport, &release);
        ASSERT_TRUE(waitFor([&] { return cfg()->isOpen() && !sel->isOpen(); }));
    }
    // The page and the simulator agree: the page's condition holds and the simulator's state line
    // says the same (asked at most every 200 ms).
    bool agree(const std::function<bool()> &page, const std::function<bool()> &simulator)
    {
        QElapsedTimer t;
        t.start();
        QElapsedTimer asked;
        bool simOk = false;
        while (t.elapsed() < 30000) {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            if (!asked.isValid() || asked.elapsed() >= 200) {
                simOk = simulator();
                asked.start();
            }
            if (simOk && page() && !core->configForm.commands().pending())
                return true;
        }
        return false;
    }
    QString stateText() { return cfg()->labels().at(3)->text(); }
    double reference() { return cfg()->spinBoxes().at(0)->value(); }
    void shot(const char *name)
    {
        QApplication::processEvents();
        window->grab().save(QStringLiteral(QN_BUILD_DIR "/e2e-config-%1.png").arg(QLatin1String(name)));
    }
};

TEST_F(ConfigSim, EveryPageAgainstTheSimulatedEcu)
{
    // A car with a sender: the third entry is the sender's page.
    configurationEntry(2);
    EXPECT_EQ(cfg()->Label_Header->text(), t("CFG_PHL_Sensor"));
    shot("sender");
    configurationEntry(0);
    shot("log");

    // The software level sensor installed from its own page. With the link up and a sender the
    // menu leads to the sender's page, so the page is opened directly, as the range list opens
    // its page: it says that the sensor is not installed and offers to set it.
    window->configForms()->openPage(CfgPage::SoftwareLevel);
    ASSERT_TRUE(waitFor([&] { return cfg()->isOpen(); }));
    EXPECT_EQ(cfg()->Label_Header->text(), t("CFG_SWL_Sensor"));
    ASSERT_TRUE(agree([&] { return stateText() == t("CFG_SWL_Off"); },
                      [&] { return sim.state("gls") == 3 && sim.state("swl") == 0; }));
    QPushButton *install = cfg()->buttons().at(3);
    EXPECT_EQ(TForm_CFG::buttonText(install), t("Set") + QStringLiteral(" ?"));
    shot("software-not-installed");
    install->click();
    ASSERT_TRUE(agree(
        [&] { return stateText() == t("CFG_SWL_WaitSet") && TForm_CFG::buttonText(install) == t("Switch_Mode"); },
        [&] { return sim.state("gls") == 5 && sim.state("swl") == 16; }));
    EXPECT_EQ(core->config.GLS_Type, 5);
    EXPECT_TRUE(cfg()->note()->isHidden());
    shot("software-installed");

    // The calculator's set-up: the reference measurement started, the enable bit written; the
    // page says so once the ECU reports it.
    configurationEntry(1);
    ASSERT_EQ(cfg()->buttons().size(), 1u);
    QPushButton *status = cfg()->buttons()[0];
    EXPECT_EQ(TForm_CFG::buttonText(status), t("CFG_FCC_Not_Active"));
    EXPECT_EQ(sim.state("switch3") & 0x40, 0);
    status->click();
    ASSERT_TRUE(agree([&] { return TForm_CFG::buttonText(status) == t("CFG_FCC_Active"); },
                      [&] { return sim.state("gls") == 5 && (sim.state("switch3") & 0x40) && sim.state("swl") == 32; }));
    shot("fuel");

    // The software level sensor's page: the measurement runs.
    configurationEntry(2);
    EXPECT_EQ(cfg()->Label_Header->text(), t("CFG_SWL_Sensor"));
    ASSERT_TRUE(agree([&] { return stateText() == t("CFG_SWL_Collect"); }, [&] { return sim.state("swl") == 32; }));
    shot("software-collect");
    QPushButton *mode = cfg()->buttons().at(3);
    mode->click(); // the measured total becomes the reference
    ASSERT_TRUE(agree([&] { return stateText() == t("CFG_SWL_WaitJob"); }, [&] { return sim.state("swl") == 64; }));
    const long long measured = sim.state("etalon");
    EXPECT_NEAR(reference(), measured * HoursPerEtalon, 0.005);
    mode->click(); // working mode
    ASSERT_TRUE(agree([&] { return stateText() == t("CFG_SWL_Working"); }, [&] { return sim.state("swl") == 128; }));
    shot("software-working");

    // The reference by hand: 37.3 hours is 2001 units in the ECU.
    QDoubleSpinBox *box = cfg()->spinBoxes().at(0);
    box->setValue(37.3);
    cfg()->buttons().at(2)->click();
    ASSERT_TRUE(agree([&] { return std::abs(reference() - 37.30) < 0.005; }, [&] { return sim.state("etalon") == 2001; }));
    EXPECT_EQ(core->config.SWL_Etalon, 2001);
    shot("software-set");
    cfg()->buttons().at(1)->click(); // clear the reference
    ASSERT_TRUE(agree([&] { return reference() == 0.0; }, [&] { return sim.state("etalon") == 0; }));
    cfg()->buttons().at(0)->click(); // clear the current total
    ASSERT_TRUE(agree([&] { return core->level.counter() < ConfigForm::ClearedCounter; },
                      [&] { return sim.state("counter") < long(ConfigForm::ClearedCounter); }));
    EXPECT_TRUE(cfg()->note()->isHidden());

    // An ECU that does not take the write: the page keeps the ECU's reference and says so.
    ASSERT_FALSE(sim.query("ignore on", "ok ignore").isEmpty());
    box->setValue(12.0);
    cfg()->buttons().at(2)->click();
    ASSERT_TRUE(agree([&] { return cfg()->note()->isVisible(); }, [&] { return sim.state("etalon") == 0; }));
    EXPECT_EQ(reference(), 0.0);
    EXPECT_EQ(core->config.SWL_Etalon, 0);
    EXPECT_EQ(cfg()->note()->text(), QStringLiteral("Not confirmed by the ECU: Set (Reference)"));
    core->messages.close();
    shot("not-confirmed");
}

} // namespace
