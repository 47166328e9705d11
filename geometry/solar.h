#pragma once
// The sun over the site: the solar position algorithm of Reda and Andreas (NREL, 2004)
// in its edition with whole seconds, and the document's 13 x 27 sun table.
#include <cstdint>

// Which results SolarPosition computes.
enum SolarSelector : int32_t {
    SOLAR_ZA = 0,           // zenith and azimuth
    SOLAR_ZA_INC = 1,       // and the incidence angle on the surface
    SOLAR_ZA_RTS = 2,       // and sunrise, transit and sunset
    SOLAR_ALL = 3,
};

struct SpaData {
    // Inputs.
    int32_t year, month, day, hour, minute, second;
    double deltaT;            // seconds, TT - UT
    double timeZone;          // hours, east positive, within +-12
    double longitude;         // degrees, east positive
    double latitude;          // degrees, north positive
    double elevation;         // metres
    double pressure;          // millibars
    double temperature;       // degrees Celsius
    double slope;             // surface slope, degrees from horizontal
    double azimuthRotation;   // surface azimuth, degrees from south, east negative
    double atmosRefract;      // refraction at sunrise and sunset, degrees
    int32_t function;         // SolarSelector

    // Intermediate results, in the published order.
    double jd, jc, jde, jce, jme;
    double l, b, r;                   // heliocentric longitude, latitude (degrees), radius (AU)
    double theta, beta;               // geocentric longitude and latitude
    double x0, x1, x2, x3, x4;        // nutation arguments
    double delPsi, delEpsilon;        // nutation in longitude and obliquity
    double epsilon0, epsilon;         // mean and true obliquity
    double delTau;                    // aberration correction
    double lamda;                     // apparent sun longitude
    double nu0, nu;                   // mean and apparent sidereal time at Greenwich
    double alpha, delta;              // geocentric right ascension and declination
    double h;                         // observer hour angle
    double xi;                        // equatorial horizontal parallax
    double delAlpha;                  // parallax in right ascension
    double deltaPrime, alphaPrime, hPrime;  // topocentric declination, right ascension, hour angle
    double e0, delE, e;               // topocentric elevation without refraction, correction, with
    double eot;                       // equation of time, minutes
    double srha, ssha, sta;           // hour angles at sunrise and sunset, transit altitude

    // Results.
    double zenith;
    double azimuthAstro;      // westward from south, (-180, 180]
    double azimuth;           // eastward from north, (0, 360]
    double incidence;
    double sunTransit, sunrise, sunset;  // local hours, fractional; -99999 when there is none
};

constexpr int32_t SUN_TABLE_ROWS = 13;     // the 21st of each month, then the site's date
constexpr int32_t SUN_TABLE_COLUMNS = 27;  // hours 0-23, sunrise, transit, sunset

// Marks the hour angles, transit altitude and event times of a day without sunrise or sunset.
constexpr double SOLAR_NO_EVENT = -99999;

// The site's sun: date, time, time zone, longitude and latitude as the site settings hold them.
extern SpaData g_siteSun;
// The site's altitude in metres.
extern double g_siteAltitude;

// Validates the inputs and computes the results the selector asks for. Returns 0, or the code of
// the first invalid input, in which case every intermediate and result field keeps its value.
int32_t SolarPosition(SpaData* spa);

// Air pressure in millibars of the standard atmosphere at an altitude in metres.
double SolarPressureAtAltitude(double altitude);
// The inputs shared by every sun of the site: its time zone and place from g_siteSun, the
// given altitude and pressure, and the fixed atmosphere and surface. The caller sets the
// date and time.
void SolarSetSiteInputs(SpaData* record, double altitude, double pressure);

// Runs SolarPosition on g_siteSun, then refills a sun table from the site (rows 0-11 the 21st
// of each month of the site's year, row 12 the site's date; columns 0-23 the hours, 24 sunrise,
// 25 transit, 26 sunset). Returns the sum of the 352 codes, 0 when every record was computed.
int32_t SolarFillSunTableInto(SpaData table[SUN_TABLE_ROWS][SUN_TABLE_COLUMNS]);
