#include "geometry/solar.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "geometry/solar_terms.h"
#include "geometry/vector.h"

SpaData g_siteSun{};
double g_siteAltitude = 0;

namespace {

constexpr double SUN_RADIUS = 0.26667;  // degrees
constexpr double EARTH_FLATTENING = 0.99664719;
constexpr double EARTH_RADIUS = 6378140.0;  // metres

double LimitDegrees(double degrees)
{
    degrees /= 360.0;
    double limited = 360.0 * (degrees - std::floor(degrees));
    if (limited < 0) limited += 360.0;
    return limited;
}

double LimitDegrees180(double degrees)
{
    degrees /= 180.0;
    double limited = 180.0 * (degrees - std::floor(degrees));
    if (limited < 0) limited += 180.0;
    return limited;
}

double LimitDegrees180pm(double degrees)
{
    degrees /= 360.0;
    double limited = 360.0 * (degrees - std::floor(degrees));
    if (limited < -180.0)
        limited += 360.0;
    else if (limited > 180.0)
        limited -= 360.0;
    return limited;
}

double LimitZeroToOne(double value)
{
    double limited = value - std::floor(value);
    if (limited < 0.0) limited += 1.0;
    return limited;
}

double LimitMinutes(double minutes)
{
    if (minutes < -20.0) return minutes + 1440.0;
    if (minutes > 20.0) return minutes - 1440.0;
    return minutes;
}

// Rounding can push a sine or cosine just past 1 when the sun stands at the zenith or the
// surface faces it; asin and acos would then answer NaN.
double ClampUnit(double value) { return value > 1.0 ? 1.0 : (value < -1.0 ? -1.0 : value); }

double DayFractionToLocalHours(double dayFraction, double timeZone)
{
    return 24.0 * LimitZeroToOne(dayFraction + timeZone / 24.0);
}

double ThirdOrderPolynomial(double a, double b, double c, double d, double x)
{
    return ((a * x + b) * x + c) * x + d;
}

int32_t ValidateInputs(const SpaData* spa)
{
    // Written so that a NaN fails every range.
    if (spa->year < -2000 || spa->year > 6000) return 1;
    if (spa->month < 1 || spa->month > 12) return 2;
    if (spa->day < 1 || spa->day > 31) return 3;
    if (spa->hour < 0 || spa->hour > 24) return 4;
    if (spa->minute < 0 || spa->minute > 59) return 5;
    if (spa->second < 0 || spa->second > 59) return 6;
    if (!(spa->pressure >= 0 && spa->pressure <= 5000)) return 12;
    if (!(spa->temperature > -273 && spa->temperature <= 6000)) return 13;
    if (spa->hour == 24 && spa->minute > 0) return 5;
    if (spa->hour == 24 && spa->second > 0) return 6;
    if (!(std::fabs(spa->deltaT) <= 8000)) return 7;
    if (!(std::fabs(spa->timeZone) <= 12)) return 8;
    if (!(std::fabs(spa->longitude) <= 180)) return 9;
    if (!(std::fabs(spa->latitude) <= 90)) return 10;
    if (!(std::fabs(spa->atmosRefract) <= 5)) return 16;
    if (!(spa->elevation >= -6500000 && std::isfinite(spa->elevation))) return 11;
    if (spa->function == SOLAR_ZA_INC || spa->function == SOLAR_ALL) {
        if (!(std::fabs(spa->slope) <= 360)) return 14;
        if (!(std::fabs(spa->azimuthRotation) <= 360)) return 15;
    }
    return 0;
}

double JulianDay(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                 double timeZone)
{
    double dayDecimal = day + (hour - timeZone + (minute + second / 60.0) / 60.0) / 24.0;
    if (month < 3) {
        month += 12;
        year--;
    }
    double julianDay = std::trunc(365.25 * (year + 4716.0)) + std::trunc(30.6001 * (month + 1)) + dayDecimal - 1524.5;
    if (julianDay > 2299160.0) {
        double a = std::trunc(year / 100.0);
        julianDay += 2 - a + std::trunc(a / 4);
    }
    return julianDay;
}

double EarthSeries(const SolarTermSeries* series, int32_t count, double jme)
{
    double sum = 0;
    double power = 1;
    for (int32_t i = 0; i < count; i++) {
        double terms = 0;
        for (int32_t j = 0; j < series[i].count; j++) {
            const SolarEarthTerm& t = series[i].terms[j];
            terms += t.a * std::cos(t.b + t.c * jme);
        }
        sum += terms * power;
        power *= jme;
    }
    return sum / 1.0e8;
}

void Nutation(double jce, const double x[5], double* delPsi, double* delEpsilon)
{
    double sumPsi = 0, sumEpsilon = 0;
    for (int32_t i = 0; i < SOLAR_NUTATION_COUNT; i++) {
        const SolarNutationTerm& t = SOLAR_NUTATION_TERMS[i];
        double argument = 0;
        for (int32_t j = 0; j < 5; j++) argument += x[j] * t.y[j];
        argument = DegToRad(argument);
        sumPsi += (t.a + jce * t.b) * std::sin(argument);
        sumEpsilon += (t.c + jce * t.d) * std::cos(argument);
    }
    *delPsi = sumPsi / 36000000.0;
    *delEpsilon = sumEpsilon / 36000000.0;
}

// From the Julian day and delta_t to the geocentric right ascension and declination.
void GeocentricSun(SpaData* spa)
{
    spa->jc = (spa->jd - 2451545.0) / 36525.0;
    spa->jde = spa->jd + spa->deltaT / 86400.0;
    spa->jce = (spa->jde - 2451545.0) / 36525.0;
    spa->jme = spa->jce / 10.0;

    spa->l = LimitDegrees(RadToDeg(EarthSeries(SOLAR_L_SERIES, SOLAR_L_COUNT, spa->jme)));
    spa->b = RadToDeg(EarthSeries(SOLAR_B_SERIES, SOLAR_B_COUNT, spa->jme));
    spa->r = EarthSeries(SOLAR_R_SERIES, SOLAR_R_COUNT, spa->jme);

    spa->theta = spa->l + 180.0;
    if (spa->theta >= 360.0) spa->theta -= 360.0;
    spa->beta = -spa->b;

    double jce = spa->jce;
    spa->x0 = ThirdOrderPolynomial(1.0 / 189474.0, -0.0019142, 445267.11148, 297.85036, jce);
    spa->x1 = ThirdOrderPolynomial(-1.0 / 300000.0, -0.0001603, 35999.05034, 357.52772, jce);
    spa->x2 = ThirdOrderPolynomial(1.0 / 56250.0, 0.0086972, 477198.867398, 134.96298, jce);
    spa->x3 = ThirdOrderPolynomial(1.0 / 327270.0, -0.0036825, 483202.017538, 93.27191, jce);
    spa->x4 = ThirdOrderPolynomial(1.0 / 450000.0, 0.0020708, -1934.136261, 125.04452, jce);
    const double x[5] = {spa->x0, spa->x1, spa->x2, spa->x3, spa->x4};
    Nutation(jce, x, &spa->delPsi, &spa->delEpsilon);

    double u = spa->jme / 10.0;
    spa->epsilon0 =
        84381.448 +
        u * (-4680.93 +
             u * (-1.55 +
                  u * (1999.25 + u * (-51.38 + u * (-249.67 + u * (-39.05 + u * (7.12 + u * (27.87 + u * (5.79 + u * 2.45)))))))));
    spa->epsilon = spa->delEpsilon + spa->epsilon0 / 3600.0;
    spa->delTau = -20.4898 / (3600.0 * spa->r);
    spa->lamda = spa->theta + spa->delPsi + spa->delTau;

    spa->nu0 = LimitDegrees(280.46061837 + 360.98564736629 * (spa->jd - 2451545.0) +
                            spa->jc * spa->jc * (0.000387933 - spa->jc / 38710000.0));
    spa->nu = spa->nu0 + spa->delPsi * std::cos(DegToRad(spa->epsilon));

    double lamdaRad = DegToRad(spa->lamda);
    double epsilonRad = DegToRad(spa->epsilon);
    double betaRad = DegToRad(spa->beta);
    spa->alpha = LimitDegrees(RadToDeg(std::atan2(
        std::sin(lamdaRad) * std::cos(epsilonRad) - std::tan(betaRad) * std::sin(epsilonRad), std::cos(lamdaRad))));
    spa->delta = RadToDeg(std::asin(
        ClampUnit(std::sin(betaRad) * std::cos(epsilonRad) + std::cos(betaRad) * std::sin(epsilonRad) * std::sin(lamdaRad))));
}

double SunMeanLongitude(double jme)
{
    return LimitDegrees(280.4664567 +
                        jme * (360007.6982779 +
                               jme * (0.03032028 + jme * (1 / 49931.0 + jme * (-1 / 15300.0 + jme * (-1 / 2000000.0))))));
}

double TopocentricElevation(double latitude, double deltaPrime, double hPrime)
{
    double latRad = DegToRad(latitude);
    double deltaPrimeRad = DegToRad(deltaPrime);
    return RadToDeg(std::asin(ClampUnit(std::sin(latRad) * std::sin(deltaPrimeRad) +
                                           std::cos(latRad) * std::cos(deltaPrimeRad) * std::cos(DegToRad(hPrime)))));
}

// The hour angle at sunrise and sunset, or SOLAR_NO_EVENT when the sun stays above or below h0'.
double HourAngleAtRiseSet(double latitude, double deltaZero, double h0Prime)
{
    double latRad = DegToRad(latitude);
    double deltaZeroRad = DegToRad(deltaZero);
    double denominator = std::cos(latRad) * std::cos(deltaZeroRad);
    if (denominator == 0) return SOLAR_NO_EVENT;
    double argument = (std::sin(DegToRad(h0Prime)) - std::sin(latRad) * std::sin(deltaZeroRad)) / denominator;
    if (!(std::fabs(argument) <= 1)) return SOLAR_NO_EVENT;
    return LimitDegrees180(RadToDeg(std::acos(argument)));
}

// Interpolates a right ascension or declination over the days before, of and after the date.
double InterpolateDays(const double values[3], double n)
{
    double a = values[1] - values[0];
    double b = values[2] - values[1];
    if (std::fabs(a) >= 2.0) a = LimitZeroToOne(a);
    if (std::fabs(b) >= 2.0) b = LimitZeroToOne(b);
    return values[1] + n * (a + b + (b - a) * n) / 2.0;
}

enum { RISE = 0, TRANSIT = 1, SET = 2 };

// The correction of the approximate rise or set time; a sun that rises and sets at its
// transit (hour angle 0) or a pole leaves nothing to divide by, and the approximation stands.
double RiseOrSetTime(const double m[3], const double altitude[3], const double deltaPrime[3], double latitude,
                     const double hPrime[3], double h0Prime, int32_t event)
{
    double denominator = 360.0 * std::cos(DegToRad(deltaPrime[event])) * std::cos(DegToRad(latitude)) *
                         std::sin(DegToRad(hPrime[event]));
    double correction = (altitude[event] - h0Prime) / denominator;
    if (denominator == 0 || !std::isfinite(correction)) return m[event];
    return m[event] + correction;
}

// The sunrise, transit and sunset of a record's day: they depend on its date and the site
// only, not on its hour.
struct DayEvents {
    double srha, ssha, sta, sunTransit, sunrise, sunset;
};

DayEvents ComputeDayEvents(const SpaData* spa)
{
    double h0Prime = -(SUN_RADIUS + spa->atmosRefract);
    DayEvents events;

    // The day at 0 h UT, then the day before, of and after it with no delta_t.
    SpaData day = *spa;
    day.hour = day.minute = day.second = 0;
    day.timeZone = 0.0;
    day.jd = JulianDay(day.year, day.month, day.day, 0, 0, 0, 0.0);
    GeocentricSun(&day);
    double nu = day.nu;

    double alpha[3], delta[3];
    day.deltaT = 0;
    day.jd--;
    for (int32_t i = 0; i < 3; i++) {
        GeocentricSun(&day);
        alpha[i] = day.alpha;
        delta[i] = day.delta;
        day.jd++;
    }

    double m[3];
    m[TRANSIT] = (alpha[1] - spa->longitude - nu) / 360.0;
    double h0 = HourAngleAtRiseSet(spa->latitude, delta[1], h0Prime);
    if (h0 < 0) {
        events.srha = events.ssha = events.sta = SOLAR_NO_EVENT;
        events.sunTransit = events.sunrise = events.sunset = SOLAR_NO_EVENT;
        return events;
    }

    m[RISE] = LimitZeroToOne(m[TRANSIT] - h0 / 360.0);
    m[SET] = LimitZeroToOne(m[TRANSIT] + h0 / 360.0);
    m[TRANSIT] = LimitZeroToOne(m[TRANSIT]);

    double alphaPrime[3], deltaPrime[3], hPrime[3], altitude[3];
    for (int32_t i = 0; i < 3; i++) {
        double nuEvent = nu + 360.985647 * m[i];
        double n = m[i] + spa->deltaT / 86400.0;
        alphaPrime[i] = InterpolateDays(alpha, n);
        deltaPrime[i] = InterpolateDays(delta, n);
        hPrime[i] = LimitDegrees180pm(nuEvent + spa->longitude - alphaPrime[i]);
        altitude[i] = TopocentricElevation(spa->latitude, deltaPrime[i], hPrime[i]);
    }

    events.srha = hPrime[RISE];
    events.ssha = hPrime[SET];
    events.sta = altitude[TRANSIT];
    events.sunTransit = DayFractionToLocalHours(m[TRANSIT] - hPrime[TRANSIT] / 360.0, spa->timeZone);
    events.sunrise = DayFractionToLocalHours(
        RiseOrSetTime(m, altitude, deltaPrime, spa->latitude, hPrime, h0Prime, RISE), spa->timeZone);
    events.sunset = DayFractionToLocalHours(
        RiseOrSetTime(m, altitude, deltaPrime, spa->latitude, hPrime, h0Prime, SET), spa->timeZone);
    return events;
}

// Everything ComputeDayEvents reads, the reals by their bits.
struct DayKey {
    int32_t date[3];
    uint64_t reals[5];

    bool operator==(const DayKey& o) const
    {
        return std::memcmp(date, o.date, sizeof date) == 0 && std::memcmp(reals, o.reals, sizeof reals) == 0;
    }
};

DayKey DayKeyOf(const SpaData* spa)
{
    DayKey key{{spa->year, spa->month, spa->day}, {}};
    const double reals[5] = {spa->deltaT, spa->timeZone, spa->longitude, spa->latitude, spa->atmosRefract};
    std::memcpy(key.reals, reals, sizeof key.reals);
    return key;
}

void EquationOfTimeAndEvents(SpaData* spa)
{
    spa->eot = LimitMinutes(4.0 * (SunMeanLongitude(spa->jme) - 0.0057183 - spa->alpha +
                                   spa->delPsi * std::cos(DegToRad(spa->epsilon))));

    // The sun table asks for each day 27 times in a row; the day's events take three
    // quarters of a record's work.
    static bool known = false;
    static DayKey lastKey;
    static DayEvents last;
    const DayKey key = DayKeyOf(spa);
    if (!known || !(key == lastKey)) {
        last = ComputeDayEvents(spa);
        lastKey = key;
        known = true;
    }
    spa->srha = last.srha;
    spa->ssha = last.ssha;
    spa->sta = last.sta;
    spa->sunTransit = last.sunTransit;
    spa->sunrise = last.sunrise;
    spa->sunset = last.sunset;
}

// Whole hours and minutes of a fractional hour, truncated toward zero. A value no int holds
// becomes an hour the validation refuses.
void SplitHours(double hours, int32_t* hour, int32_t* minute)
{
    if (!(std::fabs(hours) < INT_MAX)) {
        *hour = static_cast<int32_t>(SOLAR_NO_EVENT);
        *minute = 0;
        return;
    }
    *hour = static_cast<int32_t>(hours);
    *minute = static_cast<int32_t>((hours - *hour) * 60.0);
}

int32_t FillRow(SpaData row[SUN_TABLE_COLUMNS], int32_t year, int32_t month, int32_t day, int32_t minute, int32_t second,
                double altitude, double pressure)
{
    int32_t sum = 0;
    for (int32_t k = 0; k < 24; k++) {
        SpaData* record = &row[k];
        record->year = year;
        record->month = month;
        record->day = day;
        record->hour = k;
        record->minute = minute;
        record->second = second;
        SolarSetSiteInputs(record, altitude, pressure);
        sum += SolarPosition(record);
    }
    const double events[3] = {row[12].sunrise, row[12].sunTransit, row[12].sunset};
    for (int32_t e = 0; e < 3; e++) {
        SpaData* record = &row[24 + e];
        record->year = year;
        record->month = month;
        record->day = day;
        SplitHours(events[e], &record->hour, &record->minute);
        record->second = 0;
        SolarSetSiteInputs(record, altitude, pressure);
        sum += SolarPosition(record);
    }
    return sum;
}

}  // namespace

int32_t SolarPosition(SpaData* spa)
{
    int32_t result = ValidateInputs(spa);
    if (result != 0) return result;

    spa->jd = JulianDay(spa->year, spa->month, spa->day, spa->hour, spa->minute, spa->second, spa->timeZone);
    GeocentricSun(spa);

    spa->h = LimitDegrees(spa->nu + spa->longitude - spa->alpha);
    spa->xi = 8.794 / (3600.0 * spa->r);

    // Parallax of the observer on the flattened Earth.
    double latRad = DegToRad(spa->latitude);
    double xiRad = DegToRad(spa->xi);
    double hRad = DegToRad(spa->h);
    double deltaRad = DegToRad(spa->delta);
    double u = std::atan(EARTH_FLATTENING * std::tan(latRad));
    double y = EARTH_FLATTENING * std::sin(u) + spa->elevation * std::sin(latRad) / EARTH_RADIUS;
    double x = std::cos(u) + spa->elevation * std::cos(latRad) / EARTH_RADIUS;
    double delAlphaRad =
        std::atan2(-x * std::sin(xiRad) * std::sin(hRad), std::cos(deltaRad) - x * std::sin(xiRad) * std::cos(hRad));
    spa->deltaPrime = RadToDeg(std::atan2((std::sin(deltaRad) - y * std::sin(xiRad)) * std::cos(delAlphaRad),
                                             std::cos(deltaRad) - x * std::sin(xiRad) * std::cos(hRad)));
    spa->delAlpha = RadToDeg(delAlphaRad);
    spa->alphaPrime = spa->alpha + spa->delAlpha;
    spa->hPrime = spa->h - spa->delAlpha;

    spa->e0 = TopocentricElevation(spa->latitude, spa->deltaPrime, spa->hPrime);
    spa->delE = 0;
    if (spa->e0 >= -(SUN_RADIUS + spa->atmosRefract)) {
        double correction = (spa->pressure / 1010.0) * (283.0 / (273.0 + spa->temperature)) * 1.02 /
                            (60.0 * std::tan(DegToRad(spa->e0 + 10.3 / (spa->e0 + 5.11))));
        // Far below the horizon the formula can divide by zero; no correction is better than NaN.
        if (std::isfinite(correction)) spa->delE = correction;
    }
    spa->e = spa->e0 + spa->delE;
    spa->zenith = 90.0 - spa->e;

    double hPrimeRad = DegToRad(spa->hPrime);
    spa->azimuthAstro = RadToDeg(std::atan2(
        std::sin(hPrimeRad), std::cos(hPrimeRad) * std::sin(latRad) - std::tan(DegToRad(spa->deltaPrime)) * std::cos(latRad)));
    if (spa->azimuthAstro <= -180.0) spa->azimuthAstro = 180.0;
    spa->azimuth = spa->azimuthAstro + 180.0;

    if (spa->function == SOLAR_ZA_INC || spa->function == SOLAR_ALL) {
        double zenithRad = DegToRad(spa->zenith);
        double slopeRad = DegToRad(spa->slope);
        spa->incidence = RadToDeg(std::acos(
            ClampUnit(std::cos(zenithRad) * std::cos(slopeRad) +
                      std::sin(slopeRad) * std::sin(zenithRad) * std::cos(DegToRad(spa->azimuthAstro - spa->azimuthRotation)))));
    }
    if (spa->function == SOLAR_ZA_RTS || spa->function == SOLAR_ALL) EquationOfTimeAndEvents(spa);
    return 0;
}

double SolarPressureAtAltitude(double altitude)
{
    return 1013.25 * std::pow(1 - 0.0065 * altitude / 288, 5.255);
}

void SolarSetSiteInputs(SpaData* record, double altitude, double pressure)
{
    record->deltaT = 67;
    record->timeZone = g_siteSun.timeZone;
    record->longitude = g_siteSun.longitude;
    record->latitude = g_siteSun.latitude;
    record->elevation = altitude;
    record->pressure = pressure;
    record->temperature = 11;
    record->slope = 30;
    record->azimuthRotation = -10;
    record->atmosRefract = 0.5667;
    record->function = SOLAR_ALL;
}

namespace {

// What a sun table is made from; everything else in its records is fixed.
struct TableSite {
    double timeZone, longitude, latitude, altitude;
    int32_t year, month, day, minute, second;
    bool operator==(const TableSite& o) const
    {
        return timeZone == o.timeZone && longitude == o.longitude && latitude == o.latitude && altitude == o.altitude &&
               year == o.year && month == o.month && day == o.day && minute == o.minute && second == o.second;
    }
};

// The last table made, kept whole: opening or merging a project of the site the open one
// has (a new project's, most often) costs a copy instead of 351 positions. Only a table of
// which every record was computed is kept: a record the calculation refuses keeps what
// the table it goes into held, which no copy could know.
struct LastTable {
    bool made = false;
    TableSite site{};
    int32_t sum = 0;
    SpaData table[SUN_TABLE_ROWS][SUN_TABLE_COLUMNS];
};
LastTable s_lastTable;

}  // namespace

int32_t SolarFillSunTableInto(SpaData table[SUN_TABLE_ROWS][SUN_TABLE_COLUMNS])
{
    const double altitude = g_siteAltitude;
    const TableSite site{g_siteSun.timeZone, g_siteSun.longitude, g_siteSun.latitude, altitude, g_siteSun.year,
                         g_siteSun.month,    g_siteSun.day,       g_siteSun.minute,   g_siteSun.second};
    int32_t sum = SolarPosition(&g_siteSun);
    LastTable& last = s_lastTable;
    if (last.made && last.site == site) {
        std::memcpy(table, last.table, sizeof last.table);
        return sum + last.sum;
    }
    const double pressure = SolarPressureAtAltitude(altitude);
    int32_t rows = 0;
    for (int32_t m = 0; m < 12; m++) rows += FillRow(table[m], site.year, m + 1, 21, 0, 0, altitude, pressure);
    rows += FillRow(table[12], site.year, site.month, site.day, site.minute, site.second, altitude, pressure);
    last.made = rows == 0;
    if (last.made) {
        std::memcpy(last.table, table, sizeof last.table);
        last.site = site;
        last.sum = rows;
    }
    return sum + rows;
}
