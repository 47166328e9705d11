#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/solar.h"
#include "geometry/solar_terms.h"

namespace {

// The published test case: 17 October 2003, 12:30:30 local time, 7 hours west of Greenwich.
SpaData PublishedCase()
{
    SpaData spa{};
    spa.year = 2003;
    spa.month = 10;
    spa.day = 17;
    spa.hour = 12;
    spa.minute = 30;
    spa.second = 30;
    spa.deltaT = 67;
    spa.timeZone = -7;
    spa.longitude = -105.1786;
    spa.latitude = 39.742476;
    spa.elevation = 1830.14;
    spa.pressure = 820;
    spa.temperature = 11;
    spa.slope = 30;
    spa.azimuthRotation = -10;
    spa.atmosRefract = 0.5667;
    spa.function = SOLAR_ALL;
    return spa;
}

std::map<std::string, std::string> ReadTestCase()
{
    std::map<std::string, std::string> values;
    std::ifstream in(std::string(OKF_TEST_DATA) + "/solar-test-case.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string key, value;
        if (fields >> key >> value) values[key] = value;
    }
    return values;
}

// Fractional hours as hh:mm:ss, cut to the whole second as the published times are
// (the transit, 11:46:04.97, is listed as 11:46:04).
std::string HoursToClock(double hours)
{
    int seconds = static_cast<int>(hours * 3600.0);
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// True when value agrees with the published text to every digit it gives.
::testing::AssertionResult MatchesDigits(const std::string& published, double value)
{
    size_t point = published.find('.');
    int decimals = point == std::string::npos ? 0 : static_cast<int>(published.size() - point - 1);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (published == text) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "computed " << text << ", published " << published;
}

}  // namespace

TEST(Solar, PeriodicTermCounts)
{
    const int32_t l[] = {64, 34, 20, 7, 3, 1};
    const int32_t b[] = {5, 2};
    const int32_t r[] = {40, 10, 6, 2, 1};
    for (int32_t i = 0; i < SOLAR_L_COUNT; i++) EXPECT_EQ(SOLAR_L_SERIES[i].count, l[i]) << "L" << i;
    for (int32_t i = 0; i < SOLAR_B_COUNT; i++) EXPECT_EQ(SOLAR_B_SERIES[i].count, b[i]) << "B" << i;
    for (int32_t i = 0; i < SOLAR_R_COUNT; i++) EXPECT_EQ(SOLAR_R_SERIES[i].count, r[i]) << "R" << i;
    EXPECT_EQ(SOLAR_NUTATION_COUNT, 63);
    // First and last rows, so that a shifted or truncated table shows.
    EXPECT_EQ(SOLAR_L_SERIES[0].terms[0].a, 175347046.0);
    EXPECT_EQ(SOLAR_L_SERIES[0].terms[63].c, 4690.48);
    EXPECT_EQ(SOLAR_R_SERIES[4].terms[0].b, 2.56);
    EXPECT_EQ(SOLAR_NUTATION_TERMS[0].a, -171996);
    EXPECT_EQ(SOLAR_NUTATION_TERMS[62].y[0], 2);
    EXPECT_EQ(SOLAR_NUTATION_TERMS[62].a, -3);
}

TEST(Solar, PublishedCaseReproducesEveryListedValue)
{
    std::map<std::string, std::string> published = ReadTestCase();
    ASSERT_EQ(published["year"], "2003") << "test case not found under " << OKF_TEST_DATA;

    SpaData spa = PublishedCase();
    ASSERT_EQ(SolarPosition(&spa), 0);

    const std::pair<const char*, double> values[] = {
        {"julian_day", spa.jd},
        {"heliocentric_longitude", spa.l},
        {"heliocentric_latitude", spa.b},
        {"radius_vector_au", spa.r},
        {"observer_hour_angle", spa.h},
        {"nutation_longitude", spa.delPsi},
        {"nutation_obliquity", spa.delEpsilon},
        {"true_obliquity", spa.epsilon},
        {"apparent_sun_longitude", spa.lamda},
        {"geocentric_right_ascension", spa.alpha},
        {"geocentric_declination", spa.delta},
        {"topocentric_zenith", spa.zenith},
        {"topocentric_azimuth", spa.azimuth},
        {"incidence", spa.incidence},
    };
    for (const auto& [key, value] : values) {
        ASSERT_EQ(published.count(key), 1u) << key;
        EXPECT_TRUE(MatchesDigits(published[key], value)) << key;
    }
    // The published equation of time was worked out from the right ascension rounded to five
    // decimals, which moves its last digit.
    EXPECT_NEAR(spa.eot, std::stod(published["equation_of_time_minutes"]), 1e-5);
    EXPECT_EQ(HoursToClock(spa.sunrise), published["sunrise_local"]);
    EXPECT_EQ(HoursToClock(spa.sunTransit), published["transit_local"]);
    EXPECT_EQ(HoursToClock(spa.sunset), published["sunset_local"]);

    // The astronomers' azimuth is the azimuth less 180, not reduced to 0-360.
    EXPECT_DOUBLE_EQ(spa.azimuthAstro, spa.azimuth - 180.0);
    EXPECT_NEAR(spa.azimuthAstro, 14.34024, 1e-5);
}

// A day's sunrise, transit and sunset follow every input they depend on, whatever record was
// worked out just before: records of one day share them, others must not.
TEST(Solar, DayEventsFollowEachInputOfTheDay)
{
    auto events = [](const SpaData& s) {
        return std::vector<double>{s.srha, s.ssha, s.sta, s.sunTransit, s.sunrise, s.sunset};
    };
    auto after = [&](const SpaData& before, SpaData spa) {
        SpaData first = before;
        EXPECT_EQ(SolarPosition(&first), 0);
        EXPECT_EQ(SolarPosition(&spa), 0);
        return events(spa);
    };
    SpaData far = PublishedCase();
    far.year = 1950, far.month = 2, far.day = 3, far.latitude = -33, far.longitude = 151, far.timeZone = 10;
    const SpaData base = PublishedCase();
    const std::vector<double> baseEvents = after(far, base);

    SpaData laterHour = base;
    laterHour.hour = 20;
    EXPECT_EQ(after(base, laterHour), baseEvents);

    const std::pair<const char*, std::function<void(SpaData&)>> changes[] = {
        {"day", [](SpaData& s) { s.day = 18; }},
        {"month", [](SpaData& s) { s.month = 11; }},
        {"year", [](SpaData& s) { s.year = 2004; }},
        {"delta t", [](SpaData& s) { s.deltaT = 300; }},
        {"time zone", [](SpaData& s) { s.timeZone = -6; }},
        {"longitude", [](SpaData& s) { s.longitude = -100; }},
        {"latitude", [](SpaData& s) { s.latitude = 45; }},
        {"refraction", [](SpaData& s) { s.atmosRefract = 1; }},
    };
    for (const auto& [name, change] : changes) {
        SpaData spa = base;
        change(spa);
        const std::vector<double> fresh = after(far, spa);
        EXPECT_NE(fresh, baseEvents) << name;
        EXPECT_EQ(after(base, spa), fresh) << name;
        EXPECT_EQ(after(spa, base), baseEvents) << name;
    }
}

TEST(Solar, SelectorLimitsTheResults)
{
    SpaData spa = PublishedCase();
    spa.function = SOLAR_ZA;
    spa.incidence = spa.sunrise = spa.eot = 1234;
    ASSERT_EQ(SolarPosition(&spa), 0);
    EXPECT_NEAR(spa.zenith, 50.11162, 5e-6);
    EXPECT_EQ(spa.incidence, 1234);
    EXPECT_EQ(spa.sunrise, 1234);
    EXPECT_EQ(spa.eot, 1234);

    spa.function = SOLAR_ZA_RTS;
    ASSERT_EQ(SolarPosition(&spa), 0);
    EXPECT_EQ(spa.incidence, 1234);
    EXPECT_NEAR(spa.sunrise, 6.2120, 1e-3);
}

TEST(Solar, ValidationCodesInTheirOrder)
{
    const double nan = std::nan("");
    // In testing order. Case i is applied together with every later case, so that each code
    // must win over all that follow it.
    const struct {
        int32_t code;
        std::function<void(SpaData&)> spoil;
    } cases[] = {
        {1, [](SpaData& s) { s.year = 6001; }},
        {2, [](SpaData& s) { s.month = 13; }},
        {3, [](SpaData& s) { s.day = 0; }},
        {4, [](SpaData& s) { s.hour = 25; }},
        {5, [](SpaData& s) { s.minute = 60; }},
        {6, [](SpaData& s) { s.second = -1; }},
        {12, [](SpaData& s) { s.pressure = 5001; }},
        {13, [](SpaData& s) { s.temperature = -273; }},
        {5, [](SpaData& s) { s.hour = 24, s.minute = 1; }},
        {6, [](SpaData& s) { s.hour = 24, s.minute = 0, s.second = 1; }},
        {7, [](SpaData& s) { s.deltaT = -8001; }},
        {8, [](SpaData& s) { s.timeZone = 12.5; }},
        {9, [](SpaData& s) { s.longitude = -180.1; }},
        {10, [](SpaData& s) { s.latitude = 90.1; }},
        {16, [](SpaData& s) { s.atmosRefract = 5.1; }},
        {11, [](SpaData& s) { s.elevation = -6500001; }},
        {14, [](SpaData& s) { s.slope = -361; }},
        {15, [](SpaData& s) { s.azimuthRotation = 361; }},
    };
    const int32_t count = static_cast<int32_t>(sizeof cases / sizeof cases[0]);
    for (int32_t i = 0; i < count; i++) {
        SpaData spa = PublishedCase();
        for (int32_t j = count - 1; j >= i; j--) cases[j].spoil(spa);
        spa.zenith = spa.jd = spa.sunrise = 1234;
        EXPECT_EQ(SolarPosition(&spa), cases[i].code) << "case " << i;
        // Nothing is computed.
        EXPECT_EQ(spa.zenith, 1234);
        EXPECT_EQ(spa.jd, 1234);
        EXPECT_EQ(spa.sunrise, 1234);

        SpaData alone = PublishedCase();
        cases[i].spoil(alone);
        EXPECT_EQ(SolarPosition(&alone), cases[i].code) << "case " << i << " alone";
    }

    // The limits themselves are valid, and a surface matters only when the incidence is asked.
    const std::function<void(SpaData&)> valid[] = {
        [](SpaData& s) { s.year = -2000; },
        [](SpaData& s) { s.year = 6000, s.month = 12, s.day = 31; },
        [](SpaData& s) { s.hour = 24, s.minute = 0, s.second = 0; },
        [](SpaData& s) { s.pressure = 0, s.temperature = -272.9; },
        [](SpaData& s) { s.deltaT = 8000, s.timeZone = 12, s.longitude = 180, s.latitude = -90; },
        [](SpaData& s) { s.atmosRefract = -5, s.elevation = -6500000, s.slope = 360, s.azimuthRotation = -360; },
        [](SpaData& s) { s.function = SOLAR_ZA_RTS, s.slope = 1000, s.azimuthRotation = 1000; },
    };
    for (const auto& set : valid) {
        SpaData spa = PublishedCase();
        set(spa);
        EXPECT_EQ(SolarPosition(&spa), 0);
        EXPECT_TRUE(std::isfinite(spa.zenith) && std::isfinite(spa.azimuth));
    }

    // A NaN input is refused with the code of its field rather than spreading through the results.
    const std::pair<int32_t, std::function<void(SpaData&)>> nans[] = {
        {12, [nan](SpaData& s) { s.pressure = nan; }},       {13, [nan](SpaData& s) { s.temperature = nan; }},
        {7, [nan](SpaData& s) { s.deltaT = nan; }},          {8, [nan](SpaData& s) { s.timeZone = nan; }},
        {9, [nan](SpaData& s) { s.longitude = nan; }},       {10, [nan](SpaData& s) { s.latitude = nan; }},
        {16, [nan](SpaData& s) { s.atmosRefract = nan; }},   {11, [nan](SpaData& s) { s.elevation = nan; }},
        {11, [](SpaData& s) { s.elevation = HUGE_VAL; }},     {14, [nan](SpaData& s) { s.slope = nan; }},
        {15, [nan](SpaData& s) { s.azimuthRotation = nan; }},
    };
    for (const auto& [code, spoil] : nans) {
        SpaData spa = PublishedCase();
        spoil(spa);
        EXPECT_EQ(SolarPosition(&spa), code);
    }
}

TEST(Solar, HourTwentyFourIsMidnightOfTheNextDay)
{
    SpaData end = PublishedCase();
    end.hour = 24;
    end.minute = end.second = 0;
    ASSERT_EQ(SolarPosition(&end), 0);
    SpaData next = PublishedCase();
    next.day = 18;
    next.hour = next.minute = next.second = 0;
    ASSERT_EQ(SolarPosition(&next), 0);
    EXPECT_DOUBLE_EQ(end.jd, next.jd);
    EXPECT_NEAR(end.zenith, next.zenith, 1e-9);

    end.minute = 1;
    EXPECT_EQ(SolarPosition(&end), 5);
}

TEST(Solar, SurfaceFacingTheSunHasIncidenceZero)
{
    // Rounding puts the cosine of the incidence a hair above 1 for many such surfaces.
    for (int32_t minute = 0; minute < 120; minute += 3) {
        SpaData spa = PublishedCase();
        spa.hour = 6 + minute / 60;
        spa.minute = minute % 60;
        spa.function = SOLAR_ZA;
        ASSERT_EQ(SolarPosition(&spa), 0);
        spa.slope = spa.zenith;
        spa.azimuthRotation = spa.azimuthAstro;
        spa.function = SOLAR_ZA_INC;
        ASSERT_EQ(SolarPosition(&spa), 0);
        EXPECT_TRUE(std::isfinite(spa.incidence)) << spa.hour << ":" << spa.minute;
        EXPECT_LT(spa.incidence, 1e-5);
    }
}

TEST(Solar, EventsStayFiniteAtEveryLatitude)
{
    // Poles, polar circles and the tropics: every result is a number, and the events are
    // either all marked missing or all within the day.
    for (int32_t month = 1; month <= 12; month += 1) {
        for (int32_t tenth = -900; tenth <= 900; tenth += 15) {
            SpaData spa = PublishedCase();
            spa.month = month;
            spa.day = 21;
            spa.latitude = tenth / 10.0;
            spa.timeZone = 0;
            spa.longitude = 0;
            ASSERT_EQ(SolarPosition(&spa), 0);
            const double results[] = {spa.zenith, spa.azimuth, spa.incidence, spa.eot, spa.srha, spa.ssha,
                                      spa.sta,    spa.sunrise, spa.sunTransit, spa.sunset};
            for (double v : results) ASSERT_TRUE(std::isfinite(v)) << "month " << month << " latitude " << spa.latitude;
            EXPECT_GT(spa.azimuth, 0);
            EXPECT_LE(spa.azimuth, 360);
            if (spa.sunrise == SOLAR_NO_EVENT) {
                EXPECT_EQ(spa.sunset, SOLAR_NO_EVENT);
                EXPECT_EQ(spa.sunTransit, SOLAR_NO_EVENT);
                EXPECT_EQ(spa.sta, SOLAR_NO_EVENT);
            } else {
                EXPECT_GE(spa.sunrise, 0);
                EXPECT_LT(spa.sunset, 24);
                EXPECT_LT(spa.sunTransit, 24);
            }
        }
    }
}

class SolarTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSun = g_siteSun;
        savedAltitude = g_siteAltitude;
        // Former values that an uncomputed record must keep.
        for (auto& row : table)
            for (auto& record : row) {
                record = SpaData{};
                record.zenith = 777;
            }
        // The site as a new document leaves it.
        g_siteSun = SpaData{};
        g_siteSun.year = 2026;
        g_siteSun.month = 12;
        g_siteSun.day = 12;
        g_siteSun.hour = 10;
        g_siteAltitude = 0;
    }
    void TearDown() override
    {
        g_siteSun = savedSun;
        g_siteAltitude = savedAltitude;
    }

    SpaData table[SUN_TABLE_ROWS][SUN_TABLE_COLUMNS];
    SpaData savedSun;
    double savedAltitude;
};

TEST_F(SolarTable, NewDocumentSiteFillsEveryRecord)
{
    EXPECT_EQ(SolarFillSunTableInto(table), 0);
    EXPECT_NE(g_siteSun.zenith, 0);  // the site's own sun was computed
    for (int32_t m = 0; m < SUN_TABLE_ROWS; m++) {
        const SpaData& noon = table[m][12];
        ASSERT_NE(noon.sunrise, SOLAR_NO_EVENT);
        for (int32_t k = 0; k < SUN_TABLE_COLUMNS; k++) {
            const SpaData& r = table[m][k];
            EXPECT_NE(r.zenith, 777) << m << "," << k;
            EXPECT_EQ(r.pressure, 1013.25);
            EXPECT_EQ(r.year, 2026);
            EXPECT_EQ(r.month, m < 12 ? m + 1 : 12);
            EXPECT_EQ(r.day, m < 12 ? 21 : 12);
            EXPECT_EQ(r.deltaT, 67);
            EXPECT_EQ(r.temperature, 11);
            EXPECT_EQ(r.slope, 30);
            EXPECT_EQ(r.azimuthRotation, -10);
            EXPECT_EQ(r.atmosRefract, 0.5667);
            EXPECT_EQ(r.function, SOLAR_ALL);
            if (k < 24) {
                EXPECT_EQ(r.hour, k);
            }
        }
        // Event times are cut to whole minutes, toward zero.
        const double events[] = {noon.sunrise, noon.sunTransit, noon.sunset};
        for (int32_t e = 0; e < 3; e++) {
            const SpaData& r = table[m][24 + e];
            EXPECT_EQ(r.hour, static_cast<int32_t>(events[e]));
            EXPECT_EQ(r.minute, static_cast<int32_t>((events[e] - r.hour) * 60));
            EXPECT_EQ(r.second, 0);
        }
        // The minute cut off puts the sunrise record just before the sun's edge clears the
        // horizon (no refraction below it) and the sunset record just before it sets.
        EXPECT_NEAR(table[m][24].zenith, 90.96, 0.14);
        EXPECT_NEAR(table[m][26].zenith, 90.13, 0.15);
        EXPECT_LT(table[m][25].zenith, table[m][12].zenith + 0.5);
    }
}

// A table whose records were all computed depends on the site alone, whatever the table
// held before, so the table of a site made again is the one made first, to the byte; a
// record left uncomputed keeps what its own table held.
TEST_F(SolarTable, TableOfASiteMadeAgainIsTheSame)
{
    typedef SpaData Table[SUN_TABLE_ROWS][SUN_TABLE_COLUMNS];
    typedef std::vector<SpaData> Records;
    auto fill = [&](double latitude, unsigned char former) {
        Records t(SUN_TABLE_ROWS * SUN_TABLE_COLUMNS);
        std::memset(static_cast<void*>(t.data()), former, t.size() * sizeof(SpaData));
        g_siteSun.latitude = latitude;
        EXPECT_EQ(SolarFillSunTableInto(*reinterpret_cast<Table*>(t.data())) == 0, latitude < 60) << latitude;
        return t;
    };
    // Every member but the padding after the selector.
    auto same = [](const SpaData& a, const SpaData& b) {
        const size_t head = offsetof(SpaData, function) + sizeof(a.function), tail = offsetof(SpaData, jd);
        const char* p = reinterpret_cast<const char*>(&a);
        const char* q = reinterpret_cast<const char*>(&b);
        return std::memcmp(p, q, head) == 0 && std::memcmp(p + tail, q + tail, sizeof(SpaData) - tail) == 0;
    };
    auto differences = [&](const Records& a, const Records& b) {
        int32_t n = 0;
        for (size_t i = 0; i < a.size(); i++) n += same(a[i], b[i]) ? 0 : 1;
        return n;
    };
    const Records first = fill(45, 0xAB);
    fill(30, 0x00);
    const Records again = fill(45, 0xCD);  // made anew: another site came between
    const Records kept = fill(45, 0x11);   // the same site twice running
    EXPECT_EQ(differences(first, again), 0);
    EXPECT_EQ(differences(first, kept), 0);
    EXPECT_EQ(differences(first, fill(30, 0xAB)), SUN_TABLE_ROWS * SUN_TABLE_COLUMNS);
    // A polar winter leaves the event records of its dark days as each table had them.
    const Records polarA = fill(78.2, 0xAB), polarB = fill(78.2, 0xCD);
    EXPECT_TRUE(same(polarA[12], polarB[12]));  // January's noon
    EXPECT_FALSE(same(polarA[24], polarB[24]));  // January's sunrise
}

TEST_F(SolarTable, SiteRowTakesTheSiteDateAndTime)
{
    g_siteSun.minute = 30;
    g_siteSun.second = 15;
    g_siteSun.latitude = 48.85;
    g_siteSun.longitude = 2.35;
    g_siteSun.timeZone = 1;
    g_siteAltitude = 1000;
    EXPECT_EQ(SolarFillSunTableInto(table), 0);
    double pressure = 1013.25 * std::pow(1 - 0.0065 * 1000 / 288, 5.255);
    EXPECT_NEAR(table[3][7].pressure, pressure, 1e-9);
    EXPECT_NEAR(pressure, 898.71, 0.01);
    EXPECT_EQ(table[3][7].elevation, 1000);
    EXPECT_EQ(table[3][7].latitude, 48.85);
    EXPECT_EQ(table[3][7].minute, 0);
    EXPECT_EQ(table[12][7].minute, 30);
    EXPECT_EQ(table[12][7].second, 15);
    EXPECT_EQ(table[12][25].second, 0);
    // The site record keeps its own inputs: no pressure is set on it.
    EXPECT_EQ(g_siteSun.pressure, 0);
    // A record of the table is what SolarPosition makes of its own inputs.
    SpaData check = table[12][7];
    ASSERT_EQ(SolarPosition(&check), 0);
    EXPECT_EQ(check.zenith, table[12][7].zenith);
}

TEST_F(SolarTable, PolarWinterLeavesEventRecordsUncomputed)
{
    g_siteSun.latitude = 78.2;  // a polar night from late October to mid-February
    g_siteSun.longitude = 15.6;
    g_siteSun.timeZone = 1;
    int32_t sum = SolarFillSunTableInto(table);

    int32_t missingRows = 0;
    for (int32_t m = 0; m < SUN_TABLE_ROWS; m++) {
        const SpaData& noon = table[m][12];
        for (int32_t k = 0; k < 24; k++) EXPECT_NE(table[m][k].zenith, 777) << m << "," << k;
        if (noon.sunrise != SOLAR_NO_EVENT) {
            for (int32_t e = 24; e < 27; e++) EXPECT_NE(table[m][e].zenith, 777) << m << "," << e;
            continue;
        }
        missingRows++;
        EXPECT_EQ(noon.sunTransit, SOLAR_NO_EVENT);
        EXPECT_EQ(noon.sunset, SOLAR_NO_EVENT);
        EXPECT_EQ(noon.srha, SOLAR_NO_EVENT);
        EXPECT_EQ(noon.ssha, SOLAR_NO_EVENT);
        EXPECT_EQ(noon.sta, SOLAR_NO_EVENT);
        for (int32_t e = 24; e < 27; e++) {
            EXPECT_EQ(table[m][e].zenith, 777) << m << "," << e;
            EXPECT_EQ(table[m][e].hour, -99999);
        }
    }
    // Winter (and the midnight sun of summer) at least in January, November, December and the
    // site's own date, 12 December.
    for (int32_t m : {0, 10, 11, 12}) EXPECT_EQ(table[m][12].sunrise, SOLAR_NO_EVENT) << m;
    EXPECT_GT(table[11][12].zenith, 90);
    // Each uncomputed event record adds its hour's code.
    EXPECT_EQ(sum, missingRows * 3 * 4);
}

TEST_F(SolarTable, InvalidSiteIsCountedAndKept)
{
    g_siteSun.timeZone = 13;
    g_siteSun.zenith = 555;
    // Event times come from noon records that were never computed: 0 (a valid hour) in most
    // rows, values no hour can hold in two.
    table[0][12].sunrise = 1e300;
    table[1][12].sunset = std::nan("");
    int32_t sum = SolarFillSunTableInto(table);
    EXPECT_EQ(g_siteSun.zenith, 555);
    EXPECT_EQ(table[0][24].hour, -99999);
    EXPECT_EQ(table[1][26].hour, -99999);
    EXPECT_EQ(table[5][5].zenith, 777);
    // Every record fails on the time zone, but for the two whose hour fails first.
    EXPECT_EQ(sum, 350 * 8 + 2 * 4);
}
