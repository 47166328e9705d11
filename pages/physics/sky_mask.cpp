/*
 * Computes what a sky mask needs: the point it is seen from, whether faces of the solids block a
 * direction, the sun's sample times and positions, and the mappings between angles and pixels of a
 * rectangular and a polar chart. For obstruction, SkyIndexBuild gathers the faces into a tree,
 * SkyIsObstructed casts one ray per call through it, and SkyIndexDestroy releases it. The index
 * only borrows the faces, so it must be rebuilt after the solids change. Angles are in degrees,
 * with azimuth 0 along +y and 90 along +x.
 */
#include "pages/physics/sky_mask.h"

#include <cfloat>
#include <cmath>

#include "geometry/bounding_box.h"
#include "geometry/face.h"
#include "geometry/bvh.h"
#include "geometry/point_node.h"
#include "geometry/segment.h"
#include "geometry/solid.h"
#include "model/opening.h"
#include "model/wall.h"
#include "pages/physics/sole_selection.h"

Vec4 g_maskViewCentre = {0.0, 0.0, 0.0, 1.0};

// Gives the middle of the opening on the wall's line, moved 0.01 to the wall's right. For a wall
// from (0, 0, 0) to (4, 0, 0) and offsets 1 and 2, middle is 1.5 / 4 = 0.375 and the point is
// (1.5, -0.01, 0). A wall with no horizontal length returns its start, which avoids dividing by
// zero.
Vec4 MaskOpeningPoint(const WallRecord* wall, double startOffset, double endOffset)
{
    Vec4 u;
    Vec4Subtract(&u, &wall->end, &wall->start);
    u.z = 0.0;
    const double length = Vec4Length(&u);
    if (length <= 0.0) return wall->start;
    const double middle = (startOffset + endOffset) / 2.0 / length;
    Vec4 o = Vec4Make(wall->start.x + middle * (wall->end.x - wall->start.x),
                      wall->start.y + middle * (wall->end.y - wall->start.y),
                      wall->start.z + middle * (wall->end.z - wall->start.z));
    // The wall's right-hand normal, û × z.
    o.x += 0.01 * u.y / length;
    o.y -= 0.01 * u.x / length;
    return o;
}

OpeningRecord* MaskSelectedOpening()
{
    constexpr uint32_t OPENING_KIND = 1024;
    return static_cast<OpeningRecord*>(SoleSelected(OPENING_KIND));
}

// A selected opening that belongs to a wall takes precedence; otherwise the mask is seen from
// g_maskViewCentre.
Vec4 MaskObservationPoint()
{
    const OpeningRecord* opening = MaskSelectedOpening();
    if (!opening || !opening->wall) return g_maskViewCentre;
    return MaskOpeningPoint(opening->wall, opening->startOffset, opening->endOffset);
}

// Returns a unit vector: elevation 0 lies on the horizon and 90 gives (0, 0, 1). The last
// component is 0 because this is a direction, not a point.
Vec4 SkyDirection(double azimuth, double elevation)
{
    const double a = DegToRad(azimuth), e = DegToRad(elevation);
    return Vec4Make(std::cos(e) * std::sin(a), std::cos(e) * std::cos(a), std::sin(e), 0.0);
}

struct SkyIndex {
    BvhTree* tree = nullptr;
    std::vector<const FaceRecord*> faces;  // in the tree's leaf order
};

// Returns null when there are no faces or the tree cannot be built; SkyIsObstructed takes null as
// an open sky. The caller owns the result.
SkyIndex* SkyIndexBuild(List* solids)
{
    std::vector<const FaceRecord*> faces;
    std::vector<const BoundingBox*> boxes;
    if (solids)
        for (SolidRecord* solid : ListItems<SolidRecord>(solids))
            for (FaceRecord* face : ListItems<FaceRecord>(solid->faces)) {
                faces.push_back(face);
                boxes.push_back(&face->box);
            }
    if (faces.empty()) return nullptr;
    auto* index = new SkyIndex;
    // One thread: a mask is drawn between other work of the interface.
    index->tree = BvhBuild(boxes.data(), static_cast<int32_t>(boxes.size()), 4, 1);
    if (!index->tree) {
        SkyIndexDestroy(&index);
        return nullptr;
    }
    index->faces.reserve(faces.size());
    // Tree leaves name ranges of its order array, not of the input. With order {2, 0, 1} the faces
    // are stored as third, first, second, so a leaf's first and count index them directly.
    for (int32_t k = 0; k < index->tree->count; k++) index->faces.push_back(faces[index->tree->order[k]]);
    return index;
}

void SkyIndexDestroy(SkyIndex** index)
{
    if (!*index) return;
    BvhDestroy(&(*index)->tree);
    delete *index;
    *index = nullptr;
}

bool SkyIsObstructed(const SkyIndex* index, const Vec4& o, const Vec4& d)
{
    if (!index) return false;
    SegmentRecord ray{o, d};
    // The ray has no far end, so a face blocks the sky at whatever distance it stands.
    const double limit = DBL_MAX;
    // Any face the ray meets ahead hides the sky: the walk stops at the first.
    return BvhWalk(index->tree, &ray, 0.0, &limit, [&](int32_t first, int32_t count) {
               for (int32_t k = first; k < first + count; k++) {
                   const FaceRecord* face = index->faces[k];
                   Vec4 hit;
                   double t = 0.0;
                   if (!SegmentIntersectPlane(&ray, &face->normal, &face->a->position, &hit, &t)) continue;
                   // A negative t is a crossing behind the observer. Meeting the plane is not
                   // enough: the point must also lie within the face's outline.
                   if (t >= 0.0 && FaceContainsPoint(face, &hit)) return 1;
               }
               return 0;
           }) == 1;
}

// Five-minute steps over whole hours, from the start of sunrise's hour to the end of sunset's. For
// 6.7 and 17.3, i runs from 72 to 215, giving 6:00 to 17:55, so some samples fall before sunrise
// or after sunset.
std::vector<SunTime> SunSampleTimes(double sunrise, double sunset)
{
    std::vector<SunTime> times;
    const int32_t sr = static_cast<int32_t>(sunrise), ss = static_cast<int32_t>(sunset);
    for (int32_t i = 12 * sr; i < 12 * (ss + 1); i++) times.push_back({i / 12, 5 * (i % 12)});
    return times;
}

int32_t SunSample(int32_t month, int32_t hour, int32_t minute, double pressure, SpaData* out)
{
    *out = SpaData{};
    // Site inputs go in after the reset, which would otherwise wipe them. The date is the 21st of
    // the month in the site's year.
    SolarSetSiteInputs(out, g_siteAltitude, pressure);
    out->year = g_siteSun.year;
    out->month = month;
    out->day = 21;
    out->hour = hour;
    out->minute = minute;
    out->second = 0;
    return SolarPosition(out);
}

int32_t MonthCaptionMessage(int32_t m)
{
    switch (m) {
    case 2: return 892;
    case 5: return 894;
    case 8: return 891;
    case 11: return 895;
    default: return 0;
    }
}

void MaskRectMapping(ChartMapping* mapping, int32_t width, int32_t height)
{
    ChartMappingMake(mapping, width, height, 0.0, 360.0, 0.0, 90.0);
}

// Uses the mapping of MaskRectMapping, so the angles read agree with that chart. Outside the frame
// the outputs are left untouched.
bool MaskRectReadAt(int32_t width, int32_t height, int32_t px, int32_t py, double* azimuth, double* elevation)
{
    if (!ChartInFrame(width, height, px, py)) return false;
    ChartMapping mapping;
    MaskRectMapping(&mapping, width, height);
    const Vec4 p = ChartPoint(&mapping, px, py);
    *azimuth = p.x;
    *elevation = p.y;
    return true;
}

// Leaves a margin of 70 pixels: 800 × 600 gives centre (400, 300) and radius 230. A very small
// window gives a radius of 0 or less, which MaskPolarReadAt rejects.
PolarChart PolarChartOf(int32_t width, int32_t height)
{
    return PolarChart{width / 2, height / 2, static_cast<double>((width < height ? width : height) / 2 - 70)};
}

// The zenith is the centre and the horizon the rim. With radius 230, azimuth 90 and zenith angle
// 45 land 115 pixels right of the centre.
PixelPoint PolarPixel(const PolarChart& chart, double azimuth, double zenith)
{
    const double r = chart.r * zenith / 90.0, a = DegToRad(azimuth);
    return PixelPoint{chart.cx + static_cast<int32_t>(r * std::sin(a)), chart.cy + static_cast<int32_t>(-r * std::cos(a))};
}

// The inverse of PolarPixel, except that it returns elevation instead of zenith angle. Pixel y
// grows downward, hence the sign of dy; atan2 turns counter-clockwise from the right, so
// subtracting it from PI / 2 gives a clockwise azimuth from the top. A pointer 115 right of the
// centre with radius 230 reads azimuth 90, elevation 45.
bool MaskPolarReadAt(int32_t width, int32_t height, int32_t px, int32_t py, double* azimuth, double* elevation)
{
    const PolarChart chart = PolarChartOf(width, height);
    const double dx = px - chart.cx, dy = -(py - chart.cy);
    const double d = std::hypot(dx, dy);
    if (chart.r <= 0.0 || d > chart.r) return false;
    *azimuth = RadToDeg(WrapRadians(PI / 2 - std::atan2(dy, dx)));
    *elevation = (1.0 - d / chart.r) * 90.0;
    return true;
}

// The limits lie 60 degrees to either side of the orientation. Both are wrapped because they can
// leave the circle's range: orientation 30 gives -30 and 90 before wrapping.
void MaskWindowAzimuths(double orientation, double* a1, double* a2)
{
    *a1 = WrapDegrees(orientation - 60.0);
    *a2 = WrapDegrees(orientation + 60.0);
}
