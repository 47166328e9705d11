/*
 * Checks the legend of a distribution view: the title's position, the rows for fields and for
 * classes, and the sample sizes. The fixture swaps a global port for one that reads a set the
 * tests fill, so the field rows can be tried without a real column selection. The other functions
 * get all their input as arguments, and each table of cases pairs such input with the expected
 * rows or values.
 */
#include <cfloat>
#include <set>

#include <gtest/gtest.h>

#include "views/distribution_key.h"
#include "widgets/ports.h"

namespace {

std::set<int32_t>& SelectedColumns()
{
    // The port is a plain function pointer, so its lambda can capture nothing and reaches the set
    // through this static. It outlives each test, hence the clearing in SetUp.
    static std::set<int32_t> columns;
    return columns;
}

class DistributionKey : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = g_ports.groupColumnSelected;
        SelectedColumns().clear();
        g_ports.groupColumnSelected = [](int32_t k) { return SelectedColumns().count(k) ? 1 : 0; };
    }
    void TearDown() override { g_ports.groupColumnSelected = saved_; }

private:
    int32_t (*saved_)(int32_t) = nullptr;
};

TEST_F(DistributionKey, TitleIsCentred)
{
    EXPECT_EQ(DistributionTitleX(800, 200), 300);
    EXPECT_EQ(DistributionTitleX(801, 101), 350);
}

TEST_F(DistributionKey, FieldRowsShowSelectedColumnsInTheirOwnColours)
{
    // Column k stands for field k + 1: column 0 shows "B", and "A" never gets a row. The colour is
    // 10 + 100 * k, so column 2 gives "D" with 210.
    const std::vector<std::string> fields = {"A", "B", "C", "D"};
    const struct {
        std::set<int32_t> selected;
        std::vector<std::string> labels;
        std::vector<int32_t> colours;
    } cases[] = {
        {{0}, {"B"}, {10}},
        {{1, 2}, {"C", "D"}, {110, 210}},  // colours of unshown fields are skipped
        {{}, {}, {}},
        {{3, 7}, {}, {}},  // columns past the fields show nothing
    };
    for (const auto& c : cases) {
        SelectedColumns() = c.selected;
        std::vector<DistributionRow> rows = DistributionFieldRows(fields, 10, 100);
        ASSERT_EQ(rows.size(), c.labels.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].label, c.labels[i]);
            EXPECT_EQ(rows[i].colour, c.colours[i]);
        }
    }
    // Colours wrap by 250: 240 + 20 = 260 gives 10, and 240 + 600 = 840 gives 90.
    EXPECT_EQ(DistributionNextColour(240, 20), 10);
    EXPECT_EQ(DistributionNextColour(240, 600), 90);
}

TEST_F(DistributionKey, ClassRowsOnlyForOccupiedClasses)
{
    const int32_t second[] = {0, 3, 0, 0};
    const int32_t firstTwo[] = {1, 2};
    const struct {
        const char* labels;
        const int32_t* counts;
        int32_t countLength, field;
        std::vector<std::string> rows;
    } cases[] = {
        {"low\tmid\thigh\ttop", second, 4, 1, {"mid"}},
        {"low\t \thigh\ttop", second, 4, 1, {"[10.00-20.00]"}},
        {"low", firstTwo, 2, 1, {"low", "[10.00-20.00]"}},  // fewer labels than classes
        {"a\tb\tc\td", firstTwo, 2, 0, {}},                  // no field: no legend
        {"a\tb\tc\td", nullptr, 0, 1, {}},                   // no counts: every class empty
    };
    for (const auto& c : cases) {
        std::vector<DistributionRow> rows =
            DistributionClassRows("0-10-20-30-40", c.labels, c.counts, c.countLength, c.field, 2, 5, 7);
        ASSERT_EQ(rows.size(), c.rows.size()) << c.labels;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].label, c.rows[i]);
            // The colour advances per row shown, not per class: "mid" is the second class yet
            // takes the first colour, 5.
            EXPECT_EQ(rows[i].colour, 5 + 7 * static_cast<int32_t>(i));
        }
    }
}

TEST_F(DistributionKey, SizeLegendValues)
{
    const struct {
        double m;
        int32_t shown;
        const char *v1, *v2, *v3;
        int32_t square, circle;
    } cases[] = {
        {37.0, 1, "42.00", "18.50", "9.25", 56, 22},  // 50 * 42 / 37, 20 * 42 / 37
        {1.0, 1, "1.05", "0.50", "0.25", 52, 21},
        {100.0, 1, "105.00", "50.00", "25.00", 52, 21},
        {0.0, 0, "", "", "", 0, 0},
        {-DBL_MAX, 0, "", "", "", 0, 0},
    };
    for (const auto& c : cases) {
        // The lower values are a half and a quarter of m; the sizes grow by v1 / m and drop the
        // fraction, so 56.76 becomes 56.
        DistributionSizes s = DistributionSizesOf(c.m, 50, 20, 2);
        EXPECT_EQ(s.shown, c.shown) << c.m;
        EXPECT_EQ(s.v1, c.v1) << c.m;
        EXPECT_EQ(s.v2, c.v2) << c.m;
        EXPECT_EQ(s.v3, c.v3) << c.m;
        EXPECT_EQ(s.square, c.square) << c.m;
        EXPECT_EQ(s.circle, c.circle) << c.m;
    }
}

}  // namespace
