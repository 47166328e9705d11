#include "geometry/face.h"

#include <cmath>
#include <cstdlib>

namespace {

struct Point2 {
    double u, v;
};

// Projection onto the coordinate plane across the normal's largest component, so that a
// face tilted by a hair off a coordinate plane is never flattened onto a line (where the
// tolerance would then cover points far outside it).
Point2 Project(const Vec4& p, int dropAxis)
{
    if (dropAxis == 0) return Point2{p.y, p.z};
    if (dropAxis == 1) return Point2{p.x, p.z};
    return Point2{p.x, p.y};
}

int DominantAxis(const Vec4& n)
{
    double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (ax > EPSILON && ax >= ay && ax >= az) return 0;
    if (ay > EPSILON && ay >= az) return 1;
    return 2;
}

// The sun direction (x east, y north, z up) of a record's zenith and azimuth, in degrees.
Vec4 SunDirection(const SpaData& record)
{
    Matrix4 m;
    Mat4Rotation(&m, 0, DegToRad(record.zenith - 90.0), DegToRad(90.0 - record.azimuth));
    Vec4 d = Vec4{1, 0, 0, 1};
    Vec4Transform(&d, &m);
    return d;
}

bool Sunlit(const FaceRecord* face, const SpaData& record)
{
    Vec4 d = SunDirection(record);
    return Vec4AngleBetween(&face->normal, &d) < 1.5707963267948966;
}

// A day without sunrise or sunset carries -99999 in both; the hours are then the ones
// with the sun above the horizon (all of a polar day, none of a polar night).
bool HasSunEvents(const SpaData& noon)
{
    return noon.sunrise >= 0.0 && noon.sunrise < 24.0 && noon.sunset >= 0.0 && noon.sunset < 24.0;
}

int32_t SunlitHoursOfMonth(const FaceRecord* face, const SpaData* month)
{
    const SpaData& noon = month[12];
    int32_t count = 0;
    if (!HasSunEvents(noon)) {
        for (int32_t h = 0; h < 24; h++)
            if (month[h].zenith < 90.0 && Sunlit(face, month[h])) count++;
        return count;
    }
    int32_t rise = static_cast<int32_t>(noon.sunrise);
    int32_t set = static_cast<int32_t>(noon.sunset);
    // Local sunset can fall after midnight when the time zone is far from the longitude:
    // the day then runs across the end of the table.
    bool wrapped = noon.sunset < noon.sunrise;
    for (int32_t h = 0; h < 24; h++) {
        bool day = wrapped ? (h > rise || h <= set) : (h > rise && h <= set);
        if (day && Sunlit(face, month[h])) count++;
    }
    return count;
}

}  // namespace

FaceRecord* FaceCreate(SolidRecord* solid, PointNode* a, PointNode* b, PointNode* c)
{
    FaceRecord* face = static_cast<FaceRecord*>(std::calloc(1, sizeof(FaceRecord)));
    if (!face) return nullptr;
    face->a = a;
    face->b = b;
    face->c = c;
    face->owner = solid;
    Vec4PlaneNormal(&face->normal, &a->position, &b->position, &c->position);
    FaceUpdateBox(&face->box, face);
    return face;
}

void FaceDestroy(FaceRecord** face)
{
    std::free(*face);
    *face = nullptr;
}

void FaceUpdateBox(BoundingBox* box, const FaceRecord* face)
{
    box->min = face->a->position;
    box->max = face->a->position;
    BoundingBoxExtend(box, &face->b->position);
    BoundingBoxExtend(box, &face->c->position);
}

// Half the cross product's length: the sine of an angle taken back from its cosine is 0 for
// a long thin face, whose angle at a corner is below what the cosine's last bit can tell,
// and such a face (a slab's cap fanned out to a far corner) is no less real.
double FaceArea(const FaceRecord* face)
{
    Vec4 u, v, n;
    Vec4Subtract(&u, &face->b->position, &face->a->position);
    Vec4Subtract(&v, &face->c->position, &face->a->position);
    Vec4Cross(&n, &u, &v);
    return 0.5 * Vec4Length(&n);
}

void FaceCentroid(Vec4* out, const FaceRecord* face)
{
    Vec4 sum;
    Vec4Add(&sum, &face->a->position, &face->b->position);
    Vec4Add(&sum, &sum, &face->c->position);
    Vec4Scale(out, &sum, 0.3333333333333333);
}

double FaceSignedDistance(const FaceRecord* face, const Vec4* point)
{
    return Vec4Dot(&face->normal, point) - Vec4Dot(&face->normal, &face->a->position);
}

void FaceOutlineOf(const FaceRecord* face, FaceOutline* out)
{
    const int axis = DominantAxis(face->normal);
    const Point2 corners[3] = {Project(face->a->position, axis), Project(face->b->position, axis),
                               Project(face->c->position, axis)};
    out->drop = axis;
    out->edges = 0;
    for (int i = 0; i < 3; i++) {
        // An edge across u by no more than EPSILON is left out: its slope would be noise.
        const Point2 p = corners[i], q = corners[(i + 1) % 3];
        const double s = p.u, t = p.v, s2 = q.u, t2 = q.v;
        const double k = (t2 - t) / (s2 - s);
        out->lo[i] = (s < s2 ? s : s2) - EPSILON;
        out->hi[i] = (s < s2 ? s2 : s) + EPSILON;
        out->k[i] = k;
        out->c[i] = t - s * k;
        if (!(std::fabs(s2 - s) <= EPSILON)) out->edges |= 1 << i;
    }
}

int32_t FaceContainsPoint(const FaceRecord* face, const Vec4* point)
{
    FaceOutline outline;
    FaceOutlineOf(face, &outline);
    return FaceOutlineContains(&outline, point);
}

int32_t FaceSameAs(const void* f, const void* g)
{
    const FaceRecord* x = static_cast<const FaceRecord*>(f);
    const FaceRecord* y = static_cast<const FaceRecord*>(g);
    const PointNode* xs[3] = {x->a, x->b, x->c};
    const PointNode* ys[3] = {y->a, y->b, y->c};
    for (int shift = 0; shift < 3; shift++) {
        bool same = true;
        for (int i = 0; i < 3 && same; i++) same = PointNodeCompare(xs[i], ys[(i + shift) % 3]) == 0;
        if (same) return 0;
    }
    return 1;
}

void FaceFlip(FaceRecord* face)
{
    PointNode* t = face->a;
    face->a = face->b;
    face->b = t;
    Vec4Scale(&face->normal, &face->normal, -1.0);
}

void FaceSunExposureWithTable(FaceRecord* face, const SpaData table[][SUN_TABLE_COLUMNS])
{
    int32_t count = 0;
    for (int32_t m = 0; m < 12; m++) count += SunlitHoursOfMonth(face, table[m]);
    int32_t sunClass = 11 - static_cast<int32_t>(count / 12.0);
    face->sunClass = sunClass < 0 ? 0 : (sunClass > 11 ? 11 : sunClass);
}
