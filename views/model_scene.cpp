/*
 * Computes the geometry and matrices behind the 3D view without issuing any GL call. The camera
 * functions give a column-major view matrix and a projection; ModelSceneBox measures what may be
 * drawn, ModelDepthRangeOf turns that box into near and far distances, and ModelDepthRangeLimit
 * then applies the far limit. The remaining functions return line segments, points and legend
 * rows, with the ground figures centred on the origin, so the caller must shift them to the camera
 * target. Functions that return 0 leave their output untouched.
 */
#include "views/model_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/list.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/model_view.h"
#include "model/raster.h"
#include "model/settings.h"
#include "base/services.h"

namespace {

using Mat = double[16];

void Identity(double m[16])
{
    // Indices 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0 : 0.0;
}

// out = a . b, column-major.
void Multiply(double out[16], const double a[16], const double b[16])
{
    // Collected in a local array so that out may be the same array as a or b, as in
    // ModelViewMatrix.
    double r[16];
    for (int col = 0; col < 4; ++col)
        for (int row = 0; row < 4; ++row) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += a[4 * k + row] * b[4 * col + k];
            r[4 * col + row] = s;
        }
    std::copy(r, r + 16, out);
}

void Translation(double m[16], double x, double y, double z)
{
    Identity(m);
    // Column-major storage keeps the translation in elements 12 to 14.
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void RotationX(double m[16], double a)
{
    Identity(m);
    m[5] = std::cos(a);
    m[6] = std::sin(a);
    m[9] = -std::sin(a);
    m[10] = std::cos(a);
}

void RotationZ(double m[16], double a)
{
    Identity(m);
    m[0] = std::cos(a);
    m[1] = std::sin(a);
    m[4] = -std::sin(a);
    m[5] = std::cos(a);
}

// A NaN step fails the comparison, and infinity fails the second test.
bool Usable(double step) { return step > 0.0 && std::isfinite(step); }

}  // namespace

const CameraRecord* ModelSceneCamera()
{
    // In walk mode the walker's camera is returned even without a document; otherwise the result
    // may be null and callers must check it.
    if (g_displayFlags.walk) return &g_walkCamera;
    return g_document ? g_document->currentCamera : nullptr;
}

// Read from right to left, a point is moved so that the target is the origin, turned about z,
// tilted about x and pushed away from the eye. Zoom scales only that last distance: with distance
// 10 and zoom 0.9 the target lies 9 in front of the eye.
void ModelViewMatrix(const CameraRecord& camera, double zoom, double polarOffset, double azimuthOffset, double out[16])
{
    Mat t, rx, rz, back;
    Translation(t, 0, 0, -zoom * camera.distance);
    RotationX(rx, -(camera.polar + polarOffset));
    RotationZ(rz, -(M_PI / 2.0 + camera.azimuth + azimuthOffset));
    Translation(back, -camera.target.x, -camera.target.y, -camera.target.z);
    Multiply(out, t, rx);
    Multiply(out, out, rz);
    Multiply(out, out, back);
}

int32_t ModelProjectionOf(const CameraRecord& camera, double zoom, int32_t orthographic, double far, int32_t w,
                          int32_t h, ModelProjection* out)
{
    const double fov = camera.fieldOfView;
    if (w <= 0 || h <= 0 || !(fov > 0.0 && fov < M_PI)) return 0;
    ModelProjection p{};
    p.orthographic = orthographic;
    p.aspect = static_cast<double>(w) / h;
    p.fovDegrees = fov * 180.0 / M_PI;
    // Makes the near plane's half-width 1: its half-height is near times tan(fov / 2), that is 1 /
    // aspect. For 90 degrees and aspect 2, near is 0.5. Render replaces this value when it can
    // measure the scene.
    p.nearPlane = 1.0 / (std::tan(fov / 2.0) * p.aspect);
    p.farPlane = far;
    // Half the visible width in orthographic mode. With d 10 and aspect 2 the window spans -10 to
    // 10 across and -5 to 5 up.
    const double d = zoom * camera.distance;
    p.left = -d;
    p.right = d;
    p.bottom = -d / p.aspect;
    p.top = d / p.aspect;
    if (!std::isfinite(p.nearPlane) || !std::isfinite(d)) return 0;
    *out = p;
    return 1;
}

namespace {

// The first finite point sets both corners, and later ones widen them. Points with a NaN or
// infinite coordinate are skipped, so one bad value cannot spoil the box, and empty stays true
// until a usable point arrives.
struct BoxGrowth {
    Vec4 low{}, high{};
    bool empty = true;
    void Add(double x, double y, double z)
    {
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
        if (empty) {
            low = high = Vec4Make(x, y, z);
            empty = false;
            return;
        }
        low = Vec4Make(std::min(low.x, x), std::min(low.y, y), std::min(low.z, z));
        high = Vec4Make(std::max(high.x, x), std::max(high.y, y), std::max(high.z, z));
    }
    void Add(const Vec4& p) { Add(p.x, p.y, p.z); }
};

}  // namespace

int32_t ModelSceneBox(const CameraRecord& camera, double sx, double sy, Vec4* low, Vec4* high)
{
    BoxGrowth box;
    const DocumentState* d = g_document;
    if (d) {
        for (SolidRecord* s : ListItems<SolidRecord>(d->solids)) {
            // Matches DrawFaces, which draws nothing for a solid without faces.
            if (!s->faces || !s->faces->count) continue;
            for (PointNode* p : ListItems<PointNode>(s->vertices)) box.Add(p->position);
        }
        // Covers the rasters of all floors and both corner sets, although drawing stops at the
        // current floor and picks one set. The box may thus be larger than the picture needs, but
        // does not cut a raster off.
        for (FloorRecord* floor : ListItems<FloorRecord>(d->floors)) {
            for (RasterRecord* raster : ListItems<RasterRecord>(floor->rasters)) {
                for (const PathRecord* path : {raster->corners, raster->rectifiedCorners}) {
                    if (!path) continue;
                    for (PointNode* p : ListItems<PointNode>(path->points)) box.Add(p->position.x, p->position.y, floor->level);
                }
            }
        }
    }
    // The ground overlays reach the heliodon's outer ring and the sun mark above it; the
    // sun paths dip a little under the horizon at sunrise and sunset.
    const bool overlays = g_displayFlags.grid || g_displayFlags.heliodon || g_displayFlags.rose;
    if (overlays && Usable(sx) && Usable(sy)) {
        // The outer ring reaches 5.125 * sx, which 5.5 * sx covers. The grid reaches 5 * sy in y,
        // which can be more: with sx 1 and sy 2, ry is 10.
        const double rx = std::max(5.5 * sx, 5.0 * (g_displayFlags.grid ? sx : 0.0));
        const double ry = std::max(5.5 * sx, 5.0 * (g_displayFlags.grid ? sy : 0.0));
        box.Add(camera.target.x - rx, camera.target.y - ry, -0.5 * sx);
        box.Add(camera.target.x + rx, camera.target.y + ry, 5.5 * sx);
    }
    if (g_displayFlags.trajectory) {
        // The path is built only to be measured, and is destroyed here.
        if (PathRecord* path = ProjectilePath(g_projectileMass, g_projectileDiameter, g_launchAngle, g_launchSpeed,
                                              g_flightDuration)) {
            for (PointNode* p : ListItems<PointNode>(path->points)) box.Add(p->position);
            PathDestroy(&path);
        }
    }
    if (box.empty) return 0;
    *low = box.low;
    *high = box.high;
    return 1;
}

int32_t ModelDepthRangeOf(const double mv[16], const Vec4& low, const Vec4& high, int32_t orthographic,
                          ModelDepthRange* out)
{
    double nearest = std::numeric_limits<double>::infinity(), farthest = -nearest;
    for (int corner = 0; corner < 8; ++corner) {
        // Bits 0, 1 and 2 of the index choose high or low x, y and z: corner 5 is high x, low y,
        // high z. Depth is linear over the box, so its extremes lie at corners.
        const double x = corner & 1 ? high.x : low.x, y = corner & 2 ? high.y : low.y, z = corner & 4 ? high.z : low.z;
        // The eye looks along negative z, so negating the matrix's third row gives the distance in
        // front of it.
        const double depth = -(mv[2] * x + mv[6] * y + mv[10] * z + mv[14]);
        if (!std::isfinite(depth)) return 0;
        nearest = std::min(nearest, depth);
        farthest = std::max(farthest, depth);
    }
    // A margin of the box's own depth and of its distance, so that faces on the box's
    // sides are not clipped by rounding.
    const double margin = 0.01 * (farthest - nearest) + 1e-6 * std::max(std::fabs(nearest), std::fabs(farthest)) + 1e-3;
    ModelDepthRange r{};
    if (orthographic) {
        r.nearPlane = nearest - margin;
        r.farPlane = farthest + margin;
    } else {
        // A box wholly behind the eye has no perspective range, and the caller keeps its earlier
        // planes.
        if (!(farthest > 0.0)) return 0;
        r.farPlane = farthest + margin;
        // When the box reaches up to or behind the eye, the floor of far / MODEL_DEPTH_RATIO keeps
        // the near plane positive, as a perspective projection requires.
        r.nearPlane = std::max(nearest - margin, r.farPlane / MODEL_DEPTH_RATIO);
    }
    if (!std::isfinite(r.nearPlane) || !std::isfinite(r.farPlane) || !(r.nearPlane < r.farPlane)) return 0;
    *out = r;
    return 1;
}

void ModelDepthRangeLimit(ModelDepthRange* range, double farLimit, int32_t orthographic)
{
    if (!(farLimit > 0.0) || !std::isfinite(farLimit)) return;
    if (range->farPlane > farLimit) range->farPlane = farLimit;
    if (range->nearPlane < range->farPlane) return;
    // Reached when the limit cuts in front of the near plane. With near 60 and limit 50, far
    // becomes 50 and the orthographic near plane 49.
    range->nearPlane = orthographic ? range->farPlane - 1.0 : range->farPlane / MODEL_DEPTH_RATIO;
}

std::vector<ModelSegment> ModelGridLines(double sx, double sy)
{
    std::vector<ModelSegment> lines;
    if (!Usable(sx) || !Usable(sy)) return lines;
    // Each line from its own index: repeated addition of a step such as 0.3 overshoots the
    // last bound and loses the last line.
    for (int i = -5; i <= 5; ++i) {
        lines.push_back({Vec4Make(-5 * sx, i * sy, 0), Vec4Make(5 * sx, i * sy, 0)});
        lines.push_back({Vec4Make(i * sx, -5 * sy, 0), Vec4Make(i * sx, 5 * sy, 0)});
    }
    return lines;
}

ModelRingRadii ModelHeliodonRadii(double sx)
{
    const double r = 5.0 * sx;
    // With sx 1 the radii are 4.875, 5 and 5.125.
    return {r - r / 40.0, r, r + r / 40.0};
}

std::vector<ModelSegment> ModelCompassRing(double sx)
{
    std::vector<ModelSegment> lines;
    if (!Usable(sx)) return lines;
    const ModelRingRadii r = ModelHeliodonRadii(sx);
    Vec4 prev0{}, prev1{};
    // Steps of 5 degrees; the 73rd point repeats the first and closes both circles.
    for (int i = 0; i <= 72; ++i) {
        const double a = i * 5.0 * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
        const Vec4 p0 = Vec4Make(r.inner * c, r.inner * s, 0), p1 = Vec4Make(r.ring * c, r.ring * s, 0),
                   p2 = Vec4Make(r.outer * c, r.outer * s, 0);
        // Every third tick, at 15 degrees, reaches the outer radius and the others stop at the
        // ring. Index 54 is 270 degrees, the negative y direction, where ModelSunPoint puts
        // azimuth 180; its line starts at the centre.
        if (i % 3 != 0) lines.push_back({p0, p1});
        else if (i == 54) lines.push_back({Vec4Make(0, 0, 0), p2});
        else lines.push_back({p0, p2});
        if (i > 0) {
            lines.push_back({prev0, p0});
            lines.push_back({prev1, p1});
        }
        prev0 = p0;
        prev1 = p1;
    }
    return lines;
}

Vec4 ModelSunPoint(double zenith, double azimuth, double r0)
{
    // The ground distance grows linearly with the zenith angle: 90 lies on the circle of radius r0
    // at height 0, and 0 is overhead at height r0. Zenith 60 and azimuth 90 give (2/3 r0, 0, r0 /
    // 2).
    const double rho = r0 * zenith / 90.0, a = azimuth * M_PI / 180.0;
    return Vec4Make(rho * std::sin(a), rho * std::cos(a), r0 * std::cos(zenith * M_PI / 180.0));
}

std::vector<Vec4> ModelSunPath(const SpaData row[SUN_TABLE_COLUMNS], double r0)
{
    std::vector<Vec4> points;
    const double rise = row[12].sunrise, set = row[12].sunset;
    // Refuses NaN, negative and out-of-range times, so the hours below are valid column indices.
    if (!(rise >= 0.0 && rise < 24.0 && set >= 0.0 && set <= 24.0)) return points;
    auto add = [&](const SpaData& s) { points.push_back(ModelSunPoint(s.zenith, s.azimuth, r0)); };
    add(row[24]);
    // Column 24 opens the path and column 26 closes it, with the whole hours between. Rise 6.4 and
    // set 17.8 add columns 7 to 17. The cap at 23 keeps a sunset of 24 from running into column
    // 24.
    const int32_t h1 = static_cast<int32_t>(rise), h2 = std::min(static_cast<int32_t>(set), 23);
    for (int32_t k = h1 + 1; k <= h2; ++k) add(row[k]);
    add(row[26]);
    return points;
}

std::vector<ModelSegment> ModelSunMark(const Vec4& s, double b)
{
    auto at = [&](double x, double y, double z) { return Vec4Make(s.x + x, s.y + y, s.z + z); };
    // Three lines along the axes and four along the diagonals of a cube, each centred on s; b is
    // half the cube's edge.
    return {{at(-b, 0, 0), at(b, 0, 0)},   {at(0, -b, 0), at(0, b, 0)},   {at(0, 0, -b), at(0, 0, b)},
            {at(b, b, b), at(-b, -b, -b)}, {at(b, b, -b), at(-b, -b, b)}, {at(b, -b, b), at(-b, b, -b)},
            {at(b, -b, -b), at(-b, b, b)}};
}

std::vector<ModelSegment> ModelWindRoseSpokes(const double rose[8], double sx)
{
    std::vector<ModelSegment> lines;
    if (!Usable(sx)) return lines;
    double largest = 0.0;
    for (int k = 0; k < 8; ++k)
        if (std::isfinite(rose[k])) largest = std::max(largest, rose[k]);
    // Without a positive intensity the spokes have no length to scale to.
    if (!(largest > 0.0) || !std::isfinite(largest)) return lines;
    const double r1 = ModelHeliodonRadii(sx).ring;
    for (int k = 0; k < 8; ++k) {
        // A share of the largest value, from 0 to 1; negative and non-finite entries count as 0.
        const double n = std::isfinite(rose[k]) ? std::max(rose[k], 0.0) / largest : 0.0;
        // Entry 0 points along positive y and the others follow clockwise by 45 degrees, so entry
        // 2 points along positive x.
        const double a = (90.0 - 45.0 * k) * M_PI / 180.0, ux = std::cos(a), uy = std::sin(a);
        // The largest entry reaches from the ring to the centre, and half of it covers half the
        // way. The raised corner makes each spoke an upright triangle up to sx high.
        const double l = 5.0 * sx * n;
        const Vec4 r = Vec4Make(r1 * ux, r1 * uy, 0), inner = Vec4Make(r.x - l * ux, r.y - l * uy, 0),
                   raised = Vec4Make(r.x, r.y, n * sx);
        lines.push_back({r, inner});
        lines.push_back({inner, raised});
        lines.push_back({raised, r});
    }
    return lines;
}

std::vector<ModelLegendRow> ModelLegendRows(int32_t w, int32_t h, int32_t arabic)
{
    std::vector<ModelLegendRow> rows;
    for (int32_t i = 0; i < 12; ++i) {
        ModelLegendRow row;
        row.sunClass = 11 - i;
        row.x0 = arabic ? w - 40 : 30;
        row.x1 = row.x0 + 10;
        // With y down, row 0 is the lowest: class 11 at h - 40, labelled [00, 01]. Row 11 holds
        // class 0 at h - 260. In Arabic the two bounds change places.
        row.y0 = h - 20 * i - 40;
        row.y1 = row.y0 + 10;
        row.labelX = arabic ? w - 90 : 50;
        row.labelY = row.y0;
        char text[32];
        std::snprintf(text, sizeof text, "[%.2d, %.2d]", arabic ? i + 1 : i, arabic ? i : i + 1);
        row.label = text;
        rows.push_back(row);
    }
    return rows;
}

int32_t ModelRasterUploadable(const RasterRecord* raster)
{
    if (!raster || !raster->pixels || raster->width <= 0 || raster->height <= 0) return 0;
    // The byte count must fit what the driver takes as a size.
    const uint64_t bytes = static_cast<uint64_t>(raster->width) * static_cast<uint64_t>(raster->height) * 3u;
    return bytes <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) ? 1 : 0;
}
