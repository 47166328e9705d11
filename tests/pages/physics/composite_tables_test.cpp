/*
 * Checks the calculations and cell rules behind the catalogue grids without opening a window. The
 * CompositeSection fixture builds a composite layer by layer and compares its temperature profile
 * with figures worked out by hand. The remaining tests run tables of inputs through the text,
 * width, hatch and cell decision functions. A cell decision names either a tool to run, with its
 * arguments, or the message that refuses the edit, so the rules can be tested without changing a
 * catalogue.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "base/list.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/material.h"
#include "model/settings.h"
#include "pages/physics/composite_tables.h"
#include "widgets/hatch_patterns.h"

namespace {

// A composite of its own, outside the document, over a document whose first material
// (the air layer) none of its layers uses.
class CompositeSection : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = g_document;
        g_document = nullptr;
        DocumentCreate(0);
        // Rse enters each expected temperature, so the wind is set here and not left as an earlier
        // test had it.
        g_windVelocity = 0;  // Rse 0.08
        composite_ = CompositeCreate();
    }
    void TearDown() override
    {
        // The composite goes before the materials its layers point to, and the test's document
        // goes before the saved pointer returns.
        CompositeDestroy(&composite_);
        for (MaterialRecord*& m : materials_) MaterialDestroy(&m);
        DocumentDestroy();
        g_document = saved_;
    }
    // Layers are given outside first, as composites store them.
    void AddLayer(double thickness, double conductivity)
    {
        // Each layer gets a material of its own, so one conductivity can be chosen per layer.
        MaterialRecord* m = MaterialCreate();
        m->conductivity = conductivity;
        materials_.push_back(m);
        LayerRecord* layer = LayerCreate();
        layer->composite = composite_;
        layer->material = m;
        layer->thickness = thickness;
        // A layer is linked from both sides, in its material's list of uses and in its composite;
        // the order of calls becomes the order from outside to inside.
        ListAppend(m->layers, layer);
        ListAppend(composite_->layers, layer);
    }

    CompositeRecord* composite_ = nullptr;

private:
    DocumentState* saved_ = nullptr;
    std::vector<MaterialRecord*> materials_;
};

}  // namespace

TEST_F(CompositeSection, AsymmetricWallAgainstAHandCalculation)
{
    // Outside: 0.1 m at λ 1 (R 0.1), insulation 0.05 m at λ 0.04 (R 1.25), inside
    // 0.02 m at λ 0.5 (R 0.04). With Rsi 0.13 and Rse 0.08, R = 1.6, U = 0.625 and for
    // 20 °C inside, 0 °C outside q = 12.5 W/m²: inside surface 18.375, then 17.875
    // behind the inner layer, 2.25 behind the insulation and 1.0 = Rse × q outside.
    AddLayer(0.1, 1.0);
    AddLayer(0.05, 0.04);
    AddLayer(0.02, 0.5);
    // Three layers have four boundary temperatures. Direction changes only Rsi: 0.13, 0.10 and
    // 0.17 for 0, 1 and 2, which with 1.39 for the layers and 0.08 for Rse gives totals of 1.6,
    // 1.57 and 1.64. A boundary lies at 20 less the resistance passed from the inside times 20 /
    // R: for direction 2 behind the inner layer, 0.17 + 0.04 = 0.21 gives about 17.44.
    struct Case {
        int direction;
        std::vector<int32_t> order;
        std::vector<double> temperatures;
    } cases[] = {
        {0, {2, 1, 0}, {18.375, 17.875, 2.25, 1.0}},
        {2, {2, 1, 0}, {20 - 0.17 * 20 / 1.64, 20 - 0.21 * 20 / 1.64, 20 - 1.46 * 20 / 1.64, 0.08 * 20 / 1.64}},
        // Upward flow is drawn outside first: from the outside surface up to the inside one.
        {1, {0, 1, 2}, {0.08 * 20 / 1.57, 0.18 * 20 / 1.57, 1.43 * 20 / 1.57, 20 - 0.10 * 20 / 1.57}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        const SectionProfile p = CompositeSectionProfile(composite_, c.direction, 20.0, 0.0);
        EXPECT_EQ(p.layerOrder, c.order);
        // A wrong count stops the test here, before the loop indexes past the shorter vector.
        ASSERT_EQ(p.temperatures.size(), c.temperatures.size());
        for (size_t i = 0; i < c.temperatures.size(); i++) EXPECT_NEAR(p.temperatures[i], c.temperatures[i], 1e-9) << i;
    }
    const SectionProfile wall = CompositeSectionProfile(composite_, 0, 20.0, 0.0);
    EXPECT_NEAR(wall.u, 0.625, 1e-12);
    EXPECT_NEAR(wall.q, 12.5, 1e-12);
    // Swapped design temperatures: the flow stays positive and the profile mirrors.
    const SectionProfile swapped = CompositeSectionProfile(composite_, 0, 0.0, 20.0);
    EXPECT_NEAR(swapped.q, 12.5, 1e-12);
    EXPECT_NEAR(swapped.temperatures.front(), 20.0 - 18.375, 1e-9);
}

TEST_F(CompositeSection, NoProfileWithoutATemperatureDifference)
{
    AddLayer(0.1, 1.0);
    // Equal temperatures give no flow and no boundary temperatures, yet the layer order is still
    // filled in.
    const SectionProfile p = CompositeSectionProfile(composite_, 0, 18.5, 18.5);
    EXPECT_TRUE(p.temperatures.empty());
    EXPECT_EQ(p.q, 0.0);
    EXPECT_EQ(p.layerOrder.size(), 1u);
}

TEST(CompositeTables, TimeLagsRoundToWholeMinutesFirst)
{
    // Rounding the total first keeps the minutes below 60: 2.9935 h is 179.61 minutes, rounded to
    // 180 and then split into 3:00, where splitting first would give 2 h and 60 minutes. Half a
    // minute, 1/120 h, rounds up.
    struct Case {
        double hours;
        const char* text;
    } cases[] = {{2.5, "2:30"}, {2.9935, "3:00"}, {0.0, "0:00"}, {14.999, "15:00"}, {1.0 / 120.0, "0:01"}};
    for (const Case& c : cases) EXPECT_EQ(TimeLagText(c.hours), c.text) << c.hours;
    EXPECT_EQ(DecrementText(0.4567, 2), "45.67");
    EXPECT_EQ(NumberText(3.14159, 3), "3.142");
}

TEST(CompositeTables, ColumnWidths)
{
    // In the composites and layers cases the first column takes what the others leave, less one
    // pixel, but at least 60: 700 - 7 × 70 - 40 - 1 = 169, while 590 leaves only 59 and gets 60.
    struct Case {
        CatalogueGrid grid;
        int32_t width;
        std::vector<int32_t> widths;
    } cases[] = {
        {GRID_COMPOSITES, 700, {169, 70, 70, 70, 70, 70, 70, 70, 40}},
        {GRID_COMPOSITES, 590, {60, 70, 70, 70, 70, 70, 70, 70, 40}},
        {GRID_LAYERS, 411, {60, 70, 70, 70, 70, 70}},
        {GRID_MATERIALS, 800, {129, 70, 70, 70, 70, 70, 70, 70, 70, 70, 40, 40, 40, 40, 40}},
    };
    for (const Case& c : cases) EXPECT_EQ(CatalogueColumnWidths(c.grid, c.width), c.widths) << c.width;
}

TEST(CompositeTables, HatchPatterns)
{
    // Pattern numbers run from 0 to 33, so 33 and 34 below stand on either side of the upper end.
    EXPECT_EQ(HatchPattern(0)[5], 0x0000);
    EXPECT_EQ(HatchPattern(1)[3], 0xFFFF);
    EXPECT_EQ(HatchPattern(7.9)[0], 0x0101);  // the integer part chooses
    EXPECT_EQ(HatchPattern(33)[15], 0x2222);
    EXPECT_EQ(HatchPattern(17)[9], 0xA480);
    EXPECT_EQ(HatchPattern(34), HatchPattern(0));  // outside the table: blank
    EXPECT_EQ(HatchPattern(-1), HatchPattern(0));
}

TEST(CompositeTables, CellDecisions)
{
    // Rows count from 1, so "-" is row 1, "Wall" row 2, and row 3 adds a composite.
    const std::vector<std::string> composites = {"-", "Wall"};
    // Either tool or refuse is set, never both. A changed name is compared with the whole list,
    // its own entry included, and a duplicate gives 1008 on an existing row but 1005 on the new
    // one. Clearing row 2 deletes it, with y = row - 1 = 1, unless it has users; a blank on the
    // new row still adds.
    struct Case {
        int32_t row;
        const char* text;
        bool users;
        int32_t tool, y, refuse;
    } composite[] = {
        {1, "Roof", false, 127, 0, 0}, {1, "Wall", false, 0, 0, 1008}, {1, "-", false, 0, 0, 1008},
        {2, "", true, 0, 0, 1014},     {2, "", false, 128, 1, 0},     {3, "Slab", false, 126, 0, 0},
        {3, "Wall", false, 0, 0, 1005}, {3, "", false, 126, 0, 0},
    };
    for (const Case& c : composite) {
        const CellDecision d = CompositeCellDecision(composites, c.row, c.text, c.users);
        EXPECT_EQ(d.tool, c.tool) << c.row << c.text;
        EXPECT_EQ(d.y, c.y) << c.row << c.text;
        EXPECT_EQ(d.refuse, c.refuse) << c.row << c.text;
    }

    // The count passed below is 2, so row 3 is the new layer. Column 0 picks a material and column
    // 1 sets the thickness; an empty thickness removes layer 2 but is refused for layer 1.
    struct LayerCase {
        int32_t row, column;
        const char* text;
        int32_t tool, y, refuse;
    } layers[] = {{1, 0, "Brick", 131, 0, 0}, {3, 0, "Brick", 130, 0, 0}, {2, 1, "0.2", 132, 1, 0},
                  {1, 1, "", 0, 0, 1029},     {2, 1, "", 133, 1, 0}};
    for (const LayerCase& c : layers) {
        const CellDecision d = LayerCellDecision(2, c.row, c.column, c.text);
        EXPECT_EQ(d.tool, c.tool) << c.row << "," << c.column;
        EXPECT_EQ(d.y, c.y) << c.row << "," << c.column;
        EXPECT_EQ(d.refuse, c.refuse) << c.row << "," << c.column;
    }

    const std::vector<std::string> materials = {"Air", "Brick", "Wood"};
    // For a value edit x is column - 1 and y is row - 1, so column 7 of row 2 gives 6 and 1. The
    // parsed number is reported even when refused, as with -1. Column 0 renames, deletes or adds,
    // and row 1 cannot be cleared even without users.
    struct MaterialCase {
        int32_t row, column;
        const char* text;
        bool users;
        int32_t tool, x, y, refuse;
        double value;
    } material[] = {
        {2, 1, "12abc", false, 136, 0, 1, 0, 12.0},
        {2, 1, "abc", false, 0, 0, 0, 1039, 0.0},  // a density of 0 is refused
        {2, 2, "0", false, 0, 0, 0, 1039, 0.0},    // so is a conductivity of 0
        {2, 3, "0", false, 0, 0, 0, 1039, 0.0},    // and a heat capacity of 0
        {2, 4, "0", false, 136, 3, 1, 0, 0.0},     // other values may be 0
        {3, 1, "-1", false, 0, 0, 0, 1039, -1.0},
        {2, 7, "7", false, 136, 6, 1, 0, 7.0},
        {1, 0, "", false, 0, 0, 0, 1042, 0.0},  // the air layer stays
        {2, 0, "", true, 0, 0, 0, 1042, 0.0},
        {3, 0, "", false, 137, 0, 2, 0, 0.0},
        {3, 0, "Brick", false, 0, 0, 0, 1036, 0.0},
        {3, 0, "Oak", false, 135, 0, 2, 0, 0.0},
        {4, 0, "Oak", false, 134, 0, 0, 0, 0.0},
        {4, 0, "Wood", false, 0, 0, 0, 1033, 0.0},
    };
    for (const MaterialCase& c : material) {
        const CellDecision d = MaterialCellDecision(materials, c.row, c.column, c.text, c.users);
        EXPECT_EQ(d.tool, c.tool) << c.row << "," << c.column << " " << c.text;
        EXPECT_EQ(d.x, c.x) << c.row << "," << c.column << " " << c.text;
        EXPECT_EQ(d.y, c.y) << c.row << "," << c.column << " " << c.text;
        EXPECT_EQ(d.refuse, c.refuse) << c.row << "," << c.column << " " << c.text;
        EXPECT_EQ(d.value, c.value) << c.row << "," << c.column << " " << c.text;
    }
}
