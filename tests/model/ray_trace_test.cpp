#include "model/ray_trace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/face.h"
#include "geometry/segment.h"
#include "geometry/solid.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/lamp.h"
#include "model/material.h"
#include "base/png_write.h"
#include "base/random.h"
#include "base/services.h"
#include "tests/support/fake_services.h"
#include "tests/support/scene_builders.h"

namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << ", " << c.g << ", " << c.b << ")"; }

const Rgb kSky = {194, 233, 253};
// The ground colour (128, 183, 156) / 255 lit by a white sun 60 degrees from the zenith:
// ambient 0.6 plus diffuse 0.6 x cos 60; in shadow the ambient term alone.
const Rgb kGroundLit = {115, 164, 140};
const Rgb kGroundShadow = {76, 109, 93};
// Hits closer than this to a search's start are the surface it starts from.
constexpr double kTestHitMargin = 1e-10;

class RayTraceTest : public ::testing::Test {
protected:
    FakeServices services;
    SpaData savedSun;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> picture;

    void SetUp() override
    {
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
        savedSun = g_siteSun;
        g_renderThreads = 1;
        // The sun 60 degrees from the zenith, from the south-south-west; a white lamp.
        g_siteSun.zenith = 60;
        g_siteSun.azimuth = 200;
        ListItemAs<LampRecord>(g_document->lamps, 0)->flood = 9;
        LookFrom(Vec4Make(8, 10, 6), Vec4Make(0, 1, 0));
    }

    void TearDown() override
    {
        DocumentDestroy();
        g_siteSun = savedSun;
        g_renderThreads = 0;
        g_renderInfluence = 0;
        g_renderIntensity = 0;
        DisplayFlagsReset();
    }

    void LookFrom(const Vec4& eye, const Vec4& target)
    {
        CameraLookAt(g_document->currentCamera, &eye, &target);
    }

    SolidRecord* Add(SolidRecord* solid)
    {
        ListAppend(g_document->solids, solid);
        return solid;
    }

    // Renders and keeps a copy of the whole buffer, extra row included.
    void Render(int32_t w, int32_t h)
    {
        width = w;
        height = h;
        uint8_t* buffer = RayTraceModel(w, h);
        ASSERT_NE(buffer, nullptr);
        picture.assign(buffer, buffer + static_cast<size_t>(w) * (h + 1) * 3);
        std::free(buffer);
    }

    Rgb At(int32_t row, int32_t column) const
    {
        const uint8_t* p = &picture[3 * (static_cast<size_t>(row) * width + column)];
        return Rgb{p[0], p[1], p[2]};
    }
    int32_t IndexAt(int32_t row, int32_t column) const { return g_traceIndexBuffer[row * width + column]; }
    const Vec4& PointAt(int32_t row, int32_t column) const { return g_tracePointBuffer[row * width + column]; }
};

// 1 when the segment from p along d (parameters 0..1) passes through the box grown by `grow`.
bool SegmentMeetsBox(const Vec4& p, const Vec4& d, const Vec4& lo, const Vec4& hi, double grow)
{
    double t0 = 0, t1 = 1;
    const double o[3] = {p.x, p.y, p.z}, v[3] = {d.x, d.y, d.z};
    const double a[3] = {lo.x - grow, lo.y - grow, lo.z - grow}, b[3] = {hi.x + grow, hi.y + grow, hi.z + grow};
    for (int k = 0; k < 3; k++) {
        if (v[k] == 0) {
            if (o[k] < a[k] || o[k] > b[k]) return false;
            continue;
        }
        double ta = (a[k] - o[k]) / v[k], tb = (b[k] - o[k]) / v[k];
        if (ta > tb) std::swap(ta, tb);
        t0 = std::fmax(t0, ta);
        t1 = std::fmin(t1, tb);
    }
    return t0 <= t1;
}

TEST_F(RayTraceTest, EmptyDocumentShowsSkyAboveGroundInABufferOfOneRowMore)
{
    Render(40, 30);
    EXPECT_EQ(At(0, 20), kSky);
    EXPECT_EQ(IndexAt(0, 20), -1);
    EXPECT_EQ(At(29, 20), kGroundLit);
    EXPECT_EQ(IndexAt(29, 20), 0);
    EXPECT_NEAR(PointAt(29, 20).z, 0.0, 1e-9);
    // Progress grows row by row and is put back to 0 at the end.
    ASSERT_FALSE(services.progress.empty());
    EXPECT_EQ(services.progress.back(), 0);
    EXPECT_GE(services.progress[services.progress.size() - 2], 99);
    EXPECT_TRUE(std::is_sorted(services.progress.begin(), services.progress.end() - 1));
}

// What a document lacks must not keep the picture from showing sky and ground.
TEST_F(RayTraceTest, DocumentsWithoutFloorLampOrCameraStillShowSkyAndGround)
{
    enum Lack { FLOORS, LAMPS, CAMERA, DOCUMENT };
    for (Lack lack : {FLOORS, LAMPS, CAMERA, DOCUMENT}) {
        SCOPED_TRACE(lack);
        List* floors = g_document->floors;
        List* lamps = g_document->lamps;
        CameraRecord* camera = g_document->currentCamera;
        DocumentState* document = g_document;
        List empty = {nullptr, nullptr, 0, nullptr, nullptr};
        if (lack == FLOORS) g_document->floors = &empty;
        if (lack == LAMPS) g_document->lamps = &empty;
        if (lack == CAMERA) g_document->currentCamera = nullptr;
        if (lack == DOCUMENT) g_document = nullptr;
        g_siteSun.zenith = lack == LAMPS ? 120 : 60;  // without a lamp, also with the sun down
        Render(24, 24);
        g_document = document;
        g_document->floors = floors;
        g_document->lamps = lamps;
        g_document->currentCamera = camera;
        EXPECT_EQ(At(0, 12), kSky);
        EXPECT_EQ(IndexAt(23, 12), 0);
        // Ground level 0 and a white light when none is given.
        EXPECT_NEAR(PointAt(23, 12).z, 0.0, 1e-9);
        if (lack != LAMPS) {
            EXPECT_EQ(At(23, 12), kGroundLit);
        }
    }
}

TEST_F(RayTraceTest, UntracedPixelsAreBlack)
{
    struct Case {
        int32_t w, h, escapeAfter, tracedRows, tracedColumns;
    } cases[] = {
        {9, 6, -1, 6, 8},  // odd width: the last column; even height: the extra row
        {8, 7, -1, 8, 8},  // odd height traces the extra row too
        {8, 6, 0, 0, 8},   // Escape held from the start: no row
        {8, 6, 3, 3, 8},   // Escape after three rows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " escape " << c.escapeAfter);
        services.escapeAfterPolls = c.escapeAfter;
        services.escapePolls = 0;
        Render(c.w, c.h);
        for (int32_t row = 0; row <= c.h; row++)
            for (int32_t column = 0; column < c.w; column++) {
                bool traced = row < c.tracedRows && column < c.tracedColumns;
                if (traced) {
                    EXPECT_NE(At(row, column), (Rgb{0, 0, 0})) << row << "," << column;
                } else {
                    EXPECT_EQ(At(row, column), (Rgb{0, 0, 0})) << row << "," << column;
                    EXPECT_EQ(IndexAt(row, column), -1);
                }
            }
    }
}

TEST_F(RayTraceTest, GroundInTheBoxShadowKeepsOnlyItsAmbientLight)
{
    Add(SceneBox(-1, -1, 0, 1, 1, 2));
    Render(64, 48);
    Vec4 sun = g_traceSunPosition, lo = Vec4Make(-1, -1, 0), hi = Vec4Make(1, 1, 2);
    int shadowed = 0, lit = 0;
    for (int32_t row = 0; row < height; row++)
        for (int32_t column = 0; column < width; column++) {
            if (IndexAt(row, column) != 0) continue;
            const Vec4& p = PointAt(row, column);
            if (SegmentMeetsBox(p, sun, lo, hi, -1e-6)) {
                EXPECT_EQ(At(row, column), kGroundShadow) << row << "," << column;
                shadowed++;
            } else if (!SegmentMeetsBox(p, sun, lo, hi, 1e-6)) {
                EXPECT_EQ(At(row, column), kGroundLit) << row << "," << column;
                lit++;
            }
        }
    EXPECT_GT(shadowed, 10);
    EXPECT_GT(lit, 100);
}

TEST_F(RayTraceTest, SurfacesTakeTheirMaterialOrTheDefaultOne)
{
    FloorRecord* floor = ListItemAs<FloorRecord>(g_document->floors, 0);
    floor->level = 2.5;
    SolidRecord* plain = Add(SceneBox(-1, -1, 0, 1, 1, 2));
    plain->colour[0] = 0.25;
    plain->colour[1] = 0.5;
    plain->colour[2] = 0.75;
    plain->colour[3] = 0.4;
    SolidRecord* dressed = Add(SceneBox(3, 3, 0, 4, 4, 1));
    MaterialRecord* m = MaterialCreate();
    ListAppend(g_document->materials, m);
    m->alpha = 0.7;
    m->delta = 0.3;
    m->xi = 0.1;
    m->zeta = 0.9;
    m->fillColour = 9.6;  // white, the index truncated
    dressed->material = m;
    ASSERT_EQ(RayTraceBegin(10, 10), 1);
    ASSERT_EQ(g_traceRecordCount, 1 + 12 + 12);
    const TraceRecord& ground = g_traceRecords[0];
    EXPECT_EQ(ground.kind, 0);
    EXPECT_DOUBLE_EQ(ground.ambient, 0.6);
    EXPECT_DOUBLE_EQ(ground.diffuse, 0.6);
    EXPECT_DOUBLE_EQ(ground.specular, 0.0);
    EXPECT_DOUBLE_EQ(ground.red, 128 / 255.0);
    EXPECT_DOUBLE_EQ(ground.d, -2.5);
    const TraceRecord& a = g_traceRecords[1];
    EXPECT_EQ(a.kind, 1);
    EXPECT_EQ(a.index, 1);
    EXPECT_EQ(a.face, ListItemAs<FaceRecord>(plain->faces, 0));
    EXPECT_DOUBLE_EQ(a.ambient, 0.5);
    EXPECT_DOUBLE_EQ(a.diffuse, 0.6);
    EXPECT_DOUBLE_EQ(a.specular, 0.2);
    EXPECT_EQ(a.exponent, 4);
    EXPECT_DOUBLE_EQ(a.green, 0.5);
    EXPECT_DOUBLE_EQ(a.opacity, 0.4);
    // The bottom face: normal (0, 0, -1) through z = 0.
    EXPECT_DOUBLE_EQ(a.c, -1.0);
    EXPECT_DOUBLE_EQ(a.d, 0.0);
    const TraceRecord& b = g_traceRecords[13];
    EXPECT_DOUBLE_EQ(b.ambient, 0.7);
    EXPECT_DOUBLE_EQ(b.diffuse, 0.3);
    EXPECT_DOUBLE_EQ(b.specular, 0.1);
    EXPECT_DOUBLE_EQ(b.opacity, 0.9);
    EXPECT_DOUBLE_EQ(b.blue, 1.0);
    EXPECT_EQ(b.exponent, 4);
    RayTraceEnd();
}

TEST_F(RayTraceTest, AFaceTurnedAwayIsNeverSeenButStillCastsShadow)
{
    SolidRecord* box = Add(SceneBox(-1, -1, 0, 1, 1, 2));
    ASSERT_EQ(RayTraceBegin(10, 10), 1);
    // Seen from (8, 10, 6), the -x face (normal (-1, 0, 0)) is turned away.
    const FaceRecord* away = nullptr;
    for (const FaceRecord* f : ListItems<FaceRecord>(box->faces)) {
        EXPECT_EQ(f->facing, f->normal.x > 0.5 || f->normal.y > 0.5 || f->normal.z > 0.5 ? 1 : 0);
        if (f->normal.x < -0.5) away = f;
    }
    ASSERT_NE(away, nullptr);
    // From outside, west of the box, straight east: only the far side (+x, turned to the
    // eye) is found; the -x face in front of it is skipped.
    SegmentRecord ray = {Vec4Make(-5, 0.2, 1), Vec4Make(1, 1e-10, 1e-10)};
    Vec4 point;
    double depth, start = 0;
    int32_t index;
    RayNearestHit(&ray, &point, &depth, &index, &start);
    ASSERT_GT(index, 0);
    EXPECT_NEAR(g_traceRecords[index].face->normal.x, 1.0, 1e-12);
    EXPECT_NEAR(point.x, 1.0, 1e-9);
    EXPECT_NEAR(depth, 6.0, 1e-9);
    // The same face blocks a shadow ray, which only reaches it by the -x face alone
    // when it stops short of the far side.
    SegmentRecord shadow = {Vec4Make(-5, 0.2, 1), Vec4Make(4.5, 0, 0)};
    EXPECT_EQ(RayShadowBlocked(&shadow), 1);
    SegmentRecord past = {Vec4Make(-5, 0.2, 1), Vec4Make(3.9, 0, 0)};
    EXPECT_EQ(RayShadowBlocked(&past), 0);
    SegmentRecord beside = {Vec4Make(-5, 3, 1), Vec4Make(10, 0, 0)};
    EXPECT_EQ(RayShadowBlocked(&beside), 0);
    RayTraceEnd();
}

TEST_F(RayTraceTest, SeeThroughSurfaceBlendsWithTheSkyBehind)
{
    // A box floating high in the view, seen from below against the sky.
    LookFrom(Vec4Make(0, -10, 1), Vec4Make(0, 0, 6));
    SolidRecord* box = Add(SceneBox(-1, -1, 5, 1, 1, 7));
    Render(32, 32);
    Rgb opaque = At(16, 16);
    ASSERT_GT(IndexAt(16, 16), 0);
    box->colour[3] = 0.5;
    Render(32, 32);
    Rgb half = At(16, 16);
    // Bytes are truncated: the opaque colour was up to a byte more than its byte.
    EXPECT_NEAR(half.r, 0.5 * opaque.r + 0.5 * kSky.r, 1.0);
    EXPECT_NEAR(half.g, 0.5 * opaque.g + 0.5 * kSky.g, 1.0);
    EXPECT_NEAR(half.b, 0.5 * opaque.b + 0.5 * kSky.b, 1.0);
    EXPECT_NE(half, opaque);
}

TEST_F(RayTraceTest, WithTheSunDownTheFirstLampLightsByTheRootOfItsDistance)
{
    g_siteSun.zenith = 120;
    LampRecord* lamp = ListItemAs<LampRecord>(g_document->lamps, 0);
    lamp->position = Vec4Make(0, 0, 30);
    LookFrom(Vec4Make(0, -6, 4), Vec4Make(0, 0, 0));
    Render(20, 20);
    ASSERT_EQ(IndexAt(10, 10), 0);
    const Vec4& p = PointAt(10, 10);
    Vec4 l = Vec4Make(lamp->position.x - p.x, lamp->position.y - p.y, lamp->position.z - p.z);
    double length = Vec4Length(&l);
    double factor = 0.6 + 0.6 * (l.z / length) / std::sqrt(length / 12);
    Rgb expected = {static_cast<int>(128 / 255.0 * factor * 255), static_cast<int>(183 / 255.0 * factor * 255),
                    static_cast<int>(156 / 255.0 * factor * 255)};
    EXPECT_NEAR(At(10, 10).r, expected.r, 1);
    EXPECT_NEAR(At(10, 10).g, expected.g, 1);
    EXPECT_NEAR(At(10, 10).b, expected.b, 1);
}

// A material's coefficients come from the user: negative ones darken below black, which
// must give 0 rather than a byte wrapped round to a bright one.
TEST_F(RayTraceTest, ChannelsBelowZeroGiveZeroBytes)
{
    LookFrom(Vec4Make(0, -6, 1), Vec4Make(0, 0, 1));
    SolidRecord* wall = Add(SceneBox(-3, -0.1, 0, 3, 0.1, 3));
    MaterialRecord* m = MaterialCreate();
    ListAppend(g_document->materials, m);
    m->alpha = -0.5;
    m->delta = -0.6;
    m->xi = 0;
    wall->material = m;
    Render(16, 16);
    ASSERT_GT(IndexAt(8, 8), 0);
    EXPECT_EQ(At(8, 8), (Rgb{0, 0, 0}));
}

// Texture 1 is a factor within 0..1 on the surface's own light: it can only darken.
TEST_F(RayTraceTest, MarbleTextureOnlyDarkensTheSurface)
{
    LookFrom(Vec4Make(0, -6, 1), Vec4Make(0, 0, 1));
    SolidRecord* wall = Add(SceneBox(-3, -0.1, 0, 3, 0.1, 3));
    MaterialRecord* m = MaterialCreate();
    ListAppend(g_document->materials, m);
    m->xi = 0;  // no highlight, which the texture does not touch
    wall->material = m;
    wall->textureScale = 2;
    Render(32, 32);
    std::vector<uint8_t> plain = picture;
    wall->texture = 1;
    Render(32, 32);
    int darker = 0, face = 0;
    for (int32_t row = 0; row < height; row++)
        for (int32_t column = 0; column < width; column++) {
            if (IndexAt(row, column) <= 0) continue;
            face++;
            size_t at = 3 * (static_cast<size_t>(row) * width + column);
            for (int c = 0; c < 3; c++) EXPECT_LE(picture[at + c], plain[at + c]);
            if (picture[at] < plain[at]) darker++;
        }
    EXPECT_GT(face, 100);
    EXPECT_GT(darker, face / 2);
}

TEST_F(RayTraceTest, OcclusionOnlyDarkensAndOnlyWhenBothSettingsAreSet)
{
    Add(SceneBox(-1, -1, 0, 1, 1, 2));
    Render(48, 36);
    std::vector<uint8_t> plain = picture;
    struct Case {
        uint8_t intensity;
        double influence;
        bool darkens;
    } cases[] = {{0, 0.5, false}, {2, 0.0, false}, {2, 0.5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.intensity) << " " << c.influence);
        g_renderIntensity = c.intensity;
        g_renderInfluence = c.influence;
        RandomSeed(7);
        Render(48, 36);
        int darker = 0;
        for (size_t i = 0; i < picture.size(); i++) {
            EXPECT_LE(picture[i], plain[i]) << i;
            if (picture[i] < plain[i]) darker++;
        }
        if (c.darkens) {
            EXPECT_GT(darker, 0);
        } else {
            EXPECT_EQ(darker, 0);
        }
    }
}

TEST_F(RayTraceTest, SunSequenceDarkensByTheHoursInShadowAndKeepsTheSiteTime)
{
    // Under a wide roof every daytime sun is hidden from the ground beneath.
    LookFrom(Vec4Make(0, -1, 0.5), Vec4Make(0, 3, 0));
    Add(SceneBox(-500, -500, 1, 500, 500, 1.2));
    Render(16, 16);
    std::vector<uint8_t> plain = picture;
    ASSERT_EQ(IndexAt(12, 8), 0);

    g_displayFlags.sequence = 1;
    g_siteSun.hour = 10;
    g_siteSun.minute = 20;
    g_siteSun.second = 33;
    SpaData before = g_siteSun;
    services.progress.clear();
    Render(16, 16);
    EXPECT_EQ(std::memcmp(&before, &g_siteSun, sizeof(SpaData)), 0);
    EXPECT_EQ(services.progress.back(), 0);

    const SpaData& noon = g_document->sunTable[SUN_TABLE_ROWS - 1][12];
    int expected = plain[3 * (12 * 16 + 8)];
    int hours = 0;
    for (int h = static_cast<int>(noon.sunrise) + 1; h <= static_cast<int>(noon.sunset); h++) {
        if (h == 12) continue;
        expected = static_cast<int>(expected * std::fmin(0.75 + 0.03 * std::abs(h - 12), 0.9));
        hours++;
    }
    EXPECT_GE(hours, 8);
    EXPECT_EQ(At(12, 8).r, expected);
}

// The picture, its index buffer and the sun sequence's darkening come out byte for byte the
// same on any number of threads, see-through surfaces and the occlusion pass included.
TEST_F(RayTraceTest, RowsOnManyThreadsMakeTheSamePicture)
{
    SceneTown(g_document->solids, 3000);
    SolidRecord* glass = Add(SceneBox(2, -6, 0, 14, -5, 9));
    glass->colour[3] = 0.4;
    LookFrom(Vec4Make(-20, -20, 30), Vec4Make(20, 20, 0));
    struct Case {
        const char* name;
        bool sequence, occlusion;
    } cases[] = {{"plain", false, false}, {"sun sequence", true, false}, {"occlusion", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_displayFlags.sequence = c.sequence;
        g_renderInfluence = c.occlusion ? 1.5 : 0;
        g_renderIntensity = c.occlusion ? 2 : 0;
        g_renderThreads = 1;
        RandomSeed(7);
        Render(61, 40);
        const std::vector<uint8_t> single = picture;
        const std::vector<int32_t> indexes(g_traceIndexBuffer, g_traceIndexBuffer + 61 * 41);
        const std::vector<double> depths(g_traceDepthBuffer, g_traceDepthBuffer + 61 * 41);
        for (int32_t threads : {2, 3, 4, 0}) {
            SCOPED_TRACE(threads);
            g_renderThreads = threads;
            RandomSeed(7);
            Render(61, 40);
            EXPECT_EQ(picture, single);
            EXPECT_EQ(std::vector<int32_t>(g_traceIndexBuffer, g_traceIndexBuffer + 61 * 41), indexes);
            EXPECT_EQ(std::vector<double>(g_traceDepthBuffer, g_traceDepthBuffer + 61 * 41), depths);
        }
    }
}

// The hierarchy finds what a search through every face finds: for random triangles (some
// lying in the walls of their boxes, some sharing an edge or a plane) and random rays, the
// same nearest face at the same parameter, faces turned from the eye skipped; and the same
// answer to "is anything between these two points".
TEST_F(RayTraceTest, HierarchySearchesAgreeWithATestOfEveryFace)
{
    struct Case {
        const char* name;
        int32_t triangles;
        double spread, size;  // where the corners fall and how far a triangle reaches
        bool walls;           // corners snapped to a grid: faces in axis planes, shared edges
    } cases[] = {{"few large", 12, 6, 6, false},  {"many small", 3000, 20, 1, false},
                 {"walls", 800, 10, 3, true},     {"crowded", 1500, 3, 2, false},
                 {"huge coordinates", 400, 1e5, 2e4, false}};
    uint64_t state = 12345;
    auto next = [&]() {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocumentDestroy();
        DocumentCreate(0);
        SolidRecord* solid = SolidCreate();
        auto coordinate = [&](double centre) {
            double v = centre + (next() - 0.5) * c.size;
            return c.walls ? std::round(v) : v;
        };
        for (int32_t k = 0; k < c.triangles; k++) {
            Vec4 centre = Vec4Make((next() - 0.5) * c.spread, (next() - 0.5) * c.spread, next() * c.spread / 2);
            PointNode* corners[3];
            for (PointNode*& p : corners) {
                Vec4 v = Vec4Make(coordinate(centre.x), coordinate(centre.y), coordinate(centre.z));
                // Walls: every triangle in a plane x, y or z = constant.
                if (c.walls) (k % 3 == 0 ? v.x : k % 3 == 1 ? v.y : v.z) = std::round(centre.x);
                p = SolidAddVertex(solid, &v, 0);
            }
            SolidAddFace(solid, corners[0], corners[1], corners[2]);
        }
        ListAppend(g_document->solids, solid);
        LookFrom(Vec4Make(c.spread * 1.5, c.spread * 1.2, c.spread), Vec4Make(0, 0, 0));
        ASSERT_EQ(RayTraceBegin(40, 30), 1);
        ASSERT_GT(g_traceRecordCount, 1);
        SegmentRecord eyeRay;
        RayTracePrimaryRay(&eyeRay, 0, 0);
        const Vec4 eye = eyeRay.origin;

        auto facesHit = [&](const SegmentRecord& ray, bool facingOnly, double from, double to, double* best) {
            int32_t found = -1;
            *best = to;
            for (int32_t i = 1; i < g_traceRecordCount; i++) {
                const TraceRecord& r = g_traceRecords[i];
                if (facingOnly && !r.facing) continue;
                double t = TraceRecordPlaneDistance(&r, &ray);
                if (!(from < t && t <= *best) || (found != -1 && t == *best)) continue;
                if (SegmentHitsBox(&ray, &r.face->box) != 1) continue;
                Vec4 p = Vec4Make(ray.origin.x + t * ray.direction.x, ray.origin.y + t * ray.direction.y,
                                  ray.origin.z + t * ray.direction.z);
                if (!FaceContainsPoint(r.face, &p)) continue;
                *best = t;
                found = i;
            }
            return found;
        };
        int32_t hits = 0, blocked = 0;
        for (int32_t k = 0; k < 400; k++) {
            // From the eye to a random point of the scene, or any pixel's own ray.
            SegmentRecord ray;
            if (k % 2) {
                RayTracePrimaryRay(&ray, static_cast<int32_t>(next() * 31), static_cast<int32_t>(next() * 40));
            } else {
                Vec4 to = Vec4Make((next() - 0.5) * c.spread, (next() - 0.5) * c.spread, next() * c.spread / 2);
                ray = SegmentRecord{eye, Vec4Make(to.x - eye.x, to.y - eye.y, to.z - eye.z)};
            }
            Vec4 point;
            double depth, start = 0, best;
            int32_t index;
            RayNearestHit(&ray, &point, &depth, &index, &start);
            int32_t expected = facesHit(ray, true, kTestHitMargin, DBL_MAX, &best);
            const TraceRecord& ground = g_traceRecords[0];
            double tGround = TraceRecordPlaneDistance(&ground, &ray);
            if (kTestHitMargin < tGround && tGround < DBL_MAX && tGround < best) {
                expected = 0;
                best = tGround;
            }
            ASSERT_EQ(index, expected) << "ray " << k;
            if (expected == -1) continue;
            EXPECT_EQ(start, best) << "ray " << k;
            hits += expected > 0;

            // Between two random points, every face whichever way it turns.
            Vec4 a = Vec4Make((next() - 0.5) * c.spread, (next() - 0.5) * c.spread, next() * c.spread / 2);
            Vec4 b = Vec4Make((next() - 0.5) * c.spread, (next() - 0.5) * c.spread, next() * c.spread / 2);
            SegmentRecord shadow = {a, Vec4Make(b.x - a.x, b.y - a.y, b.z - a.z)};
            double unused;
            bool any = facesHit(shadow, false, kTestHitMargin, std::nextafter(1.0, 0.0), &unused) != -1;
            EXPECT_EQ(RayShadowBlocked(&shadow), any ? 1 : 0) << "segment " << k;
            blocked += any;
        }
        // The cases reach faces, and not only the ground or the sky.
        EXPECT_GT(hits, 0);
        EXPECT_GT(blocked, 0);
        RayTraceEnd();
    }
}

// The search structure of one picture serves the next only while the faces stand where
// they stood: a moved solid is seen where it went, and again where it comes back to.
TEST_F(RayTraceTest, APictureAfterASolidMovedSeesItWhereItIs)
{
    SolidRecord* box = Add(SceneBox(-1, -1, 0, 1, 1, 2));
    LookFrom(Vec4Make(8, 0, 1), Vec4Make(0, 0, 1));
    struct Step {
        double dy;
        bool centre;  // the box in the middle of the picture, else off to one side
    } steps[] = {{0, true}, {0, true}, {4, false}, {-4, true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.dy);
        SolidTranslate(box, 0, step.dy, 0);
        Render(41, 40);
        EXPECT_EQ(IndexAt(20, 20) > 0, step.centre);
        int32_t seen = 0;
        for (int32_t k = 0; k < 41 * 40; k++) seen += g_traceIndexBuffer[k] > 0;
        EXPECT_GT(seen, 40);
    }
}

TEST_F(RayTraceTest, SmallModelPictureIsSavedWithSkyGroundAndShadow)
{
    Add(SceneBox(-1, -1, 0, 1, 1, 2));
    SolidRecord* ball = Add(SceneSphere(2.5, 2.5, 1, 1, 24, 12));
    ball->colour[0] = 0.9;
    ball->colour[1] = 0.3;
    ball->colour[2] = 0.2;
    LookFrom(Vec4Make(6, 8, 4.5), Vec4Make(0.8, 1.5, 0.6));
    Render(320, 240);
    EXPECT_EQ(At(0, 160), kSky);
    bool ground = false, shadow = false;
    for (int32_t row = 0; row < height; row++)
        for (int32_t column = 0; column < width; column++) {
            if (IndexAt(row, column) != 0) continue;
            ground = ground || At(row, column) == kGroundLit;
            shadow = shadow || At(row, column) == kGroundShadow;
        }
    EXPECT_TRUE(ground);
    EXPECT_TRUE(shadow);
    std::string folder = OKF_SCREENSHOT_DIR;
    mkdir(folder.c_str(), 0755);
    EXPECT_EQ(PngWriteRgb((folder + "/render_small_model.png").c_str(), picture.data(), width, height), 1);
}

}  // namespace
