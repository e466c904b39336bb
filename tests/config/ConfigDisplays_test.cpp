// The configuration record's persisted form and what follows every configuration answer: the gas
// level's maximum, the calculator's status and the units in the dashboard's names.

#include "config/ConfigDisplays.h"
#include "dashboard/DefaultLayout.h"
#include "dashboard/LayoutFile.h"
#include "platform/IniFile.h"
#include "records/Config_Record.h"
#include "records/DashboardModel.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qn {
namespace {

// writeConfigSection writes the CFG section in a fixed key order. GLS_Invert and the last three
// keys are derived from other fields. Fields outside the section, such as CAR_Numder, ECU_Gas and
// PS_PressVap_Fac, are not written.
TEST(ConfigSection, WrittenInItsKeyOrderWithTheDerivedFlags)
{
    Config_Record c;
    c.CAR_Numder = QStringLiteral("AB123"); // not in the section
    c.ECU_Gas = 99;
    c.PS_PressVap_Fac = 105;
    c.Pressure_1_Bar = 1500;
    c.Switch_byte_1 = 1;
    c.Switch_byte_2 = 2;
    c.Switch_byte_3 = 0x40;
    c.Switch_byte_4 = 4;
    c.RPM_Source = 30000000;
    c.RPM_Div = 2;
    c.GI_Div = 1;
    c.GLS_Type = 3;
    c.GLS_Options = 3;
    c.SWL_Etalon = 2001;
    // GLS_Position is used from index 1 to 5 and written as GLS_Pos_1 to GLS_Pos_5. For example,
    // 80 + 120 * 1 = 200 and 80 + 120 * 5 = 680.
    for (int i = 1; i <= 5; ++i)
        c.GLS_Position[size_t(i)] = uint16_t(80 + 120 * i);
    // Written as decimal 179. With this value, CNP_Diesel_M4_On, CNP_Km_Hour_On and
    // Gas_Speed_Factor each read 1.
    c.Cut_Off_Flags = 0xB3;
    c.Gas_TPS_Factor = 3;
    c.CNP_Diesel_M4_In = 1;
    IniFile ini;
    writeConfigSection(ini, c);
    EXPECT_EQ(ini.serialize(), QByteArray("[CFG]\n"
                                          "Pressure_1_Bar=1500\n"
                                          "Switch_byte_1=1\nSwitch_byte_2=2\nSwitch_byte_3=64\nSwitch_byte_4=4\n"
                                          "RPM_Source=30000000\nRPM_Div=2\nGI_Div=1\n"
                                          "GLS_Type=3\nGLS_Options=3\nGLS_Invert=1\nCNP_Fuel_Calc=0\n"
                                          "SWL_Etalon=2001\n"
                                          "GLS_Pos_1=200\nGLS_Pos_2=320\nGLS_Pos_3=440\nGLS_Pos_4=560\nGLS_Pos_5=680\n"
                                          "Cut_Off_Flags=179\nGas_TPS_Factor=3\nCNP_Diesel_M4_In=1\n"
                                          "CNP_Diesel_M4_On=1\nCNP_Km_Hour_On=1\nGas_Speed_Factor=1\n"));

    // Written again over an older section: the same keys, new values, nothing doubled.
    c.GLS_Options = 2;
    c.Cut_Off_Flags = 0x00;
    // GLS_Options of 2 turns GLS_Invert to 0, while CNP_Fuel_Calc is written straight from its
    // field as 1.
    c.CNP_Fuel_Calc = true;
    writeConfigSection(ini, c);
    // 24 is exactly the key count of the first write, so a doubled key would raise it.
    EXPECT_EQ(ini.keys(QStringLiteral("CFG")).size(), 24);
    EXPECT_EQ(ini.readString("CFG", "GLS_Invert", ""), "0");
    EXPECT_EQ(ini.readString("CFG", "CNP_Fuel_Calc", ""), "1");
    for (const char *key : {"CNP_Diesel_M4_On", "CNP_Km_Hour_On", "Gas_Speed_Factor"})
        EXPECT_EQ(ini.readString("CFG", key, ""), "0") << key;
}

// Members are built in declaration order, so dir exists before language uses its path. displays is
// built last, over every record it refreshes.
struct ConfigDisplaysTest : ::testing::Test {
    QTemporaryDir dir;
    Config_Record config;
    STS_Record sts;
    LiveTable live;
    DashboardModel board;
    Language language{sts, dir.path(), QStringLiteral("en")};
    ConfigDisplays displays{config, sts, live, board, language, {}};

    ConfigDisplaysTest()
    {
        sts.Run_App = true;
        // The default layout fills the board, so it has objects whose content lists carry name
        // labels.
        readLayout(board, defaultLayoutIni());
    }
    // The labels of the names of the objects of a kind.
    std::vector<QString> labelsOf(const std::vector<NameLabel> &labels, int kind) const
    {
        std::vector<QString> out;
        for (const auto &obj : board.objects) {
            if (!obj || obj->kind != kind)
                continue;
            for (const ContentEntry &e : parseContentList(obj->content))
                for (const NameLabel &l : labels)
                    if (controlClassOf(e.kind) == ControlClass::Text && l.text == e.index)
                        out.push_back(l.label);
        }
        return out;
    }
};

TEST_F(ConfigDisplaysTest, AfterEveryConfigurationAnswer)
{
    const ReadyStrings &r = language.ready();
    int pages = 0;
    // Counts the calls to onPage; one refresh must make exactly one.
    displays.onPage = [&] { ++pages; };
    config.GLS_Type = 3;
    sts.GLS_Dim = true;
    // Type 3 with GLS_Dim set: the level's maximum becomes 200 and its name ends in the bar unit.
    std::vector<NameLabel> labels = displays.RefreshAfterConfiguration(0, true);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(live[LV_GasLevel].maximum, 200);
    const std::vector<QString> level = labelsOf(labels, LV_GasLevel);
    ASSERT_FALSE(level.empty());
    for (const QString &l : level)
        EXPECT_EQ(l, longName(LV_GasLevel, language) + QStringLiteral(", ") + r.DIM_Bar);
    const std::vector<QString> gas = labelsOf(labels, LV_GasConsumption);
    ASSERT_FALSE(gas.empty());
    for (const QString &l : gas)
        EXPECT_TRUE(l.endsWith(QStringLiteral(", ") + r.DIM_L_m3_H)) << l.toStdString();

    // The software level sensor shows percent; consumption per 100 km; the calculator set up.
    config.GLS_Type = 5;
    config.Cut_Off_Flags = 0x20;
    config.Switch_byte_3 = 0x40;
    // Type 5 with the state argument 0x80: the maximum drops to 100, the level shows "%" and the
    // refresh itself sets CNP_Fuel_Calc.
    labels = displays.RefreshAfterConfiguration(0x80, true);
    EXPECT_EQ(live[LV_GasLevel].maximum, 100);
    EXPECT_TRUE(config.CNP_Fuel_Calc);
    for (const QString &l : labelsOf(labels, LV_GasLevel))
        EXPECT_TRUE(l.endsWith(QStringLiteral(", %"))) << l.toStdString();
    for (const QString &l : labelsOf(labels, LV_GasConsumption))
        EXPECT_TRUE(l.endsWith(QStringLiteral(", ") + r.DIM_L_m3_100km)) << l.toStdString();
    // Only the names of those objects change.
    EXPECT_EQ(labels.size(), labelsOf(labels, LV_GasLevel).size() + labelsOf(labels, LV_GasConsumption).size() +
                                 labelsOf(labels, LV_DieselOnDiesel).size() + labelsOf(labels, LV_DieselOnGas).size());
}

} // namespace
} // namespace qn
