#pragma once
// The numeric half of the shading masks: the observation point, sky directions, the test
// whether the model hides a direction (through a spatial index of the model's faces),
// the sun samples of the 21st of each month, and the pixel mappings of the rectangular
// and polar charts with their read-outs. No toolkit here.
#include <cstdint>
#include <vector>

#include "base/list.h"
#include "geometry/solar.h"
#include "geometry/vector.h"
#include "widgets/chart_mapping.h"

struct WallRecord;

// The plan view's centre, the default observation point; the plan view keeps it current.
extern Vec4 g_maskViewCentre;

// 1 cm in front of the middle of an opening (offsets along its wall's axis), on the side
// the wall faces. A wall of zero length gives its start point.
Vec4 MaskOpeningPoint(const WallRecord* wall, double startOffset, double endOffset);
// The opening when exactly one opening is selected, else none.
struct OpeningRecord;
OpeningRecord* MaskSelectedOpening();
// The observation point: the selected opening's, else the plan view's centre.
Vec4 MaskObservationPoint();

// The unit vector of azimuth a (degrees clockwise from north, +y) and elevation e.
Vec4 SkyDirection(double azimuth, double elevation);

// The model's faces filed in an octree, so that a ray meets only the faces near it.
struct SkyIndex;
// Null when the list holds no face.
SkyIndex* SkyIndexBuild(List* solids);
void SkyIndexDestroy(SkyIndex** index);
// Whether a face of the index hides the direction d from the point o (a hit at t >= 0,
// inside the triangle or on its edges).
bool SkyIsObstructed(const SkyIndex* index, const Vec4& o, const Vec4& d);

// The sample times of a sun path: every 5 minutes from the whole hour of sunrise to the
// last 5 minutes of the hour of sunset.
struct SunTime {
    int32_t hour, minute;
};
std::vector<SunTime> SunSampleTimes(double sunrise, double sunset);
// The sun on the 21st of month (1..12) at a time of day; 0 when computed.
int32_t SunSample(int32_t month, int32_t hour, int32_t minute, double pressure, SpaData* out);
// The caption of month m (0..11): its message number, or 0 for "21/<m + 1>".
int32_t MonthCaptionMessage(int32_t m);

// The rectangular chart: azimuth 0..360 to the right, elevation 0..90 upward.
void MaskRectMapping(ChartMapping* mapping, int32_t width, int32_t height);
bool MaskRectReadAt(int32_t width, int32_t height, int32_t px, int32_t py, double* azimuth, double* elevation);

// The polar chart: north up, the zenith at the centre, the horizon on radius r.
struct PolarChart {
    int32_t cx, cy;
    double r;
};
PolarChart PolarChartOf(int32_t width, int32_t height);
PixelPoint PolarPixel(const PolarChart& chart, double azimuth, double zenith);
bool MaskPolarReadAt(int32_t width, int32_t height, int32_t px, int32_t py, double* azimuth, double* elevation);

// The azimuths bounding an opening's window: 60 degrees either side of its wall's
// orientation, in [0, 360).
void MaskWindowAzimuths(double orientation, double* a1, double* a2);
