/*
 * Checks the status strip widget over a 600 x 400 panel. It is hidden until the strip model
 * reports a status. It then spans the panel's bottom, 40 high, with text in the Msg_Action colour
 * at the size boxFit gives. It follows the panel's resizes and hides again on status 0. With
 * identity text it stands 80 high and keeps the device texts' markup as plain characters.
 */
#include "data/StatusStripWidget.h"
#include "ui/FittedTextWidget.h"

#include "platform/TTimer.h"
#include "records/Config_Record.h"
#include "ui/Language.h"
#include "ui/QtTextMeasure.h"
#include "ui/STS_Record.h"
#include "ui/TextFit.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace qn {
namespace {

class StatusStripWidgetTest : public ::testing::Test {
protected:
    StatusStripWidgetTest()
    {
        sts.Run_App = true;
        sts.FNT_Size = 12;
        sts.FNT_Family = QStringLiteral("Sans");
        colours.general[Msg_Action] = 0xFF2040C0;
        panel.resize(600, 400);
        panel.show();
    }

    QTemporaryDir dir;
    STS_Record sts;
    ColourTables colours;
    Config_Record config;
    Language language{sts, dir.path(), QStringLiteral("en")};
    VirtualClock clock;
    bool connected = true;
    // The connected lambda reads the fixture's flag, so a test can flip `connected` after the
    // strip is built.
    StatusStrip strip{{clock, language, sts, colours, config, [this] { return connected; },
                       [] { return true; }}};
    QWidget panel; // the dashboard's content panel
};

TEST_F(StatusStripWidgetTest, ShowsTheStripAlongTheBottomWhileSomethingIsUp)
{
    StatusStripWidget w(strip, sts, &panel);
    EXPECT_TRUE(w.isHidden());

    strip.processStatus(0x10);
    ASSERT_FALSE(w.isHidden());
    EXPECT_EQ(w.geometry(), QRect(0, 400 - 40, 600, 40));
    EXPECT_EQ(w.label()->text(), language.text(QStringLiteral("IND_Preheating")));
    EXPECT_EQ(w.label()->colour().rgba(), 0xFF2040C0u);
    const QtTextMeasure m(sts.FNT_Family, sts.FNT_Style);
    // fittedSize is what boxFit picks for this text in a 600 x 40 box, starting from FNT_Size 12.
    // The label's point size must match it.
    EXPECT_EQ(w.fittedSize(), boxFit(w.label()->text(), 600, 40, 12, m));
    EXPECT_EQ(w.label()->font().pointSize(), w.fittedSize());

    panel.resize(800, 300); // follows the panel's bottom edge
    EXPECT_EQ(w.geometry(), QRect(0, 300 - 40, 800, 40));

    strip.processStatus(0x00);
    EXPECT_TRUE(w.isHidden());
}

TEST_F(StatusStripWidgetTest, DeviceTextsArePlainAndTheCarNumberDoublesTheHeight)
{
    StatusStripWidget w(strip, sts, &panel);
    connected = false;
    config.ECU_Name = QStringLiteral("<b>QN</b>");
    config.CAR_Numder = QStringLiteral("<i>7</i>");
    strip.showIdentity();
    // The markup in ECU_Name stays as literal characters at the start of the text.
    EXPECT_TRUE(w.label()->text().startsWith(QStringLiteral("<b>QN</b> [")));
    EXPECT_EQ(w.height(), 80);
    EXPECT_EQ(w.y(), 400 - 80);
}

} // namespace
} // namespace qn
