#include "model/ray_trace.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

#include "geometry/face.h"
#include "geometry/simplex_noise.h"
#include "geometry/solar.h"
#include "geometry/solid.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/lamp.h"
#include "model/material.h"
#include "model/model_view.h"
#include "model/palette.h"
#include "base/random.h"
#include "base/services.h"

uint8_t g_renderIntensity = 0;
double g_renderInfluence = 0.0;
int32_t g_renderThreads = 0;

int32_t* g_traceIndexBuffer = nullptr;
Vec4* g_tracePointBuffer = nullptr;
double* g_traceDepthBuffer = nullptr;
TraceRecord* g_traceRecords = nullptr;
int32_t g_traceRecordCount = 0;
BvhTree* g_traceBvh = nullptr;
LampRecord* g_traceLamp = nullptr;
double g_traceLightColour[3] = {1, 1, 1};
Vec4 g_traceSunPosition = {0, 0, 10000, 1};
// (195, 234, 253) / 255 to four decimals: the sky's bytes stay the (194, 233, 253) that
// pictures have always had.
const double g_skyColour[4] = {0.7647, 0.9176, 0.9922, 1.0};
const double g_groundColour[4] = {128 / 255.0, 183 / 255.0, 156 / 255.0, 1.0};

namespace {

// Faces per leaf of the hierarchy: a few, the plane test of one costing about a box test.
constexpr int32_t kLeafSize = 4;
// Hits closer than this to the start of a search are the surface the search starts from.
constexpr double kHitMargin = 1e-10;
constexpr int32_t kKernelRows = 16;
constexpr int32_t kKernelSamples = 32;

struct Frame {
    int32_t width, height, h1, w2, h2;
    double aspect;
    double stepX, stepY;
    double scale;  // distance of the image plane; the projection's factor
    Vec4 eye, target;
    Vec4 forward;    // unit view direction
    Vec4 direction;  // view direction scaled to the image plane
    Vec4 right, up;
};
Frame s_frame;

// What the searches read of each face, in the hierarchy's leaf order: a leaf's faces lie
// side by side, and the plane is tested before anything of the face is read.
struct TraceTriangle {
    double a, b, c, d;
    int32_t index;
    int32_t facing;
};
std::vector<TraceTriangle> s_triangles;
// The faces' boxes in the same order, read by the box test without reading the face.
std::vector<BoundingBox> s_boxes;
// The faces' outlines in the same order, read by the containment test without reading the
// corners.
std::vector<FaceOutline> s_outlines;
// The face boxes g_traceBvh was built over, six numbers a face.
std::vector<double> s_builtBoxes;

// Pixels the buffers were made for: a picture of as many takes them over.
size_t s_bufferPixels = 0;

void FreeBuffers()
{
    s_bufferPixels = 0;
    std::free(g_traceIndexBuffer);
    std::free(g_tracePointBuffer);
    std::free(g_traceDepthBuffer);
    g_traceIndexBuffer = nullptr;
    g_tracePointBuffer = nullptr;
    g_traceDepthBuffer = nullptr;
}

// Non-finite and negative channels (a material with negative coefficients) give 0.
uint8_t ChannelByte(double c)
{
    if (!(c > 0.0)) return 0;
    if (c >= 1.0) return 255;
    return static_cast<uint8_t>(c * 255.0);
}

// The camera the picture looks through: the walk camera while Walk is on, else the current
// camera; a document without one (or a camera whose eye sits on its target) takes the
// default camera of a new one.
void ChooseCamera(Vec4* eye, Vec4* target, double* fieldOfView)
{
    const CameraRecord* camera = g_displayFlags.walk ? &g_walkCamera : (g_document ? g_document->currentCamera : nullptr);
    CameraRecord fallback = {};
    Vec4 d;
    if (camera) Vec4Subtract(&d, &camera->eye, &camera->target);
    if (!camera || !(Vec4Length(&d) > 0.0) || !std::isfinite(Vec4Length(&d))) {
        CameraInit(&fallback);
        camera = &fallback;
        Vec4Subtract(&d, &camera->eye, &camera->target);
    }
    double zoom = g_modelZoom > 0.0 && std::isfinite(g_modelZoom) ? g_modelZoom : 1.0;
    Vec4Scale(&d, &d, zoom);
    double length = Vec4Length(&d);
    double p = Vec4Angle(&d, 3) + g_modelPolarOffset;
    double a = Vec4Angle(&d, 1) + g_modelAzimuthOffset;
    *target = camera->target;
    target->w = 1;
    *eye = Vec4Make(target->x + length * std::sin(p) * std::cos(a), target->y + length * std::sin(p) * std::sin(a),
                    target->z + length * std::cos(p));
    *fieldOfView = camera->fieldOfView > 0.0 && camera->fieldOfView < PI ? camera->fieldOfView : DegToRad(60.0);
}

void SetUpFrame(int32_t width, int32_t height)
{
    Frame& f = s_frame;
    f.width = width;
    f.height = height;
    f.h1 = height + 1;
    f.w2 = width / 2;
    f.h2 = f.h1 / 2;
    f.aspect = static_cast<double>(width) / f.h1;
    double fieldOfView;
    ChooseCamera(&f.eye, &f.target, &fieldOfView);
    f.stepY = 2.0 / (height * f.aspect);
    // A picture one pixel wide traces no column: its step is never used.
    f.stepX = width > 1 ? 2.0 / (width - 1) : 0.0;
    Vec4 view;
    Vec4Subtract(&view, &f.target, &f.eye);
    Vec4Normalize(&f.forward, &view);
    Vec4 zAxis = {0, 0, 1, 1}, side;
    Vec4Cross(&side, &f.forward, &zAxis);
    // Looking straight up or down leaves no horizon to take "right" from.
    if (!(Vec4Length(&side) > EPSILON)) side = Vec4Make(1, 0, 0);
    Vec4Normalize(&f.right, &side);
    Vec4Cross(&f.up, &f.right, &f.forward);
    Vec4Normalize(&f.up, &f.up);
    f.scale = 1.0 / (std::tan(fieldOfView / 2) * f.aspect);
    Vec4Scale(&f.direction, &f.forward, f.scale);
}

// Threads a picture is traced on.
int32_t RenderThreads()
{
    int32_t all = static_cast<int32_t>(std::thread::hardware_concurrency());
    return g_renderThreads > 0 ? g_renderThreads : all > 0 ? all : 1;
}

// Runs part(begin, end) over 0..count-1 in contiguous chunks, one a thread, and returns when
// all are done. For the picture's own arrays only: the parts read no document.
template <typename Part>
void InChunks(int64_t count, Part part)
{
    int64_t threads = std::min<int64_t>(RenderThreads(), count / 4096 + 1);
    std::vector<std::thread> helpers;
    for (int64_t t = 1; t < threads; t++) {
        int64_t from = count * t / threads, to = count * (t + 1) / threads;
        try {
            helpers.emplace_back([=] { part(from, to); });
        } catch (...) {
            part(from, to);  // no thread to be had: this one does it
        }
    }
    part(0, count / threads);
    for (std::thread& h : helpers) h.join();
}

void FillSurface(TraceRecord* r, const SolidRecord* solid)
{
    const MaterialRecord* m = solid->material;
    if (m) {
        r->ambient = m->alpha;
        r->diffuse = m->delta;
        r->specular = m->xi;
        double index = std::trunc(m->fillColour);
        uint8_t rgb[3] = {0, 0, 0};
        if (index >= 0 && index < PALETTE_SIZE) PaletteGetRgb(static_cast<uint32_t>(index), &rgb[0], &rgb[1], &rgb[2]);
        r->red = rgb[0] / 255.0;
        r->green = rgb[1] / 255.0;
        r->blue = rgb[2] / 255.0;
        r->opacity = m->zeta;
    } else {
        r->ambient = 0.5;
        r->diffuse = 0.6;
        r->specular = 0.2;
        r->red = solid->colour[0];
        r->green = solid->colour[1];
        r->blue = solid->colour[2];
        r->opacity = solid->colour[3];
    }
    r->exponent = 4;
}

// What one picture's set-up gathers, kept with its memory from one picture to the next so
// that a picture of a large model spends no time on fresh pages: the records (g_traceRecords
// points here while a picture is made), the faces in record order (record 1 + j is face j),
// the surface of each face's solid, the faces' boxes and their corners, six numbers a face.
std::vector<TraceRecord> s_records;
std::vector<FaceRecord*> s_faces;
std::vector<TraceRecord> s_surfaces;
std::vector<int32_t> s_faceSurface;
std::vector<const BoundingBox*> s_faceBoxes;
std::vector<double> s_corners;
// Each face's position among the leaves of g_traceBvh.
std::vector<int32_t> s_leafOf;

// Face j's copies for the leaves, at its leaf position, from its record and the box corners
// the tree was built over.
void FillLeaf(int64_t j)
{
    const TraceRecord* r = &g_traceRecords[1 + j];
    const int32_t k = s_leafOf[j];
    s_triangles[k] = TraceTriangle{r->a, r->b, r->c, r->d, r->index, r->facing};
    const double* c = &s_builtBoxes[6 * j];
    BoundingBox& b = s_boxes[k];
    b.min = Vec4Make(c[0], c[1], c[2]);
    b.max = Vec4Make(c[3], c[4], c[5]);
    b.mark = 0;
    FaceOutlineOf(r->face, &s_outlines[k]);
}

int32_t BuildRecords()
{
    const List* solids = g_document ? g_document->solids : nullptr;
    size_t faces = 0;
    for (const SolidRecord* solid : ListItems<SolidRecord>(solids)) faces += solid->faces ? solid->faces->count : 0;
    try {
        s_records.resize(1 + faces);
        s_faces.resize(faces);
        s_faceSurface.resize(faces);
        s_faceBoxes.resize(faces);
        s_corners.resize(6 * faces);
        s_surfaces.clear();
        s_surfaces.reserve(solids ? solids->count : 0);
    } catch (...) {
        return 0;
    }
    g_traceRecordCount = static_cast<int32_t>(1 + faces);
    g_traceRecords = s_records.data();

    double level = 0.0;
    if (g_document && g_document->floors && g_document->floors->count)
        level = ListItemAs<FloorRecord>(g_document->floors, 0)->level;
    TraceRecord& ground = g_traceRecords[0];
    ground = TraceRecord{};
    ground.index = 0;
    ground.kind = 0;
    ground.ambient = 0.6;
    ground.diffuse = 0.6;
    ground.specular = 0.0;
    ground.exponent = 4;
    ground.red = g_groundColour[0];
    ground.green = g_groundColour[1];
    ground.blue = g_groundColour[2];
    ground.opacity = 1.0;
    ground.a = 0;
    ground.b = 0;
    ground.c = 1;
    ground.d = -level;

    // The lists are walked here; the faces' own work is shared out below.
    size_t next = 0;
    for (const SolidRecord* solid : ListItems<SolidRecord>(solids)) {
        TraceRecord surface = {};
        FillSurface(&surface, solid);
        s_surfaces.push_back(surface);
        for (FaceRecord* face : ListItems<FaceRecord>(solid->faces)) {
            s_faces[next] = face;
            s_faceSurface[next] = static_cast<int32_t>(s_surfaces.size() - 1);
            next++;
        }
    }
    // The tree depends on the faces' boxes alone: while they are those of the last picture
    // (the frames of an animation, a picture made again), the last tree serves, and the
    // leaves' copies are made in the same pass as the records.
    const bool standing = g_traceBvh && s_builtBoxes.size() == s_corners.size();
    std::atomic<bool> moved{!standing};
    InChunks(static_cast<int64_t>(faces), [&](int64_t begin, int64_t end) {
        bool same = standing;
        for (int64_t j = begin; j < end; j++) {
            FaceRecord* face = s_faces[j];
            Vec4 toFace;
            Vec4Subtract(&toFace, &face->a->position, &s_frame.eye);
            face->facing = Vec4AngleBetween(&face->normal, &toFace) > PI / 2 ? 1 : 0;
            TraceRecord& r = g_traceRecords[1 + j];
            r = s_surfaces[s_faceSurface[j]];
            r.facing = face->facing;
            r.index = static_cast<int32_t>(1 + j);
            r.kind = 1;
            r.a = face->normal.x;
            r.b = face->normal.y;
            r.c = face->normal.z;
            r.d = -Vec4Dot(&face->normal, &face->a->position);
            r.face = face;
            const BoundingBox* b = &face->box;
            s_faceBoxes[j] = b;
            double* c = &s_corners[6 * j];
            c[0] = b->min.x, c[1] = b->min.y, c[2] = b->min.z, c[3] = b->max.x, c[4] = b->max.y, c[5] = b->max.z;
            if (!same) continue;
            const double* built = &s_builtBoxes[6 * j];
            for (int i = 0; i < 6; i++) same = same && c[i] == built[i];
            if (same) FillLeaf(j);
        }
        if (!same) moved = true;
    });
    if (!moved) return 1;

    BvhDestroy(&g_traceBvh);
    s_builtBoxes.clear();
    g_traceBvh = BvhBuild(s_faceBoxes.data(), static_cast<int32_t>(faces), kLeafSize, RenderThreads());
    if (!g_traceBvh) return 0;
    try {
        s_leafOf.resize(faces);
        s_triangles.resize(faces);
        s_boxes.resize(faces);
        s_outlines.resize(faces);
    } catch (...) {
        BvhDestroy(&g_traceBvh);
        return 0;
    }
    s_builtBoxes.swap(s_corners);
    for (int32_t k = 0; k < g_traceBvh->count; k++) s_leafOf[g_traceBvh->order[k]] = k;
    InChunks(static_cast<int64_t>(faces), [](int64_t begin, int64_t end) {
        for (int64_t j = begin; j < end; j++) FillLeaf(j);
    });
    return 1;
}

void SetUpLight()
{
    g_traceLamp = g_document && g_document->lamps && g_document->lamps->count
                      ? ListItemAs<LampRecord>(g_document->lamps, 0)
                      : nullptr;
    uint8_t rgb[3] = {255, 255, 255};
    if (g_traceLamp) {
        int32_t flood = g_traceLamp->flood ? g_traceLamp->flood : 1;
        if (flood > 0 && flood < PALETTE_SIZE) PaletteGetRgb(static_cast<uint32_t>(flood), &rgb[0], &rgb[1], &rgb[2]);
    }
    for (int i = 0; i < 3; i++) g_traceLightColour[i] = rgb[i] / 255.0;
}

Vec4 SunPoint(const SpaData& sun)
{
    double z = DegToRad(sun.zenith), a = DegToRad(sun.azimuth);
    return Vec4Make(10000 * std::sin(z) * std::sin(a), 10000 * std::sin(z) * std::cos(a), 10000 * std::cos(z));
}

// --- Searches along a ray through the hierarchy.

// The same arithmetic as TraceRecordPlaneDistance, so that both give the same parameter.
inline double PlaneDistance(const TraceTriangle& r, const Vec4& o, const Vec4& d)
{
    double denominator = r.a * d.x + r.b * d.y + r.c * d.z;
    if (denominator == 0.0) return -1.0;
    return -(r.a * o.x + r.b * o.y + r.c * o.z + r.d) / denominator;
}

struct NearestSearch {
    const SegmentRecord* ray;
    double start;
    double best;   // nearest face so far
    double limit;  // nearest surface so far, the ground included: boxes beyond it are skipped
    int32_t index;

    int32_t operator()(int32_t first, int32_t count)
    {
        const Vec4& o = ray->origin;
        const Vec4& d = ray->direction;
        for (int32_t k = first; k < first + count; k++) {
            const TraceTriangle& r = s_triangles[k];
            if (!r.facing) continue;
            double t = PlaneDistance(r, o, d);
            if (!(start + kHitMargin < t && t <= best)) continue;
            // Of equal distances the first record stays, whichever leaf the walk met first.
            if (t == best && r.index > index) continue;
            // The outline before the box: it turns away far more rays, from closer memory.
            Vec4 p = Vec4Make(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
            if (!FaceOutlineContains(&s_outlines[k], &p)) continue;
            if (SegmentHitsBox(ray, &s_boxes[k]) != 1) continue;
            best = t;
            index = r.index;
            if (t < limit) limit = t;
        }
        return 0;
    }
};

struct ShadowSearch {
    const SegmentRecord* ray;

    int32_t operator()(int32_t first, int32_t count) const
    {
        const Vec4& o = ray->origin;
        const Vec4& d = ray->direction;
        for (int32_t k = first; k < first + count; k++) {
            const TraceTriangle& r = s_triangles[k];
            double t = PlaneDistance(r, o, d);
            if (!(kHitMargin < t && t < 1.0)) continue;
            Vec4 p = Vec4Make(o.x + t * d.x, o.y + t * d.y, o.z + t * d.z);
            if (FaceOutlineContains(&s_outlines[k], &p) && SegmentHitsBox(ray, &s_boxes[k]) == 1) return 1;
        }
        return 0;
    }
};

double TextureFactor(const TraceRecord& r, const Vec4& P)
{
    if (r.kind != 1) return 1.0;
    const SolidRecord* solid = r.face->owner;
    int32_t code = solid->texture;
    if (code < 1 || code > 7) return 1.0;
    Vec4 local = P;
    local.w = 1;
    Vec4Transform(&local, &solid->matrix);
    double k = solid->textureScale;
    Vec4 s = Vec4Make(k * local.x, k * local.y, k * local.z);
    auto n = [](const Vec4& v, double f) { return SimplexNoise(f * v.x, f * v.y, f * v.z); };
    switch (code) {
    case 1: {
        double v = std::fabs(n(s, 1)) + std::fabs(n(s, 2)) / 2 + std::fabs(n(s, 4)) / 4;
        return (1 + std::sin(PI * (std::ceil(v) - v + 0.5))) / 2;
    }
    case 2: return 1 + n(s, 1) + n(s, 2) / 2 + n(s, 4) / 4;
    case 3: return 1 + std::sin(s.x + n(s, 1)) / 2;
    case 4: {
        double u = n(s, 2) / 2 + n(s, 4) / 4 + n(s, 8) / 8 + n(s, 16) / 16;
        return 1 + std::sin(s.x + 1 / u) / 5;
    }
    case 5: {
        double u = n(s, 2) / 2 + n(P, 4) / 4 + n(P, 8) / 8 + n(P, 16) / 16;
        return 1 + std::sin(s.x + 1 / (2 * u));
    }
    case 6: {
        double w = P.x + std::fabs(n(P, 1)) + std::fabs(n(P, 2)) / 2 + std::fabs(n(P, 4)) / 4;
        return 1 + std::sin(PI * (2 * w + 0.5));
    }
    default: return std::fabs(n(P, 1)) + std::fabs(n(P, 2)) / 2 + std::fabs(n(P, 4)) / 4;
    }
}

// Runs row(k) for the rows 0..count-1 in order, polling Escape before each and calling
// done(rows finished) after each on the calling thread. With more than one thread the
// other threads take rows too; Escape then stops the rows not yet begun.
template <typename Row, typename Done>
void RunRows(int32_t count, Row row, Done done)
{
    int32_t threads = RenderThreads();
    if (threads > count) threads = count;
    if (threads <= 1) {
        for (int32_t k = 0; k < count; k++) {
            if (IsKeyDown(1)) return;
            row(k);
            done(k + 1);
        }
        return;
    }
    std::atomic<int32_t> next{0}, finished{0};
    std::atomic<bool> stop{false};
    auto work = [&] {
        while (!stop.load()) {
            int32_t k = next.fetch_add(1);
            if (k >= count) return;
            row(k);
            finished.fetch_add(1);
        }
    };
    std::vector<std::thread> helpers;
    for (int32_t t = 1; t < threads; t++) helpers.emplace_back(work);
    // The services belong to the calling thread: it alone polls the key and shows progress.
    while (true) {
        if (IsKeyDown(1)) {
            stop = true;
            break;
        }
        int32_t k = next.fetch_add(1);
        if (k >= count) break;
        row(k);
        done(finished.fetch_add(1) + 1);
    }
    for (std::thread& t : helpers) t.join();
}

void PrimaryPass(uint8_t* picture, bool progress)
{
    const Frame& f = s_frame;
    double step = 100.0 / f.height;
    auto row = [&](int32_t bufferRow) {
        for (int32_t column = 0; column < 2 * f.w2; column++) {
            SegmentRecord ray;
            RayTracePrimaryRay(&ray, bufferRow, column);
            size_t at = static_cast<size_t>(bufferRow) * f.width + column;
            RayTracePixel(&ray, &g_tracePointBuffer[at], &g_traceDepthBuffer[at], &g_traceIndexBuffer[at],
                          picture + 3 * at);
        }
    };
    auto done = [&](int32_t finished) {
        if (progress) ShowProgress(static_cast<int32_t>(finished * step));
    };
    RunRows(2 * f.h2, row, done);
    if (progress) ShowProgress(0);
}

Vec4 NormalOf(int32_t index)
{
    const TraceRecord& r = g_traceRecords[index];
    return r.kind == 1 ? r.face->normal : Vec4Make(0, 0, 1);
}

void OcclusionPass(uint8_t* picture)
{
    const Frame& f = s_frame;
    static const int kSigns[8][3] = {{1, 1, 1},    {-1, 1, 1},  {-1, -1, 1}, {1, -1, 1},
                                     {1, 1, -1},   {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
    Vec4 kernel[kKernelRows][kKernelSamples];
    for (int32_t k = 0; k < kKernelRows; k++)
        for (int32_t j = 0; j < kKernelSamples; j++) {
            double r1 = RandomNext() / 32767.0, r2 = RandomNext() / 32767.0, r3 = RandomNext() / 32767.0;
            const int* sign = kSigns[j % 8];
            kernel[k][j] = Vec4Make(sign[0] * r1 * g_renderInfluence, sign[1] * r2 * g_renderInfluence,
                                    sign[2] * r3 * g_renderInfluence);
        }
    for (int32_t row = 0; row < f.h1; row++)
        for (int32_t column = 0; column < f.width; column++) {
            size_t at = static_cast<size_t>(row) * f.width + column;
            int32_t index = g_traceIndexBuffer[at];
            if (index == -1) continue;
            Vec4 N = NormalOf(index);
            const Vec4& P = g_tracePointBuffer[at];
            const Vec4* samples = kernel[RandomNext() % kKernelRows];
            double sum = 0.0;
            for (int32_t j = 0; j < kKernelSamples; j++) {
                Vec4 v = samples[j], unit;
                Vec4Normalize(&unit, &v);
                double dot = Vec4Dot(&N, &unit);
                if (!(dot >= 0.5)) continue;
                Vec4 q = Vec4Make(P.x + v.x, P.y + v.y, P.z + v.z), e;
                Vec4Subtract(&e, &q, &f.eye);
                double depth = Vec4Dot(&f.forward, &e);
                double X = f.scale * Vec4Dot(&f.right, &e) / depth;
                double Y = f.scale * Vec4Dot(&f.up, &e) / depth;
                double cx = (1 + X) * f.w2, cy = f.h1 - (1 + Y * f.aspect) * f.h2;
                // Whole-pixel tests in floating point first: a sample behind the eye
                // projects anywhere, even beyond what an integer holds.
                if (!(cx >= 1 && cx < f.width && cy >= 1 && cy < f.h1)) continue;
                size_t other = static_cast<size_t>(static_cast<int32_t>(cy)) * f.width + static_cast<int32_t>(cx);
                double offset = Vec4Distance(&q, &P);
                if (Vec4Distance(&f.eye, &q) > g_traceDepthBuffer[other] && offset <= g_renderInfluence)
                    sum += dot / (1 + offset);
            }
            if (!(sum > 0)) continue;
            double factor = std::pow(std::fmax(0.0, 1 - sum / 16), g_renderIntensity);
            for (int i = 0; i < 3; i++) picture[3 * at + i] = static_cast<uint8_t>(picture[3 * at + i] * factor);
        }
}

// The hours of the site's date whose sun darkens the points it does not reach: those after
// sunrise up to sunset, or every hour with the sun up on a day without sunrise or sunset.
std::vector<int32_t> SequenceHours(const SpaData* day)
{
    const SpaData& noon = day[12];
    std::vector<int32_t> hours;
    bool events = noon.sunrise >= 0 && noon.sunrise < 24 && noon.sunset >= 0 && noon.sunset < 24;
    int32_t rise = events ? static_cast<int32_t>(noon.sunrise) : -1;
    int32_t set = events ? static_cast<int32_t>(noon.sunset) : 23;
    for (int32_t h = rise + 1; h <= set && h < 24; h++) {
        if (h == 12) continue;
        if (!events && !(day[h].zenith < 90.0)) continue;
        hours.push_back(h);
    }
    return hours;
}

void SequencePass(uint8_t* picture)
{
    const Frame& f = s_frame;
    const SpaData* day = g_document->sunTable[SUN_TABLE_ROWS - 1];
    std::vector<int32_t> hours = SequenceHours(day);
    double step = 100.0 / (hours.empty() ? 1 : hours.size()), value = 0.0;
    for (int32_t h : hours) {
        double weight = std::fmin(0.75 + 0.03 * std::abs(h - 12), 0.9);
        Vec4 sun = SunPoint(day[h]);
        auto row = [&](int32_t r) {
            for (int32_t column = 0; column < 2 * f.w2; column++) {
                size_t at = static_cast<size_t>(r) * f.width + column;
                if (g_traceIndexBuffer[at] == -1) continue;
                SegmentRecord ray = {g_tracePointBuffer[at], sun};
                if (!RayShadowBlocked(&ray)) continue;
                for (int i = 0; i < 3; i++)
                    picture[3 * at + i] = static_cast<uint8_t>(picture[3 * at + i] * weight);
            }
        };
        RunRows(f.h1, row, [](int32_t) {});
        value += step;
        ShowProgress(static_cast<int32_t>(value));
    }
    ShowProgress(0);
}

}  // namespace

double TraceRecordPlaneDistance(const TraceRecord* r, const SegmentRecord* ray)
{
    const Vec4& o = ray->origin;
    const Vec4& d = ray->direction;
    double denominator = r->a * d.x + r->b * d.y + r->c * d.z;
    if (denominator == 0.0) return -1.0;
    return -(r->a * o.x + r->b * o.y + r->c * o.z + r->d) / denominator;
}

void RayNearestHit(const SegmentRecord* ray, Vec4* point, double* depth, int32_t* index, double* start)
{
    NearestSearch s = {ray, *start, DBL_MAX, DBL_MAX, -1};
    const TraceRecord* ground = &g_traceRecords[0];
    double tGround = TraceRecordPlaneDistance(ground, ray);
    bool groundAhead = s.start + kHitMargin < tGround && tGround < DBL_MAX;
    if (groundAhead) s.limit = tGround;
    BvhWalk(g_traceBvh, ray, s.start, &s.limit, s);
    if (groundAhead && tGround < s.best) {
        s.best = tGround;
        s.index = 0;
    }
    *index = s.index;
    if (s.index == -1) {
        *depth = DBL_MAX;
        *point = Vec4Make(DBL_MAX, DBL_MAX, DBL_MAX);
    } else {
        Vec4 offset;
        Vec4Scale(&offset, &ray->direction, s.best);
        *depth = Vec4Length(&offset);
        *point = Vec4Make(ray->origin.x + offset.x, ray->origin.y + offset.y, ray->origin.z + offset.z);
    }
    *start = s.best;
}

int32_t RayShadowBlocked(const SegmentRecord* ray)
{
    const double limit = 1.0;
    return BvhWalk(g_traceBvh, ray, 0.0, &limit, ShadowSearch{ray});
}

void ShadeHit(int32_t index, const Vec4* P, const Vec4* N, const Vec4* D, double colour[3])
{
    const TraceRecord& r = g_traceRecords[index];
    const double C[3] = {r.red, r.green, r.blue};
    const double* I = g_traceLightColour;
    double T = TextureFactor(r, *P);
    for (int i = 0; i < 3; i++) colour[i] = C[i] * r.ambient * T;

    // The sun while it is up, else the first lamp; with neither, the ambient term alone.
    bool lamp = g_siteSun.zenith > 90.0;
    Vec4 L = g_traceSunPosition;
    if (lamp && g_traceLamp) Vec4Subtract(&L, &g_traceLamp->position, P);
    if (!lamp || g_traceLamp) {
        SegmentRecord toLight = {*P, L};
        toLight.origin.w = 1;
        if (!RayShadowBlocked(&toLight)) {
            double dist = Vec4Length(&L) / 12;
            double attenuation = lamp ? std::sqrt(dist) : 1.0;
            Vec4Normalize(&L, &L);
            double cosine = Vec4Dot(&L, N);
            if (cosine > 0)
                for (int i = 0; i < 3; i++) colour[i] += C[i] * r.diffuse * T * I[i] * cosine / attenuation;
            Vec4 R = Vec4Make(2 * cosine * N->x - L.x, 2 * cosine * N->y - L.y, 2 * cosine * N->z - L.z);
            double highlight = -Vec4Dot(&R, D);
            if (highlight > 0)
                for (int i = 0; i < 3; i++) colour[i] += r.specular * I[i] * std::pow(highlight, r.exponent) / dist;
        }
    }
    for (int i = 0; i < 3; i++)
        if (colour[i] > 1) colour[i] = 1;
}

void RayTracePixel(const SegmentRecord* ray, Vec4* point, double* depth, int32_t* index, uint8_t colour[3])
{
    double start = 0.0;
    int32_t found;
    RayNearestHit(ray, point, depth, &found, &start);
    *index = found;
    auto shade = [&](int32_t i, const Vec4& p, double out[3]) {
        if (i == -1) {
            for (int c = 0; c < 3; c++) out[c] = g_skyColour[c];
            return;
        }
        Vec4 n = NormalOf(i);
        ShadeHit(i, &p, &n, &ray->direction, out);
    };
    double total[3];
    shade(found, *point, total);
    while (found > 0 && g_traceRecords[found].kind == 1 && g_traceRecords[found].opacity < 1) {
        double l = g_traceRecords[found].opacity;
        Vec4 behind;
        double behindDepth, next[3];
        RayNearestHit(ray, &behind, &behindDepth, &found, &start);
        shade(found, behind, next);
        for (int c = 0; c < 3; c++) total[c] = l * total[c] + (1 - l) * next[c];
    }
    for (int c = 0; c < 3; c++) colour[c] = ChannelByte(total[c]);
}

void RayTracePrimaryRay(SegmentRecord* ray, int32_t row, int32_t column)
{
    const Frame& f = s_frame;
    double y = (f.h2 - row) * f.stepY, x = (column - f.w2) * f.stepX;
    Vec4 d = Vec4Make(f.direction.x + x * f.right.x + y * f.up.x, f.direction.y + x * f.right.y + y * f.up.y,
                      f.direction.z + x * f.right.z + y * f.up.z);
    // A zero component would make the ray parallel to a whole family of boxes' walls.
    if (d.x == 0) d.x = 1e-10;
    if (d.y == 0) d.y = 1e-10;
    if (d.z == 0) d.z = 1e-10;
    ray->origin = f.eye;
    ray->direction = d;
}

int32_t RayTraceBegin(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) return 0;
    SetUpFrame(width, height);
    size_t pixels = static_cast<size_t>(width) * (height + 1);
    if (pixels != s_bufferPixels || !g_traceIndexBuffer || !g_tracePointBuffer || !g_traceDepthBuffer) {
        FreeBuffers();
        g_traceIndexBuffer = static_cast<int32_t*>(std::malloc(pixels * sizeof(int32_t)));
        g_tracePointBuffer = static_cast<Vec4*>(std::malloc(pixels * sizeof(Vec4)));
        g_traceDepthBuffer = static_cast<double*>(std::malloc(pixels * sizeof(double)));
        if (!g_traceIndexBuffer || !g_tracePointBuffer || !g_traceDepthBuffer) {
            FreeBuffers();
            return 0;
        }
        s_bufferPixels = pixels;
    }
    // Pixels no ray reaches read as "nothing hit, infinitely far" to the later passes.
    InChunks(static_cast<int64_t>(pixels), [](int64_t begin, int64_t end) {
        for (int64_t i = begin; i < end; i++) {
            g_traceIndexBuffer[i] = -1;
            g_tracePointBuffer[i] = Vec4Make(DBL_MAX, DBL_MAX, DBL_MAX);
            g_traceDepthBuffer[i] = DBL_MAX;
        }
    });
    if (!BuildRecords()) {
        RayTraceEnd();
        return 0;
    }
    SetUpLight();
    g_traceSunPosition = SunPoint(g_siteSun);
    return 1;
}

void RayTraceEnd()
{
    // The records' memory stays for the next picture.
    g_traceRecords = nullptr;
    g_traceRecordCount = 0;
}

uint8_t* RayTraceModel(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) return nullptr;
    uint8_t* picture = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(width) * (height + 1), 3));
    if (!picture) return nullptr;
    if (!RayTraceBegin(width, height)) {
        std::free(picture);
        return nullptr;
    }
    bool sequence = g_displayFlags.sequence && g_document;
    PrimaryPass(picture, !sequence);
    if (g_renderInfluence > 0 && g_renderIntensity != 0) OcclusionPass(picture);
    if (sequence) SequencePass(picture);
    RayTraceEnd();
    return picture;
}
