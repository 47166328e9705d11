// The settings forms of the inspector: their rows, what each row accepts and where it
// writes, and the values they derive.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "base/tool_ids.h"
#include "geometry/solar.h"
#include "inspector/inspector_form.h"
#include "inspector/settings_forms.h"
#include "model/beam_analysis.h"
#include "model/material.h"
#include "model/messages.h"
#include "model/settings.h"
#include "model/io/project_file.h"
#include "model/io/project_stream.h"
#include "model/legend.h"
#include "model/palette.h"
#include "model/optimiser.h"
#include "model/ray_trace.h"
#include "model/selection.h"
#include "model/shared_session.h"
#include "tools/journal.h"
#include "tests/tools/handler_fixture.h"

namespace {

// The settings are process globals that a new document does not all reset: each test gets
// them back as they were.
class SettingsFormTest : public HandlerTest {
protected:
    // The initialisers only keep the fields defined; SetUp overwrites each of them with the live
    // setting before a test body runs.
    int32_t savedLanguage = 2, savedDecimals = 2, savedLimitState = 1, savedWind = 0;
    SpaData savedSun{};
    double savedAltitude = 0, savedGravity = 0, savedVisibility = 0, savedOutside = 0, savedInside = 0;
    // Slot k holds the value behind structure[k], and savedFlight pairs with flight the same way,
    // so the two tables may be reordered freely but must keep their lengths equal to the loop
    // bounds 8 and 5.
    double savedStructure[8] = {};
    double savedFlight[5] = {};
    // A flat copy of the monthly table, in which block b and month m, both from 0, sit at 12 * b +
    // m.
    double savedClimate[CLIMATE_BLOCKS * CLIMATE_MONTHS] = {};
    double savedRose[WIND_ROSE_SIZE] = {};
    // Pointers to the live globals, so that one loop saves them and one puts them back. A further
    // global needs the array, savedStructure and both loops made longer together.
    double* const structure[8] = {&g_fcj, &g_fe, &g_gammaB, &g_gammaS, &g_theta, &g_barDiameter, &g_aggregateSize, &g_cover};
    double* const flight[5] = {&g_launchAngle, &g_launchSpeed, &g_projectileMass, &g_projectileDiameter, &g_flightDuration};

    // Everything is saved before the first assignment below; a setting changed earlier would be
    // saved with the test's value and leak into the tests that follow.
    void SetUp() override
    {
        HandlerTest::SetUp();
        savedLanguage = g_language;
        savedDecimals = g_decimals;
        savedLimitState = g_limitState;
        savedWind = g_windVelocity;
        savedSun = g_siteSun;
        savedAltitude = g_siteAltitude;
        savedGravity = g_gravity;
        savedVisibility = g_visibility;
        savedOutside = g_outsideTemp;
        savedInside = g_insideTemp;
        for (int k = 0; k < 8; k++) savedStructure[k] = *structure[k];
        for (int k = 0; k < 5; k++) savedFlight[k] = *flight[k];
        std::memcpy(savedClimate, g_climateMonthly, sizeof savedClimate);
        std::memcpy(savedRose, g_windRose, sizeof savedRose);
        // The texts expected in these tests, such as "North-West" and "760.00", hold only for this
        // language and two decimals.
        g_language = 2;
        g_decimals = 2;
        // The values a session starts with.
        g_limitState = 1;
        // These inputs give the design values that WorkedExamples expects: with 22, 1.5 and 1 the
        // strength row shows 12.47, and 500 / 1.15 gives 434.78.
        g_fcj = 22;
        g_fe = 500;
        g_gammaB = 1.5;
        g_gammaS = 1.15;
        g_theta = 1;
        g_barDiameter = 0.006;
        g_aggregateSize = 0.02;
        g_cover = 0.05;
    }
    // Undoes SetUp in reverse: the globals first, the base fixture last. A new setting touched by
    // a test needs a line in both methods.
    void TearDown() override
    {
        g_language = savedLanguage;
        g_decimals = savedDecimals;
        g_limitState = savedLimitState;
        g_windVelocity = savedWind;
        g_siteSun = savedSun;
        g_siteAltitude = savedAltitude;
        g_gravity = savedGravity;
        g_visibility = savedVisibility;
        g_outsideTemp = savedOutside;
        g_insideTemp = savedInside;
        for (int k = 0; k < 8; k++) *structure[k] = savedStructure[k];
        for (int k = 0; k < 5; k++) *flight[k] = savedFlight[k];
        std::memcpy(g_climateMonthly, savedClimate, sizeof savedClimate);
        std::memcpy(g_windRose, savedRose, sizeof savedRose);
        HandlerTest::TearDown();
    }

    // Brings up the form of a tool and returns its rows. With nothing pointed at, the tool in hand
    // decides the form. It leaves currentTool set, and since the form is a snapshot, a later
    // change to a setting needs another call.
    InspectorForm Show(int32_t contentKind)
    {
        g_document->pointed = nullptr;
        g_document->currentTool = contentKind;
        return InspectorFill(g_document);
    }
    // Rows count from 1 here, as they do for InspectorEdit, while the vector counts from 0: row 14
    // is rows[13]. A row that is not there throws from at() instead of reading past the end.
    std::wstring Value(int32_t contentKind, int32_t row) { return Show(contentKind).rows.at(row - 1).value; }
};

// Both ends are included, so Span(17, 21) gives the five rows 17 to 21; a start above the end
// gives an empty set.
std::set<int32_t> Span(int32_t from, int32_t to)
{
    std::set<int32_t> rows;
    for (int32_t k = from; k <= to; k++) rows.insert(k);
    return rows;
}

// Gives the numbers, from 1, of the rows that pass the test. The test is a plain function pointer,
// so a lambda passed here cannot capture anything.
std::set<int32_t> RowsWhere(const InspectorForm& form, bool (*test)(const InspectorRow&))
{
    std::set<int32_t> rows;
    for (size_t k = 0; k < form.rows.size(); k++)
        if (test(form.rows[k])) rows.insert(static_cast<int32_t>(k) + 1);
    return rows;
}

// Each form: its title, rows, the rows that take no edit and the section headers.
TEST_F(SettingsFormTest, EveryFormShowsItsRows)
{
    std::set<int32_t> climateHeaders = {4};
    // Row 4 heads the eight wind directions in rows 5 to 12. Each block then takes a header and
    // twelve months, 13 rows: block 0 is headed at row 13, block 1 at 26 and block 9 at 130, which
    // ends the form at row 142.
    for (int32_t b = 0; b < CLIMATE_BLOCKS; b++) climateHeaders.insert(13 + 13 * b);
    struct Case {
        int32_t kind, title, rows;
        std::set<int32_t> readOnly, headers;
    };
    // The columns are the tool, the message number of the title, the count of rows, the rows that
    // take no edit and the header rows.
    const Case cases[] = {
        {TOOL_COMPASS, 652, 14, {12, 13, 14}, {}},
        {TOOL_CLIMATE, 645, 142, {}, climateHeaders},
        {TOOL_STRUCTURE, 833, 12, {10, 11, 12}, {}},
        {TOOL_FLIGHT, 693, 6, {}, {}},
        {TOOL_ORIGIN, 65, 21, Span(17, 21), {}},
        {TOOL_LAYOUT, 730, 6, {}, {}},
        {TOOL_RENDER, 798, 2, {}, {}},
        {TOOL_OPTION, 756, 2, {}, {}},
        {TOOL_OPTIMAL, 240, 2, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const InspectorForm form = Show(c.kind);
        EXPECT_EQ(form.editMode, c.kind);
        // Filling has a side effect on the document as well: it records which form the inspector
        // is showing.
        EXPECT_EQ(g_document->inspectorMode, c.kind);
        EXPECT_EQ(form.title, c.title);
        EXPECT_EQ(static_cast<int32_t>(form.rows.size()), c.rows);
        // A settings form belongs to no element, hence no id and no attribute rows.
        EXPECT_EQ(form.shownId, -1);
        EXPECT_EQ(form.attributeCount, 0);
        // Headers are left out here and compared on their own below, so a header that is also
        // read-only does not count as a read-only value row.
        EXPECT_EQ(RowsWhere(form, [](const InspectorRow& r) { return r.editor == EDITOR_READ_ONLY && !r.header; }), c.readOnly);
        EXPECT_EQ(RowsWhere(form, [](const InspectorRow& r) { return r.header; }), c.headers);
        for (const InspectorRow& row : form.rows) EXPECT_FALSE(row.label.empty());
    }
}

// What each row accepts, where it writes and what the refill shows; a refused text names
// itself (the grid puts the message on the prompt line) and leaves the setting alone.
TEST_F(SettingsFormTest, RowsWriteWithinTheirBounds)
{
    // A known month, so that the refused texts "0", "13" and "6abc" can be seen to leave 5 behind.
    g_siteSun.month = 5;
    // The cases run in order on the same globals, so a refused case expects what the last accepted
    // one stored: latitude 65 is taken, then 65.5 is refused and 65 stays. Moving a case can
    // change what its neighbours must expect.
    struct Case {
        int32_t kind, row;
        const wchar_t* text;
        bool accepted;
        std::function<double()> stored;
        double expected;  // what `stored` gives afterwards (the old value when refused)
    };
    // Returns a reader of the global, not its value: the pointer is followed when `stored` is
    // called, after the edit.
    auto real = [](double* v) { return [v]() { return *v; }; };
    auto whole = [](int32_t* v) { return [v]() { return static_cast<double>(*v); }; };
    // Expected values written as globals, such as g_insideTemp, are read while this table is
    // built, before any edit, so they must belong to rows that no earlier case changes. Month m of
    // block b is row 14 + 13 * b + m: row 14 + 13 * 3 + 11 = 64 writes element 12 * 3 + 11 = 47.
    // Whole settings drop the fraction (1999.9 gives 1999, 3.7 gives 3), and lengths typed in
    // millimetres are stored in metres (12 gives 0.012).
    const Case cases[] = {
        {TOOL_COMPASS, 1, L"-180", true, real(&g_siteSun.longitude), -180},
        {TOOL_COMPASS, 2, L"65", true, real(&g_siteSun.latitude), 65},
        {TOOL_COMPASS, 2, L"65.5", false, real(&g_siteSun.latitude), 65},
        {TOOL_COMPASS, 3, L"-12", true, real(&g_siteSun.timeZone), -12},
        {TOOL_COMPASS, 4, L"1999.9", true, whole(&g_siteSun.year), 1999},
        {TOOL_COMPASS, 5, L"0", false, whole(&g_siteSun.month), 5},
        {TOOL_COMPASS, 5, L"13", false, whole(&g_siteSun.month), 5},
        {TOOL_COMPASS, 5, L"6abc", false, whole(&g_siteSun.month), 5},
        {TOOL_COMPASS, 5, L" 6 ", true, whole(&g_siteSun.month), 6},
        {TOOL_COMPASS, 9, L"59", true, whole(&g_siteSun.second), 59},
        {TOOL_COMPASS, 10, L"8000", true, real(&g_siteAltitude), 8000},
        {TOOL_COMPASS, 11, L"4.9", false, real(&g_gravity), 9.80665},
        {TOOL_COMPASS, 11, L"9.81", true, real(&g_gravity), 9.81},
        {TOOL_COMPASS, 12, L"7", true, real(&g_siteAltitude), 8000},
        {TOOL_CLIMATE, 1, L"-60", true, real(&g_outsideTemp), -60},
        {TOOL_CLIMATE, 2, L"61", false, real(&g_insideTemp), g_insideTemp},
        {TOOL_CLIMATE, 3, L"10", true, whole(&g_windVelocity), 10},
        {TOOL_CLIMATE, 3, L"11", false, whole(&g_windVelocity), 10},
        {TOOL_CLIMATE, 3, L"3.7", true, whole(&g_windVelocity), 3},
        {TOOL_CLIMATE, 5 + 2, L"-1", false, real(&g_windRose[2]), g_windRose[2]},
        {TOOL_CLIMATE, 5 + 2, L"0", true, real(&g_windRose[2]), 0},
        {TOOL_CLIMATE, 14 + 4, L"-7.5", true, real(&g_climateMonthly[4]), -7.5},
        {TOOL_CLIMATE, 14 + 13 * 2 + 1, L"-3", false, real(&g_climateMonthly[12 * 2 + 1]), g_climateMonthly[25]},
        {TOOL_CLIMATE, 14 + 13 * 3 + 11, L"100", true, real(&g_climateMonthly[12 * 3 + 11]), 100},
        {TOOL_CLIMATE, 14 + 13 * 3 + 11, L"100.5", false, real(&g_climateMonthly[12 * 3 + 11]), 100},
        {TOOL_CLIMATE, 14 + 13 * 4, L"-1", false, real(&g_climateMonthly[12 * 4]), g_climateMonthly[48]},
        {TOOL_CLIMATE, 14 + 13 * 9 + 11, L"160.9", true, real(&g_climateMonthly[12 * 9 + 11]), 160.9},
        {TOOL_STRUCTURE, 1, L"(S.L.S.) Service limit state", true, whole(&g_limitState), 0},
        {TOOL_STRUCTURE, 1, L"anything", false, whole(&g_limitState), 0},
        {TOOL_STRUCTURE, 1, L"(U.L.S.) Ultimate limit state", true, whole(&g_limitState), 1},
        {TOOL_STRUCTURE, 2, L"61", false, real(&g_fcj), 22},
        {TOOL_STRUCTURE, 3, L"400", true, real(&g_fe), 400},
        {TOOL_STRUCTURE, 4, L"1.6", false, real(&g_gammaB), 1.5},
        {TOOL_STRUCTURE, 5, L"12", false, real(&g_gammaS), 1.15},
        {TOOL_STRUCTURE, 5, L"1.5", true, real(&g_gammaS), 1.5},
        {TOOL_STRUCTURE, 6, L"0.84", false, real(&g_theta), 1},
        {TOOL_STRUCTURE, 7, L"12", true, real(&g_barDiameter), 0.012},
        {TOOL_STRUCTURE, 7, L"0", false, real(&g_barDiameter), 0.012},
        {TOOL_STRUCTURE, 8, L"25", false, real(&g_aggregateSize), 0.02},
        {TOOL_STRUCTURE, 9, L"10", true, real(&g_cover), 0.01},
        {TOOL_STRUCTURE, 10, L"3", true, real(&g_fcj), 22},
        {TOOL_FLIGHT, 1, L"0", false, real(&g_launchAngle), g_launchAngle},
        {TOOL_FLIGHT, 4, L"0.25", true, real(&g_projectileDiameter), 0.25},
        {TOOL_FLIGHT, 6, L"0.5", false, real(&g_visibility), g_visibility},
        {TOOL_FLIGHT, 6, L"1", true, real(&g_visibility), 1},
    };
    for (const Case& c : cases) {
        // The wide text is narrowed one character at a time, which is enough for the plain ASCII
        // texts of the table.
        SCOPED_TRACE(testing::Message() << c.kind << " row " << c.row << " " << std::string(c.text, c.text + std::wcslen(c.text)));
        const InspectorForm form = Show(c.kind);
        // Cleared after the form is filled, so that what is counted below comes from the edit
        // alone.
        fake.updates.clear();
        const int32_t result = InspectorEdit(form, c.row, c.text);
        // An edit of a read-only row also returns 0: it is ignored, not refused. Compass row 12
        // given "7" is such a case, and so is structure row 10 given "3".
        EXPECT_EQ(result, c.accepted ? 0 : INSPECTOR_REFUSED);
        EXPECT_NEAR(c.stored(), c.expected, 1e-12);
        const bool editable = form.rows[c.row - 1].editor != EDITOR_READ_ONLY;
        // An update is expected only when the text was accepted and the row can be edited. A
        // refused text and an ignored edit of a read-only row must both leave the list empty.
        EXPECT_EQ(fake.updates.empty(), !(c.accepted && editable)) << "a stored setting is shown again";
    }
}

// The form refills from what is stored; derived rows follow the edited inputs.
TEST_F(SettingsFormTest, WorkedExamples)
{
    // Pressure from the altitude, in mmHg.
    const std::pair<double, const wchar_t*> pressures[] = {{0, L"760.00"}, {1000, L"674.09"}, {10000, L"198.17"}};
    for (const auto& p : pressures) {
        // Written straight to the global, without an edit: the pressure has to be worked out while
        // the form fills, not kept from an earlier edit.
        g_siteAltitude = p.first;
        EXPECT_EQ(Value(TOOL_COMPASS, 14), p.second);
    }
    // The sun's height above the horizon under "Zenith", the azimuth as stored.
    g_siteSun.zenith = 30;
    g_siteSun.azimuth = 123.456;
    // The row shows 90 minus the stored zenith angle: 30 gives 60.00, and 95 below gives -5.00, a
    // sun under the horizon.
    EXPECT_EQ(Value(TOOL_COMPASS, 13), L"60.00");
    EXPECT_EQ(Value(TOOL_COMPASS, 12), L"123.46");
    g_siteSun.zenith = 95;
    EXPECT_EQ(Value(TOOL_COMPASS, 13), L"-5.00");
    // Whole rows show no decimals; decimal rows follow the document's decimals.
    g_siteSun.year = 2026;
    // With no decimals 12.4 shows as "12", but only the shown text is shortened. The year would
    // read "2026" at either setting.
    g_siteSun.longitude = 12.4;
    g_decimals = 0;
    EXPECT_EQ(Value(TOOL_COMPASS, 4), L"2026");
    EXPECT_EQ(Value(TOOL_COMPASS, 1), L"12");
    // Two decimals again, because the texts expected further down are written with two.
    g_decimals = 2;
    // An accepted edit of the site recomputes its sun before the refill.
    g_siteSun.latitude = 45;
    g_siteSun.longitude = 0;
    g_siteSun.timeZone = 0;
    g_siteSun.month = 6;
    g_siteSun.day = 21;
    // Minute and second are cleared because the edit below sets only the hour, and the sun is
    // computed from the whole date and time.
    g_siteSun.minute = g_siteSun.second = 0;
    // Row 7 is the hour. The edit has to come last: the assignments above do not recompute the sun
    // by themselves, the accepted edit does.
    ASSERT_EQ(InspectorEdit(Show(TOOL_COMPASS), 7, L"12"), 0);
    // At noon the sun stands at 90 minus the latitude plus its midsummer declination: 90 - 45 +
    // 23.44 = 68.44 degrees. The tolerance of 0.3 leaves room for the sun not being exactly south
    // at noon by the clock.
    EXPECT_NEAR(std::stod(Value(TOOL_COMPASS, 13)), 90 - 45 + 23.44, 0.3) << "noon at midsummer";

    // The structure's design values with the values a session starts with.
    InspectorForm structure = Show(TOOL_STRUCTURE);
    EXPECT_EQ(structure.rows[0].value, std::wstring(GetMessageRaw(735)));
    // Index 6 is row 7. The stored 0.006 m is shown in millimetres without decimals, while the
    // aggregate size and the cover in the next two rows keep two.
    EXPECT_EQ(structure.rows[6].value, L"6");
    EXPECT_EQ(structure.rows[7].value, L"20.00");
    EXPECT_EQ(structure.rows[8].value, L"50.00");
    // 0.85 * 22 / (1 * 1.5) = 12.47, and in the next row 500 / 1.15 = 434.78.
    EXPECT_EQ(structure.rows[9].value, L"12.47");
    EXPECT_EQ(structure.rows[10].value, L"434.78");
    EXPECT_EQ(structure.rows[11].value, L"1.92");
    EXPECT_EQ(structure.rows[6].choices.size(), 14u);
    EXPECT_EQ(structure.rows[3].label, L"γb");
    // 7.2 mm, set directly because it matches none of the choices; the row still shows a figure,
    // cut to whole millimetres.
    g_barDiameter = 0.0072;
    EXPECT_EQ(Value(TOOL_STRUCTURE, 7), L"7") << "a bar of no table row shows its own diameter";
    ASSERT_EQ(InspectorEdit(Show(TOOL_STRUCTURE), 2, L"30"), 0);
    // With 30 in place of 22 and the factor still at 1, the strength is 0.85 * 30 / 1.5 = 17.00.
    EXPECT_EQ(Value(TOOL_STRUCTURE, 10), L"17.00");
    // The page shows the strength the section is designed with, the duration factor included.
    ASSERT_EQ(InspectorEdit(Show(TOOL_STRUCTURE), 6, L"0.9"), 0);
    // The factor divides the strength: 17 / 0.9 = 18.89.
    EXPECT_EQ(Value(TOOL_STRUCTURE, 10), L"18.89");

    // The climate rows: block b's header at 13 + 13 b, its months after it.
    const InspectorForm climate = Show(TOOL_CLIMATE);
    EXPECT_EQ(climate.rows[2].label, L"Velocity [Wind] (km/h)");
    EXPECT_EQ(climate.rows[3].label, L"Intensity [Wind] (%)");
    EXPECT_EQ(climate.rows[11].label, L"North-West");
    EXPECT_EQ(climate.rows[12].label, L"Minimal temperature mean (°C)");
    // Index 129 is row 130, the header of the last block, 13 + 13 * 9; index 141 is December of
    // that block, the last row of the form.
    EXPECT_EQ(climate.rows[129].label, L"Maximal insolation mean (h)");
    EXPECT_EQ(climate.rows[141].label, L"December");
    g_windRose[0] = 2.5;
    g_windVelocity = 7;
    g_climateMonthly[0] = 2.6;
    // Element 119, the last of the table, which the form shows in its last row, so that a slip in
    // the index arithmetic would show here.
    g_climateMonthly[12 * 9 + 11] = 160.9;
    const InspectorForm again = Show(TOOL_CLIMATE);
    EXPECT_EQ(again.rows[4].value, L"2.50");
    EXPECT_EQ(again.rows[2].value, L"7");
    EXPECT_EQ(again.rows[13].value, L"2.60");
    EXPECT_EQ(again.rows[141].value, L"160.90") << "insolation shows what is stored, fraction included";
    EXPECT_EQ(again.rows[141].editor, EDITOR_NUMBER);
    fake.updates.clear();
    // Row 14 + 13 * 5 + 2 = 81, the third month of block 5, which is element 62 of the table.
    ASSERT_EQ(InspectorEdit(again, 14 + 13 * 5 + 2, L"80"), 0);
    EXPECT_EQ(g_climateMonthly[12 * 5 + 2], 80);
    // One edit asks for one update; a second request would fill the form twice.
    ASSERT_EQ(fake.updates.size(), 1u);
    EXPECT_EQ(fake.updates[0], std::make_pair(0x80, 1));

    // The flight rows: the fixed "] " and the unit's own blank make two.
    g_launchAngle = 45;
    g_launchSpeed = 10;
    g_projectileMass = 5;
    g_projectileDiameter = 0.1;
    g_flightDuration = 1;
    g_visibility = 100;
    const InspectorForm f = Show(TOOL_FLIGHT);
    EXPECT_EQ(f.rows[0].label, L"Angle [Launch]  (°)");
    const wchar_t* shown[] = {L"45.00", L"10.00", L"5.00", L"0.10", L"1.00", L"100.00"};
    for (int k = 0; k < 6; k++) EXPECT_EQ(f.rows[static_cast<size_t>(k)].value, shown[k]);
    // The field is not the count of decimals in the text: the same row shows "100.00", with two,
    // as the document's setting asks.
    EXPECT_EQ(f.rows[5].precision, 1);
}

// The flight form's "Visibility" is the far distance of the views: an edit reaches the
// value the views project with and the project file saves, and an opened project's far
// distance is what the form shows.
TEST_F(SettingsFormTest, VisibilityIsTheViewsFarDistanceSavedWithTheProject)
{
    // Starts at a value other than the one typed, so that the check after the edit cannot pass by
    // chance.
    g_farDistance = 100;
    ASSERT_EQ(InspectorEdit(Show(TOOL_FLIGHT), 6, L"250"), 0);
    EXPECT_EQ(g_farDistance, 250);
    // The bytes are taken while the distance is 250 and hold that figure through the next edit.
    ProjectOut saved;
    ProjectFileEncode(&saved);
    // Moves the distance away from the saved figure; otherwise reading the project back could do
    // nothing and still seem to work.
    ASSERT_EQ(InspectorEdit(Show(TOOL_FLIGHT), 6, L"40"), 0);
    EXPECT_EQ(g_farDistance, 40);
    // The project is read from the bytes in memory, with the path passed beside them. Afterwards
    // both the distance and the row of the form must be back at 250.
    ASSERT_EQ(ProjectFileReadBytes(saved.bytes.data(), saved.bytes.size(), 0, L"/tmp/visibility.okf"), 1);
    EXPECT_EQ(g_farDistance, 250);
    EXPECT_EQ(Value(TOOL_FLIGHT, 6), L"250.00");
}

}  // namespace

namespace {

// The drawing aids, page setup, render, option and optimiser forms.
class WorkSettingsTest : public SettingsFormTest {
protected:
    // Copied with memcpy by the size of this array, so its length must not exceed that of
    // g_pageSetup.
    int32_t savedPage[6] = {};
    int32_t savedUnits[2] = {}, savedFrames = 0, savedSegments = 0, savedVariables = 0;
    int32_t savedOptimiser[2] = {};
    double savedPlacement[2] = {}, savedInfluence = 0;
    uint8_t savedIntensity = 0;

    void SetUp() override
    {
        // The base comes first: it sets up the document and the language these forms are filled
        // with.
        SettingsFormTest::SetUp();
        std::memcpy(savedPage, g_pageSetup, sizeof savedPage);
        savedUnits[0] = g_primaryUnit;
        savedUnits[1] = g_secondaryUnit;
        savedFrames = g_animationFrames;
        savedSegments = g_placementSegments;
        savedVariables = g_variableCount;
        savedOptimiser[0] = g_optimiserPopulation;
        savedOptimiser[1] = g_optimiserGenerations;
        savedPlacement[0] = g_placementLength;
        savedPlacement[1] = g_placementAngle;
        savedInfluence = g_renderInfluence;
        savedIntensity = g_renderIntensity;
    }
    void TearDown() override
    {
        std::memcpy(g_pageSetup, savedPage, sizeof savedPage);
        g_primaryUnit = savedUnits[0];
        g_secondaryUnit = savedUnits[1];
        g_animationFrames = savedFrames;
        g_placementSegments = savedSegments;
        g_variableCount = savedVariables;
        // The count is put back before the reset, so that the variables go with the restored
        // number. Their own values are not saved and come back as a reset leaves them.
        VariablesReset();
        g_optimiserPopulation = savedOptimiser[0];
        g_optimiserGenerations = savedOptimiser[1];
        g_placementLength = savedPlacement[0];
        g_placementAngle = savedPlacement[1];
        g_renderInfluence = savedInfluence;
        g_renderIntensity = savedIntensity;
        SettingsFormTest::TearDown();
    }
};

TEST_F(WorkSettingsTest, RowsWriteWithinTheirBounds)
{
    DocumentState* d = g_document;
    // Known starting values for the rows whose refused texts must leave the setting alone, such as
    // 5 for the unit and 250 for the frames.
    g_pageSetup[0] = 0;
    g_pageSetup[2] = 1;
    g_primaryUnit = 5;
    g_renderIntensity = 0;
    g_animationFrames = 250;
    g_optimiserPopulation = 12;
    struct Case {
        int32_t kind, row;
        const wchar_t* text;
        bool accepted;
        std::function<double()> stored;
        double expected;
    };
    auto real = [](double* v) { return [v]() { return *v; }; };
    auto whole = [](int32_t* v) { return [v]() { return static_cast<double>(*v); }; };
    // 725 degrees is two full turns and 5 degrees, so only the 5 are stored, in radians: about
    // 0.0873. The sign is kept, and -725 gives -5 degrees.
    const double radiansOf5 = 5 * M_PI / 180;
    // A grid step of zero or less is accepted and raised to 0.00001, while other rows refuse what
    // is out of range. The decimals row takes a mask and stores the count of # after the point, so
    // "#.###" gives 3. Fractions are dropped, not rounded: 4.9 gives 4 and 19.9 gives 19.
    const Case cases[] = {
        {TOOL_ORIGIN, 1, L"0", true, real(&d->grid.x), 0.00001},
        {TOOL_ORIGIN, 1, L"-2", true, real(&d->grid.x), 0.00001},
        {TOOL_ORIGIN, 1, L"0.5", true, real(&d->grid.x), 0.5},
        {TOOL_ORIGIN, 4, L"0.02", true, real(&d->grid.w), 0.02},
        {TOOL_ORIGIN, 7, L"x", false, real(&d->snapStep.z), d->snapStep.z},
        {TOOL_ORIGIN, 10, L"-4.5", true, real(&d->currentUser->origin.z), -4.5},
        {TOOL_ORIGIN, 11, L"-1", false, real(&g_placementLength), g_placementLength},
        {TOOL_ORIGIN, 12, L"0", false, whole(&g_placementSegments), static_cast<double>(g_placementSegments)},
        {TOOL_ORIGIN, 12, L"4.9", true, whole(&g_placementSegments), 4},
        {TOOL_ORIGIN, 13, L"725", true, real(&g_placementAngle), radiansOf5},
        {TOOL_ORIGIN, 13, L"-725", true, real(&g_placementAngle), -radiansOf5},
        {TOOL_ORIGIN, 14, L"#.###", true, whole(&g_decimals), 3},
        {TOOL_ORIGIN, 14, L"#.########", false, whole(&g_decimals), 3},
        {TOOL_ORIGIN, 14, L"#.##", true, whole(&g_decimals), 2},
        {TOOL_ORIGIN, 15, L"11", false, whole(&g_primaryUnit), 5},
        {TOOL_ORIGIN, 15, L"10", true, whole(&g_primaryUnit), 10},
        {TOOL_LAYOUT, 1, L"A3", true, whole(&g_pageSetup[0]), 3},
        {TOOL_LAYOUT, 1, L"B5", false, whole(&g_pageSetup[0]), 3},
        {TOOL_LAYOUT, 2, L"Portrait", true, whole(&g_pageSetup[1]), 1},
        {TOOL_LAYOUT, 3, L"0.5", false, whole(&g_pageSetup[2]), 1},
        {TOOL_LAYOUT, 3, L"20.9", false, whole(&g_pageSetup[2]), 1},
        {TOOL_LAYOUT, 3, L"19.9", true, whole(&g_pageSetup[2]), 19},
        {TOOL_RENDER, 1, L"5.5", false, [] { return static_cast<double>(g_renderIntensity); }, 0},
        {TOOL_RENDER, 1, L"4.7", true, [] { return static_cast<double>(g_renderIntensity); }, 4},
        {TOOL_RENDER, 2, L"-0.1", false, real(&g_renderInfluence), g_renderInfluence},
        {TOOL_OPTION, 1, L"3", true, whole(&g_variableCount), 3},
        {TOOL_OPTION, 2, L"0", false, whole(&g_animationFrames), 250},
        {TOOL_OPTIMAL, 1, L"4", false, whole(&g_optimiserPopulation), 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " row " << c.row << " " << std::string(c.text, c.text + std::wcslen(c.text)));
        const InspectorForm form = Show(c.kind);
        fake.updates.clear();
        EXPECT_EQ(InspectorEdit(form, c.row, c.text), c.accepted ? 0 : INSPECTOR_REFUSED);
        EXPECT_NEAR(c.stored(), c.expected, 1e-12);
        // Each row in this table can be edited, so acceptance alone decides whether an update is
        // expected.
        EXPECT_EQ(fake.updates.empty(), !c.accepted);
    }
    // The table set the number of variables to 3, so index 2 below is the last one.
    ASSERT_NE(g_variables, nullptr);
    EXPECT_EQ(g_variables[2], 1.0) << "a new number of variables resets them";
}

TEST_F(WorkSettingsTest, FormsShowTheStoredSettings)
{
    DocumentState* d = g_document;
    d->grid = Vec4Make(1, 1, 1, 0.01);
    // The form shows x, y and z of the step in rows 5 to 7, after the four figures of the grid; w
    // is not among those rows.
    d->snapStep = Vec4Make(0.5, 0.5, 0.5, 1);
    g_placementSegments = 1;
    // Angles are stored in radians and shown in degrees, so this reads "90.00".
    g_placementAngle = M_PI / 2;
    g_primaryUnit = 5;
    InspectorForm origin = Show(TOOL_ORIGIN);
    const wchar_t* shown[] = {L"1.00", L"1.00", L"1.00", L"0.01", L"0.50", L"0.50", L"0.50"};
    for (int k = 0; k < 7; k++) EXPECT_EQ(origin.rows[static_cast<size_t>(k)].value, shown[k]);
    EXPECT_EQ(origin.rows[0].label, L"Grid -X- (m)");
    EXPECT_EQ(origin.rows[11].value, L"1");
    EXPECT_EQ(origin.rows[12].value, L"90.00");
    EXPECT_EQ(origin.rows[13].value, L"#.##");
    // One mask for each precision from 0 to 5.
    EXPECT_EQ(origin.rows[13].choices.size(), 6u);
    EXPECT_EQ(origin.rows[14].value, L"5");
    // A precision from outside 0..5 (a script, an old file) shows the nearest mask.
    for (const auto& shown : {std::make_pair(5, L"#.#####"), std::make_pair(9, L"#.#####"), std::make_pair(-3, L"#")}) {
        // Set directly, since an edit takes only the masks on offer: 9 is shown as 5 decimals and
        // -3 as none.
        g_decimals = shown.first;
        EXPECT_EQ(Value(TOOL_ORIGIN, 14), shown.second) << shown.first;
    }
    // The loop above ends at -3. Five decimals are also what makes the render influence further
    // down read "0.50000".
    g_decimals = 5;

    // The zone rows: a slab of the floor tagged "Thermal zoning" around the origin names it;
    // the probe that asks takes no element id.
    std::vector<void*> ids;
    // The slots are copied in order, so the comparison after the fill notices one that was added,
    // removed or replaced.
    for (void* e : ListItems<void>(d->elementIds)) ids.push_back(e);
    // No zone is named here, yet the fill behind this call still has to look for one, and that is
    // the work the two copies enclose.
    EXPECT_EQ(Value(TOOL_ORIGIN, 21), L"");
    std::vector<void*> after;
    for (void* e : ListItems<void>(d->elementIds)) after.push_back(e);
    EXPECT_EQ(after, ids) << "no slot taken, none released";

    // A paper or orientation out of the tables shows no entry.
    g_pageSetup[0] = 7;
    // One index past the end of its table and one before the start, so both sides of the range
    // check are tried.
    g_pageSetup[1] = -1;
    InspectorForm layout = Show(TOOL_LAYOUT);
    EXPECT_EQ(layout.rows[0].value, L"");
    EXPECT_EQ(layout.rows[1].value, L"");
    g_pageSetup[0] = 4;
    g_pageSetup[1] = 0;
    // The earlier form does not follow the settings, so it is filled again before its rows are
    // read.
    layout = Show(TOOL_LAYOUT);
    EXPECT_EQ(layout.rows[0].value, L"A4");
    EXPECT_EQ(layout.rows[1].value, L"Landscape");
    EXPECT_EQ(layout.rows[0].choices.size(), 5u);

    g_renderInfluence = 0.5;
    EXPECT_EQ(Value(TOOL_RENDER, 2), L"0.50000");
    g_optimiserPopulation = 12;
    g_optimiserGenerations = 5;
    EXPECT_EQ(Value(TOOL_OPTIMAL, 1), L"12");
    EXPECT_EQ(Value(TOOL_OPTIMAL, 2), L"5");
}

// The optimiser breeds again on an accepted size only: each run is a journal step.
TEST_F(WorkSettingsTest, OptimalPageRunsTheOptimiserOnAnAcceptedSizeOnly)
{
    g_optimiserPopulation = 5;
    g_optimiserGenerations = 5;
    // Taken before both edits: the refused one must leave the count as it is and the accepted one
    // must add exactly one.
    const size_t journal = g_document->journal->count;
    EXPECT_EQ(InspectorEdit(Show(TOOL_OPTIMAL), 2, L"3"), INSPECTOR_REFUSED);
    EXPECT_EQ(g_document->journal->count, journal);
    EXPECT_EQ(InspectorEdit(Show(TOOL_OPTIMAL), 1, L"6"), 0);
    EXPECT_EQ(g_optimiserPopulation, 6);
    EXPECT_EQ(g_document->journal->count, journal + 1);
    // Show put this tool in hand, and the optimiser's run must not leave another one there.
    EXPECT_EQ(g_document->currentTool, TOOL_OPTIMAL) << "the form's tool is the one in hand";
}

}  // namespace

namespace {

class DistributionFormTest : public SettingsFormTest {
protected:
    // A copy of the pointers, not of the texts. The live pointers are set to null next, so that
    // the edits of a test cannot reach the texts this copy still refers to.
    DistributionSettings saved{};
    void SetUp() override
    {
        SettingsFormTest::SetUp();
        saved = g_distribution;
        g_distribution.title = g_distribution.source = g_distribution.intervals = g_distribution.intervalLabels = nullptr;
        g_distribution.width = 16;
        g_distribution.radius = 50;
        g_distribution.style = 0;
    }
    void TearDown() override
    {
        // Frees the texts the test's edits stored, before the saved pointers overwrite the only
        // references to them. A text never set is null, which free accepts.
        for (char* text : {g_distribution.title, g_distribution.source, g_distribution.intervals, g_distribution.intervalLabels})
            std::free(text);
        g_distribution = saved;
        SettingsFormTest::TearDown();
    }
    // The first eight rows are fixed, so the class rows begin at index 8, which is row 9 for an
    // edit.
    std::vector<std::wstring> Labels(const InspectorForm& form)
    {
        std::vector<std::wstring> labels;
        for (size_t k = 8; k < form.rows.size(); k++) labels.push_back(form.rows[k].label);
        return labels;
    }
};

// The class rows follow the bounds; a class value is kept with the others when one is
// edited; invalid bounds are kept as typed but give no classes.
TEST_F(DistributionFormTest, ClassRowsFollowTheBounds)
{
    InspectorForm form = Show(CONTENT_DISTRIBUTION);
    EXPECT_EQ(form.editMode, CONTENT_DISTRIBUTION);
    EXPECT_EQ(form.title, 679);
    // Without bounds there are no classes, and only the fixed rows remain.
    ASSERT_EQ(form.rows.size(), 8u);
    EXPECT_EQ(form.rows[6].choices.size(), 10u);
    fake.updates.clear();
    ASSERT_EQ(InspectorEdit(form, 8, L"0-10-20-50"), 0);
    // Four bounds make three classes. The label of each class ends with a tab, so three empty
    // labels are three tabs.
    EXPECT_EQ(std::string(g_distribution.intervalLabels), "\t\t\t");
    form = Show(CONTENT_DISTRIBUTION);
    // Each class includes its lower bound and leaves out the upper one, so 10 belongs to the
    // second class only.
    EXPECT_EQ(Labels(form), (std::vector<std::wstring>{L"[0-10[", L"[10-20[", L"[20-50["}));
    // Row 10 is the second class and is filled before the first, so the next edit has a neighbour
    // it could lose. The blanks around the text are trimmed.
    ASSERT_EQ(InspectorEdit(form, 10, L" middle "), 0);
    form = Show(CONTENT_DISTRIBUTION);
    ASSERT_EQ(InspectorEdit(form, 9, L"low"), 0);
    // The first slot is replaced, the second is kept and the third stays empty with its tab.
    EXPECT_EQ(std::string(g_distribution.intervalLabels), "low\tmiddle\t\t");
    EXPECT_EQ(Show(CONTENT_DISTRIBUTION).rows[9].value, L"middle");
    EXPECT_EQ(fake.updates.back(), std::make_pair(0x201, 1));

    // A descending pair, a missing bound, a leading minus and a single number. The edit still
    // returns 0, because the row accepts the text even though it gives no classes.
    for (const wchar_t* invalid : {L"10-5", L"0--10", L"-5-10", L"7"}) {
        ASSERT_EQ(InspectorEdit(Show(CONTENT_DISTRIBUTION), 8, invalid), 0);
        EXPECT_EQ(Show(CONTENT_DISTRIBUTION).rows[7].value, invalid);
        // The labels go with the classes: "low" and "middle" are dropped at the first invalid
        // bounds.
        EXPECT_STREQ(g_distribution.intervalLabels, "");
        EXPECT_EQ(Show(CONTENT_DISTRIBUTION).rows.size(), 8u);
    }

    struct Case {
        int32_t row;
        const wchar_t* text;
        int32_t* stored;
        int32_t expected;
    };
    // Pairs on either side of each limit, run in order: a width takes 10 to 100, a radius up to
    // 1000 and a style up to 9. A text outside leaves the value before it.
    const Case cases[] = {
        {3, L"9", &g_distribution.width, 16},   {3, L"101", &g_distribution.width, 16},
        {3, L"10", &g_distribution.width, 10},  {3, L"100", &g_distribution.width, 100},
        {5, L"1000", &g_distribution.radius, 1000}, {5, L"1001", &g_distribution.radius, 1000},
        {7, L"9", &g_distribution.style, 9},    {7, L"10", &g_distribution.style, 9},
    };
    for (const Case& c : cases) {
        // The result is not looked at, since the table mixes accepted and refused texts; the
        // stored value tells them apart.
        InspectorEdit(Show(CONTENT_DISTRIBUTION), c.row, c.text);
        EXPECT_EQ(*c.stored, c.expected) << c.row;
    }
    ASSERT_EQ(InspectorEdit(Show(CONTENT_DISTRIBUTION), 1, L"Rooms per floor"), 0);
    EXPECT_STREQ(g_distribution.title, "Rooms per floor");
    // Set past the row's own limit, which an edit would refuse, to try the fill with an index
    // outside the choices.
    g_distribution.style = 42;
    EXPECT_EQ(Value(CONTENT_DISTRIBUTION, 7), L"0") << "a style of no picture shows the first";
}

}  // namespace

namespace {

// The legend's entries, each with its colour behind the label; an entry takes no edit.
TEST_F(SettingsFormTest, LegendRowsShowTheEntries)
{
    LegendRecord* legend = g_document->legendTemplate;
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(Show(TOOL_LEGEND).rows.empty()) << "an empty legend gives the title alone";
    // Hands the list a heap copy, so that it never holds a pointer to a string literal.
    auto add = [&](const char* text) {
        char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
        std::strcpy(copy, text);
        ListAppend(legend->entries, copy);
    };
    // An entry is a palette number, a tab and a text. The list also tries an empty text, an entry
    // with no tab, a number beyond the palette and a tab with no number before it.
    for (const char* text : {"1\tWalls", "5\t", "Roof", "300\tBeyond", "\tBlank", "7\tAfter"}) add(text);
    const InspectorForm form = Show(TOOL_LEGEND);
    EXPECT_EQ(form.editMode, TOOL_LEGEND);
    EXPECT_EQ(form.title, 190);
    struct Row {
        int32_t swatch;
        const wchar_t* value;
    };
    // A missing number falls back to colour 0, and an entry without a tab is shown whole. The
    // number 300, out of range, gives white, 0xffffff, instead of reading past the palette.
    const Row rows[] = {{static_cast<int32_t>(g_palette[1]), L"Walls"}, {static_cast<int32_t>(g_palette[5]), L""},
                        {static_cast<int32_t>(g_palette[0]), L"Roof"},  {0xffffff, L"Beyond"},
                        {static_cast<int32_t>(g_palette[0]), L"Blank"}, {static_cast<int32_t>(g_palette[7]), L"After"}};
    ASSERT_EQ(form.rows.size(), 6u) << "a blank entry does not end the list";
    for (size_t k = 0; k < 6; k++) {
        EXPECT_EQ(form.rows[k].swatch, rows[k].swatch) << k;
        EXPECT_EQ(form.rows[k].value, rows[k].value) << k;
        EXPECT_TRUE(form.rows[k].label.empty());
    }
    // Copied into a string, so that the comparison after the edit does not depend on the legend's
    // own buffer.
    const std::string name = legend->name;
    // The edit returns 0, as for a read-only row, and changes neither the legend's name nor the
    // entry.
    EXPECT_EQ(InspectorEdit(form, 1, L"Renamed"), 0);
    EXPECT_EQ(std::string(legend->name), name) << "an edited entry does not rename the legend";
    EXPECT_EQ(Show(TOOL_LEGEND).rows[0].value, L"Walls");
    LegendClear(legend);
}

}  // namespace

namespace {

// Every settings form's every row, while the document is shared: a row that a text every
// copy applies or a step of the journal reads is refused, said and put back, since the copies
// would then compute otherwise; every other row, saved with the project or not, stays free.
class SharedSettingsTest : public WorkSettingsTest {
protected:
    DistributionSettings savedDistribution{};

    void SetUp() override
    {
        WorkSettingsTest::SetUp();
        savedDistribution = g_distribution;
        // The saved copy keeps the old texts. The fresh pointers are null or come from strdup, so
        // TearDown can pass all four to free.
        g_distribution.title = g_distribution.source = g_distribution.intervals = g_distribution.intervalLabels = nullptr;
        // Bounds, so that the class rows are walked too.
        g_distribution.intervals = strdup("0-10-20");
        // One label for each of the two classes that the three bounds make.
        g_distribution.intervalLabels = strdup("a\tb");
        // An optimiser run small enough to follow every accepted size.
        g_optimiserPopulation = 5;
        g_optimiserGenerations = 5;
    }
    void TearDown() override
    {
        for (char* text : {g_distribution.title, g_distribution.source, g_distribution.intervals, g_distribution.intervalLabels})
            std::free(text);
        g_distribution = savedDistribution;
        // Cleared before the base fixtures are torn down, in case a test stops while the document
        // is still marked as shared.
        g_document->connected = 0;
        WorkSettingsTest::TearDown();
    }

    // Fills the form directly, without changing the tool in hand, so the walk can go through the
    // modes by number.
    static InspectorForm Fill(int32_t mode)
    {
        InspectorForm form;
        form.editMode = mode;
        SettingsFormFill(mode, form);
        return form;
    }
    // The whole project as bytes: comparing two of them shows whether an edit changed anything the
    // file holds.
    static std::string Saved()
    {
        ProjectOut out;
        ProjectFileEncode(&out);
        return std::string(out.bytes.begin(), out.bytes.end());
    }
    // Texts a row may take: another of its choices, numbers about its value, a longer text.
    static std::vector<std::wstring> Candidates(const InspectorRow& row)
    {
        std::vector<std::wstring> texts;
        for (const std::wstring& c : row.choices)
            if (c != row.value) texts.push_back(c);
        // Text that is not a number reads as 0, so the numbers tried for it are 1, -1, 0.25 and so
        // on.
        const double v = std::wcstod(row.value.c_str(), nullptr);
        // Steps of several sizes, since the ranges are unknown here and some are narrow: a factor
        // of 1 gives 2, 0, 1.25, 0.95, 2 and 0.5, then the fixed numbers.
        for (double n : {v + 1, v - 1, v + 0.25, v - 0.05, v * 2, v / 2, 1.0, 2.0, 5.0, 10.0, 0.5}) {
            wchar_t text[64];
            // The format drops trailing zeros, so 23.0 is typed as "23", which suits whole and
            // decimal rows alike.
            std::swprintf(text, 64, L"%.6g", n);
            texts.push_back(text);
        }
        // For free text: "a" becomes "a5", which differs from what is shown.
        texts.push_back(row.value + L"5");
        return texts;
    }
    // A change refused because the document is shared returns 0 like an accepted one, so only the
    // message on the prompt line tells them apart. Prompts before `from` belong to earlier rows
    // and are passed over.
    bool RefusedSince(size_t from) const
    {
        for (size_t k = from; k < fake.prompts.size(); k++)
            if (fake.prompts[k].message == SHARED_CHANGE_REFUSED) return true;
        return false;
    }
};

TEST_F(SharedSettingsTest, WhileSharedOnlyTheRowsEveryCopyReadsAreRefused)
{
    // The site's date, which the date primitive reads; the number of variables, which the
    // variable primitive reads; the optimiser's sizes, which make the generations its
    // journal step installs. Every other row is this copy's own.
    const std::set<std::pair<int32_t, int32_t>> everyCopyReads = {
        {TOOL_COMPASS, 4}, {TOOL_COMPASS, 5}, {TOOL_COMPASS, 6}, {TOOL_OPTION, 1}, {TOOL_OPTIMAL, 1}, {TOOL_OPTIMAL, 2},
    };
    std::set<int32_t> forms;
    int32_t refusedRows = 0, freeRows = 0;
    for (int32_t mode = 0; mode < TOOL_COUNT; mode++) {
        // The distribution form is reached by this walk too, so its mode lies below TOOL_COUNT.
        if (!SettingsFormHas(mode)) continue;
        forms.insert(mode);
        // The count is taken again for each row, because an edit may change it: new bounds add or
        // remove class rows.
        for (int32_t row = 1; row <= static_cast<int32_t>(Fill(mode).rows.size()); row++) {
            const InspectorRow shown = Fill(mode).rows[static_cast<size_t>(row - 1)];
            if (shown.header || shown.note || shown.editor == EDITOR_READ_ONLY) continue;
            SCOPED_TRACE("form " + std::to_string(mode) + " row " + std::to_string(row));
            // Alone: a value the row takes.
            bool taken = false;
            for (const std::wstring& text : Candidates(shown)) {
                // Acceptance is not enough. A whole row may take a value with a fraction and show
                // the same figure, and typing the first value back would then prove nothing.
                if (SettingsFormEdit(Fill(mode), row, text) == 0 &&
                    Fill(mode).rows[static_cast<size_t>(row - 1)].value != shown.value) {
                    taken = true;
                    break;
                }
            }
            if (!taken) {
                // Only the legend's entries take no edit: they show the legend's records.
                EXPECT_EQ(mode, TOOL_LEGEND) << "no value found that the row takes";
                continue;
            }
            // Shared: the first value typed back.
            const std::string kept = Saved();
            const std::wstring keptShown = Fill(mode).rows[static_cast<size_t>(row - 1)].value;
            // Taken after the edit made alone, so only messages from the shared edit count.
            const size_t prompts = fake.prompts.size();
            // The document is shared for this one edit only, so the fills and the encoding around
            // it run as they do alone.
            g_document->connected = 1;
            EXPECT_EQ(SettingsFormEdit(Fill(mode), row, shown.value), 0);
            g_document->connected = 0;
            const bool refused = RefusedSince(prompts);
            // Checks both directions: a listed row must be refused, and a row outside the list
            // must not be.
            EXPECT_EQ(refused, everyCopyReads.count({mode, row}) > 0)
                << (refused ? "no copy's shared work reads it, yet refused" : "every copy reads it, yet changed while shared");
            const std::wstring after = Fill(mode).rows[static_cast<size_t>(row - 1)].value;
            if (refused) {
                // The two strings are compared inside EXPECT_TRUE, so a failure does not print the
                // bytes of both projects.
                EXPECT_TRUE(Saved() == kept) << "the refused edit changed the file";
                EXPECT_EQ(after, keptShown);
                refusedRows++;
            } else {
                // The first value is back, so a free row leaves its setting as the walk found it,
                // and the rows after it start from there.
                EXPECT_EQ(after, shown.value);
                freeRows++;
            }
        }
    }
    // The walk reached every form and both kinds of row.
    EXPECT_EQ(forms, (std::set<int32_t>{TOOL_COMPASS, TOOL_CLIMATE, TOOL_STRUCTURE, TOOL_FLIGHT, TOOL_ORIGIN,
                                        TOOL_LAYOUT, TOOL_RENDER, TOOL_OPTION, TOOL_OPTIMAL, TOOL_LEGEND,
                                        CONTENT_DISTRIBUTION}));
    // Each listed row must have been reached and refused. Without this, an entry naming a row that
    // the walk never visits would go unnoticed.
    EXPECT_EQ(refusedRows, static_cast<int32_t>(everyCopyReads.size()));
    // The climate form alone has 142 rows less 11 headers, 131 that can be edited, so a lower
    // total means that rows were skipped.
    EXPECT_GT(freeRows, 100);
}

}  // namespace
