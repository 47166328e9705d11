#include "model/settings.h"

#include <cstdlib>
#include <cstring>

#include "model/material.h"

double g_siteHeading = 0.0;
double g_outsideTemp = -5.0;
double g_insideTemp = 18.5;
double g_climateMonthly[CLIMATE_BLOCKS * CLIMATE_MONTHS] = {};
double g_windRose[WIND_ROSE_SIZE] = {};

double g_placementLength = 0.0;
double g_placementAngle = 0.0;
int32_t g_placementSegments = 1;

double g_launchAngle = 45.0;
double g_launchSpeed = 10.0;
double g_projectileMass = 5.0;
double g_projectileDiameter = 0.1;
double g_flightDuration = 1.0;
double g_visibility = 100.0;
int32_t g_primaryUnit = 5;
int32_t g_secondaryUnit = 1;
int32_t g_animationFrames = 250;

int32_t g_styleIndexes[4] = {1, 1, 1, 0};
int32_t g_pluginFlag = 0;
char g_pluginHost[SETTING_TEXT_SIZE] = "127.0.0.1";
std::string g_pluginPath = "/plugin/index.php";
char g_pdfViewer[SETTING_TEXT_SIZE] = "";

int32_t g_optimiserMode = 0;
int32_t g_optimiserPopulation = 12;
int32_t g_optimiserGeneCount = 8;
int32_t g_optimiserGenerations = 5;
int32_t g_optimiserSpare[2] = {5, 1};

DistributionSettings g_distribution = {nullptr, nullptr, 16, 100, 50, 1, 0, nullptr, nullptr, 1, nullptr};

namespace {

const double CLIMATE[CLIMATE_BLOCKS][CLIMATE_MONTHS] = {
    {2.6, 2.6, 5.2, 7.3, 11.6, 16, 18.6, 19.1, 16, 11.5, 7.3, 4.2},
    {12.3, 13, 17.1, 19.5, 25.5, 31.3, 34.6, 34.4, 28.6, 24.3, 16.8, 12.9},
    {56.8, 52.2, 44, 43.7, 37.9, 28.9, 24.8, 26.3, 36.5, 40.7, 52.2, 58.6},
    {93.8, 94.6, 92, 92.6, 89.3, 80.3, 74.4, 75.9, 88.8, 89.7, 92.8, 94.2},
    {76, 55, 38.5, 55.9, 41.2, 20.7, 5.6, 13, 40.8, 32, 72.7, 83.9},
    {76, 55, 38.5, 55.9, 41.2, 20.7, 5.6, 13, 40.8, 32, 72.7, 83.9},
    {2.6, 2.9, 2.5, 2.9, 2.5, 2.4, 2.4, 2.4, 2.1, 2.2, 2.8, 2.9},
    {2.6, 2.9, 2.5, 2.9, 2.5, 2.4, 2.4, 2.4, 2.1, 2.2, 2.8, 2.9},
    {160, 178, 232, 240, 282, 317, 332, 294, 244, 223, 161, 151},
    {160, 178, 232, 240, 282, 317, 332, 294, 244, 223, 161, 151},
};

const double WIND_ROSE[WIND_ROSE_SIZE] = {2.5, 1.0, 0.5, 0.7, 1.5, 2.5, 1.7, 1.3};

void ResetText(char** text)
{
    std::free(*text);
    *text = static_cast<char*>(std::calloc(1, 1));
}

void FreeText(char** text)
{
    std::free(*text);
    *text = nullptr;
}

}  // namespace

void SettingsReset()
{
    g_placementLength = 0.0;
    g_placementAngle = 0.0;
    g_placementSegments = 1;
    g_launchAngle = 45.0;
    g_launchSpeed = 10.0;
    g_projectileMass = 5.0;
    g_projectileDiameter = 0.1;
    g_flightDuration = 1.0;
    ResetText(&g_distribution.title);
    ResetText(&g_distribution.source);
    ResetText(&g_distribution.intervals);
    ResetText(&g_distribution.intervalLabels);
    for (int32_t b = 0; b < CLIMATE_BLOCKS; b++)
        for (int32_t m = 0; m < CLIMATE_MONTHS; m++) g_climateMonthly[CLIMATE_MONTHS * b + m] = CLIMATE[b][m];
    std::memcpy(g_windRose, WIND_ROSE, sizeof g_windRose);
    g_pluginFlag = 0;
    g_optimiserMode = 0;
    g_styleIndexes[0] = 1;
    g_styleIndexes[1] = 1;
    g_styleIndexes[2] = 1;
    g_styleIndexes[3] = 0;
    g_windVelocity = 0;
    g_outsideTemp = -5.0;
    g_insideTemp = 18.5;
    g_optimiserPopulation = 12;
    g_optimiserGeneCount = 8;
    g_optimiserGenerations = 5;
    g_optimiserSpare[0] = 5;
    g_optimiserSpare[1] = 1;
    g_siteHeading = 0.0;
}

void SettingsRelease()
{
    FreeText(&g_distribution.title);
    FreeText(&g_distribution.source);
    FreeText(&g_distribution.intervals);
    FreeText(&g_distribution.intervalLabels);
}
