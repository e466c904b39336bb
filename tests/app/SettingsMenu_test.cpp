/*
 * Tests the settings menu model: its header, ten rows summarising the current settings, and a
 * click result naming what each row opens. The fixture shares one settings record between the
 * language and the menu. It also drives a fake Bluetooth adapter whose pairing list and radio flag
 * the connection summary reads each time it is asked.
 */
#include "app/SettingsMenu.h"

#include "FakeBluetooth.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qn {
namespace {

class MenuTest : public ::testing::Test {
protected:
    MenuTest() { sts.Run_App = true; }
    VirtualClock clock;
    test::FakeBluetooth bluetooth{clock};
    STS_Record sts;
    QTemporaryDir dir;
    Language language{sts, dir.path(), "en"};
    // The last argument is the text shown as the About row's summary.
    SettingsMenu menu{SettingsMenu::Deps{language, sts, bluetooth, "qndiag v 2.11 2021.06.10"}};
};

TEST_F(MenuTest, ConnectionSummary)
{
    bluetooth.paired = {{"QN ECU", "00:11:22:33:44:55"}};
    // The cases cover a serial link, Bluetooth with a known, an unknown and an empty stored
    // address, and a missing radio with either link.
    const struct {
        const char *name;
        bool bluetoothLink;
        const char *address;
        bool radio;
        const char *detail;
    } cases[] = {
        {"serial", false, "", true, "COM port COM3"},
        {"paired device", true, "00:11:22:33:44:55", true, "Bluetooth  QN ECU 00:11:22:33:44:55"},
        {"not paired", true, "00:11:22:33:44:99", true, "Bluetooth No paired"},
        {"no device", true, "", true, "Bluetooth No paired"},
        {"no radio", true, "00:11:22:33:44:55", false, "Bluetooth: not available (no adapter)"},
        {"serial without radio", false, "", false, "COM port COM3"},
    };
    // A serial link shows its port even with no radio. A Bluetooth link with no radio shows the
    // unavailable text before any device is looked at.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sts.CON_Type = c.bluetoothLink;
        sts.CON_Port = "COM3";
        sts.CON_Name = "QN ECU";
        sts.CON_Addr = QLatin1String(c.address);
        bluetooth.radio = c.radio;
        // The summary is rebuilt from the current settings on each call, and row 0 shows the same
        // text.
        EXPECT_EQ(menu.connectionDetail(), QLatin1String(c.detail));
        EXPECT_EQ(menu.rows()[0].detail, QLatin1String(c.detail));
    }
}

TEST_F(MenuTest, TenRowsWithTheirSummaries)
{
    sts.Language = "English";
    sts.Style = "Dark";
    sts.FNT_Family = "DejaVu Sans";
    sts.FNT_Size = 24;
    sts.FNT_Style = FontBold | FontItalic;
    sts.FNT_Color = 0xFFFFFF00;
    EXPECT_EQ(menu.header(), "Settings");
    const std::vector<FormRow> rows = menu.rows();
    // RowCount is ten, matching the table below.
    ASSERT_EQ(rows.size(), size_t(SettingsMenu::RowCount));
    const std::pair<const char *, const char *> want[] = {
        {"Connection type", nullptr},
        {"Language", "English"},
        {"Style", "Dark"},
        {"Font", "DejaVu Sans Large Bold Italic Yellow"},
        {"General data", "Form, Page"},
        {"Arrangement", "Full screen, Default, Save, Load"},
        {"Optimal mode", "Min, Max"},
        {"Configuration", "Device"},
        {"Oscilloscope", "Addition, Show, Color"},
        {"About", "qndiag v 2.11 2021.06.10"},
    };
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rows[r].text, QLatin1String(want[r].first));
        // Row 0's summary is not checked here because it depends on the link, which the connection
        // test covers.
        if (want[r].second) {
            EXPECT_EQ(rows[r].detail, QLatin1String(want[r].second));
        }
        EXPECT_EQ(rows[r].accessory, Accessory::More);
    }
}

TEST_F(MenuTest, RowsWhoseFormsAreMissingAreDisabledAndOpenNothing)
{
    using O = SettingsMenu::Opens;
    const std::vector<FormRow> rows = menu.rows();
    const struct {
        int row;
        O opens;
        bool keepOpen;
    } cases[] = {
        {0, O::ConnectionForm, false}, {1, O::LanguageList, true}, {2, O::StyleList, true},
        {3, O::FontForm, false},       {4, O::GeneralData, true},  {5, O::Nothing, false},
        {6, O::Nothing, false},        {7, O::Nothing, false},     {8, O::Nothing, false},
        {9, O::About, false},          {10, O::Nothing, false},    {-1, O::Nothing, false},
    };
    // Rows that open a list or the general data form keep the menu open beneath it. Rows 5 to 8
    // are not available, so they open nothing and are disabled. Rows 10 and -1 fall outside the
    // menu.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        const SettingsMenu::Click click = menu.click(c.row);
        EXPECT_EQ(click.opens, c.opens);
        EXPECT_EQ(click.keepMenuOpen, c.keepOpen);
        if (c.row >= 0 && c.row < SettingsMenu::RowCount) {
            EXPECT_EQ(rows[size_t(c.row)].enabled, c.opens != O::Nothing);
        }
    }
    // Wired later, a row opens its form.
    menu.setRowAvailable(SettingsMenu::RowConfiguration, true);
    // Once a row is made available, its click opens its target and the row is enabled.
    EXPECT_EQ(menu.click(SettingsMenu::RowConfiguration).opens, O::ConfigurationList);
    EXPECT_TRUE(menu.rows()[SettingsMenu::RowConfiguration].enabled);
}

TEST_F(MenuTest, TextsComeFromTheLanguage)
{
    QFile f(dir.filePath("Deutsch.lng"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only some keys are given; the rest fall back to English, as the untranslated parts of the
    // summaries show.
    f.write("[LNG]\nSettings=Einstellungen\nLanguage=Sprache\nComPort=COM-Port\nForm=Anzeige\nPage=Seite\n"
            "BT_No_Adapter_Short=nicht verfügbar (kein Adapter)\nFNT_Regular=Normal\nMedium=Mittel\n");
    f.close();
    // Setting only the language name is enough for the next header() and rows() calls to use the
    // German file.
    sts.Language = "Deutsch";
    sts.CON_Type = false;
    sts.CON_Port = "/dev/ttyUSB0";
    EXPECT_EQ(menu.header(), "Einstellungen");
    const std::vector<FormRow> rows = menu.rows();
    EXPECT_EQ(rows[0].detail, "COM-Port /dev/ttyUSB0");
    EXPECT_EQ(rows[1].text, "Sprache");
    EXPECT_EQ(rows[1].detail, "Deutsch");
    EXPECT_EQ(rows[4].detail, "Anzeige, Seite");
    // The font's summary and the Bluetooth row without a radio speak the language too.
    sts.FNT_Family = "DejaVu Sans";
    sts.FNT_Size = 20;
    sts.FNT_Style = 0;
    sts.FNT_Color = 0xFFFFFFFF;
    // Size 20 reads as Medium and style 0 as the regular name, both translated; the colour name
    // has no entry in the file and stays English.
    EXPECT_EQ(menu.rows()[3].detail, "DejaVu Sans Mittel Normal White");
    sts.CON_Type = true;
    bluetooth.radio = false;
    EXPECT_EQ(menu.connectionDetail(), QStringLiteral("Bluetooth: nicht verfügbar (kein Adapter)"));
}

} // namespace
} // namespace qn
