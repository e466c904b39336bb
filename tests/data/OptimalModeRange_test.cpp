// The optimal-mode ranges: the list of the fourteen with their details, and the editor's rules
// for storing a box's value.

#include "data/OptimalModeRange.h"
#include "records/LiveValues.h"
#include "ui/Language.h"
#include "ui/STS_Record.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qn {
namespace {

struct RangeTest : ::testing::Test {
    QTemporaryDir dir;
    STS_Record sts;
    LiveTable live;
    Language language{sts, dir.path(), QStringLiteral("en")};
    RangeTest()
    {
        sts.Run_App = true;
        const int32_t mins[15] = {0, 1000, 150, 150, 150, 700, 300, 100, 150, 0, 200, 100, 100, 1300, 100};
        const int32_t maxs[15] = {0, 2000, 250, 250, 250, 1500, 1200, 500, 350, 500, 350, 250, 150, 1500, 200};
        for (int p = 1; p <= RangeCount; ++p) {
            sts.OMR_Min[size_t(p)] = mins[p];
            sts.OMR_Max[size_t(p)] = maxs[p];
        }
    }
};

TEST_F(RangeTest, TheListShowsEveryParameterWithItsRange)
{
    OptimalModeList list(language, sts, live);
    EXPECT_EQ(list.header(), QStringLiteral("Optimal mode"));
    const std::vector<FormRow> rows = list.rows();
    ASSERT_EQ(rows.size(), size_t(RangeCount));
    for (int p = 1; p <= RangeCount; ++p) {
        EXPECT_EQ(rows[size_t(p - 1)].text, shortNameWithUnit(p, language, false)) << p;
        EXPECT_EQ(rows[size_t(p - 1)].accessory, Accessory::More);
    }
    EXPECT_EQ(rows[0].detail, QStringLiteral("Min: 1000; Max: 2000"));
    EXPECT_EQ(rows[1].detail, QStringLiteral("Min: 1.50; Max: 2.50"));
    EXPECT_EQ(rows[5].detail, QStringLiteral("Min: 30.0; Max: 120.0"));
    EXPECT_EQ(rows[7].detail, QStringLiteral("Min: 150; Max: 350"));
    EXPECT_EQ(rows[8].detail, QStringLiteral("Min: 0.0; Max: 50.0"));
    EXPECT_EQ(list.itemText(10), shortNameWithUnit(10, language, false));
    EXPECT_TRUE(list.itemText(15).isEmpty());
}

TEST_F(RangeTest, StoringTruncatesAndKeepsTheMinimumBelowTheMaximum)
{
    // The thermocouple in whole degrees: steps of 1, limits one degree apart.
    const RangeEditor e = rangeEditor(8, sts, live);
    EXPECT_TRUE(e.integer);
    EXPECT_EQ(e.min.step, 1);
    EXPECT_EQ(e.min.minimum, 1);
    EXPECT_EQ(e.min.maximum, 349);
    EXPECT_EQ(e.max.minimum, 151);
    EXPECT_EQ(e.max.maximum, 999);
    EXPECT_TRUE(storeRange(8, 0, 349, sts, live));
    EXPECT_EQ(sts.OMR_Min[8], 349);
    EXPECT_FALSE(storeRange(8, 1, 349, sts, live)); // the maximum may not come down to the minimum
    EXPECT_EQ(sts.OMR_Max[8], 350);

    EXPECT_TRUE(storeRange(13, 1, 14.99, sts, live)); // battery, two decimals
    EXPECT_EQ(sts.OMR_Max[13], int32_t(14.99 * 100));
    EXPECT_TRUE(storeRange(6, 0, 120.0, sts, live)); // the minimum may reach the maximum
    EXPECT_EQ(sts.OMR_Min[6], 1200);
    EXPECT_EQ(rangeEditor(6, sts, live).max.minimum, 120.0); // and the maximum's box still holds it
    EXPECT_TRUE(storeRange(6, 1, 120.0, sts, live));
    EXPECT_FALSE(storeRange(6, 1, 119.9, sts, live));

    for (const auto &[p, box, value] : {std::tuple{0, 0, 1.0}, {15, 0, 1.0}, {1, 2, 1000.0}, {1, 0, 50.0}})
        EXPECT_FALSE(storeRange(p, box, value, sts, live)) << p << " " << box << " " << value;
}

} // namespace
} // namespace qn
