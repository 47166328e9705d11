#pragma once
// Global settings that a project carries besides its records: the site's climate, the
// drawing style, the placement line, the projectile, the optimiser's sizes and the
// texts of the distribution display. NewDocument puts them back to the values below.
#include <cstdint>
#include <string>

constexpr int32_t CLIMATE_BLOCKS = 10;  // minimal and maximal temperature, humidity, ...
constexpr int32_t CLIMATE_MONTHS = 12;
constexpr int32_t WIND_ROSE_SIZE = 8;   // North, North-East, ..., North-West

// Site. The altitude (g_siteAltitude) and the sun record (g_siteSun) belong to the solar
// module; the heading is not saved.
extern double g_siteHeading;  // radians; imports and placements turn by it
extern double g_outsideTemp;  // °C
extern double g_insideTemp;   // °C
// Block-major: element CLIMATE_MONTHS * block + month, January first.
extern double g_climateMonthly[CLIMATE_BLOCKS * CLIMATE_MONTHS];
extern double g_windRose[WIND_ROSE_SIZE];

// Placement line from the current user's origin; not saved.
extern double g_placementLength;  // metres
extern double g_placementAngle;   // radians from +x
extern int32_t g_placementSegments;

// The thrown ball drawn by the 3D view; not saved.
extern double g_launchAngle;  // degrees
extern double g_launchSpeed;  // m/s
extern double g_projectileMass;  // kg; also the mass of a path asked for without one
extern double g_projectileDiameter;  // metres
extern double g_flightDuration;  // seconds
// Far limit of the OpenGL views' projections, metres, at least 1; not reset by a new
// document. The flight form edits it under this name ("Visibility"); the views and the
// project file read and keep it as g_farDistance (model/io/project_file.h), the same value.
extern double g_visibility;

// Units offered by the origin form, kept for the session: 1..10.
extern int32_t g_primaryUnit;
extern int32_t g_secondaryUnit;
// Frames of the animation along the camera path, at least 1; not saved.
extern int32_t g_animationFrames;

// Line width, colour, smoothing and stipple that the style tools apply.
extern int32_t g_styleIndexes[4];
// Web plug-in queries on (1) or off (0).
extern int32_t g_pluginFlag;
// The web plug-in server's host and request path, and the program that opens PDF
// documents (empty: the desktop's default application); process-wide, not saved, not
// reset by a new document. The path takes a followed link's address whole, however long.
constexpr int32_t SETTING_TEXT_SIZE = 256;
extern char g_pluginHost[SETTING_TEXT_SIZE];
extern std::string g_pluginPath;
extern char g_pdfViewer[SETTING_TEXT_SIZE];

// Optimiser: 0 plain genes scored by the fitness procedure, 1 space layout.
extern int32_t g_optimiserMode;
extern int32_t g_optimiserPopulation;
extern int32_t g_optimiserGeneCount;
extern int32_t g_optimiserGenerations;
// Two values the project file keeps after the optimiser's sizes; nothing else reads them.
extern int32_t g_optimiserSpare[2];

// The distribution display; only its four texts are reset by a new document.
struct DistributionSettings {
    char* title;
    char* source;
    int32_t width;
    int32_t height;
    int32_t radius;
    int32_t offset;
    int32_t style;
    char* intervals;       // class bounds separated by "-"
    char* intervalLabels;  // one label per class, separated by tabs
    int32_t field;
    int32_t* intervalCounts;
};
extern DistributionSettings g_distribution;

// The values of a new document, as listed above.
void SettingsReset();
// Frees the distribution texts (at exit).
void SettingsRelease();
