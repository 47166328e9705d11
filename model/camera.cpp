#include "model/camera.h"

#include <cmath>
#include <cstdlib>

#include "base/view_bits.h"
#include "geometry/path.h"
#include "geometry/solar.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/group.h"
#include "model/settings.h"

CameraRecord* CameraCreate()
{
    CameraRecord* c = static_cast<CameraRecord*>(std::calloc(1, sizeof(CameraRecord)));
    if (!c) return nullptr;
    if (!ElementHeaderCreate(c, KIND_CAMERA)) {
        CameraDestroy(&c);
        return nullptr;
    }
    CameraInit(c);
    return c;
}

void CameraDestroy(CameraRecord** camera)
{
    CameraRecord* c = *camera;
    if (!c) return;
    ElementHeaderDestroy(c);
    std::free(c);
    *camera = nullptr;
}

void CameraInit(CameraRecord* camera)
{
    camera->selected = 0;
    camera->group = nullptr;
    Vec4 eye = Vec4Make(5, 0, 2, 1), target = Vec4Make(0, 0, 1, 1);
    CameraLookAt(camera, &eye, &target);
    camera->fieldOfView = DegToRad(60.0);
}

CameraRecord* CameraCopy(const CameraRecord* camera)
{
    CameraRecord* copy = CameraCreate();
    if (!copy) return nullptr;
    if (!ElementHeaderCopy(copy, camera)) {
        CameraDestroy(&copy);
        return nullptr;
    }
    CameraLookAt(copy, &camera->eye, &camera->target);
    copy->fieldOfView = camera->fieldOfView;
    return copy;
}

void CameraLookAt(CameraRecord* camera, const Vec4* eye, const Vec4* target)
{
    camera->eye = *eye;
    camera->target = *target;
    Vec4 u = Vec4Make(eye->x - target->x, eye->y - target->y, eye->z - target->z, 0.0);
    camera->distance = Vec4Length(&u);
    Vec4Normalize(&camera->direction, &u);
    const Vec4& d = camera->direction;
    camera->azimuth = std::atan2(d.y, d.x);
    // Rounding can push a normalised z a hair past 1, where acos has no value.
    camera->polar = std::acos(d.z > 1.0 ? 1.0 : d.z < -1.0 ? -1.0 : d.z);
    Mat4SphericalView(&camera->view, camera->distance, camera->azimuth, camera->polar);
    Vec4 level = Vec4Make(d.x, d.y, 0.0, 0.0), h;
    Vec4Normalize(&h, &level);
    Vec4Cross(&camera->side, &d, &h);
    Vec4Cross(&camera->up, &camera->side, &d);
}

void CameraLink(CameraRecord* camera)
{
    ListAppend(g_document->cameras, camera);
    ListAppend(camera->group->members, camera);
}

void CameraUnlink(CameraRecord* camera)
{
    ListRemoveItemFromTail(g_document->cameras, camera);
    ListRemoveItemFromTail(camera->group->members, camera);
}

double ProjectileGravity()
{
    double r = 1.0 + g_siteAltitude / 6.3781e6;
    return 9.80665 / (r * r);
}

ProjectileSite ProjectileSiteOfThisCopy()
{
    const Vec4 origin = g_document->currentUser ? g_document->currentUser->origin : Vec4Make(0, 0, 0, 1);
    return ProjectileSite{g_document->grid.w, g_siteHeading, ProjectileGravity(), g_projectileMass, origin};
}

ProjectileSite ProjectileSiteShared()
{
    // A new document's time step, heading, altitude (0: the standard gravity) and mass.
    return ProjectileSite{0.01, 0.0, 9.80665, 5.0, Vec4Make(0, 0, 0, 1)};
}

PathRecord* ProjectilePath(double mass, double diameter, double angle, double speed, double duration)
{
    return ProjectilePathAt(ProjectileSiteOfThisCopy(), mass, diameter, angle, speed, duration);
}

PathRecord* ProjectilePathAt(const ProjectileSite& site, double mass, double diameter, double angle, double speed,
                             double duration)
{
    PathRecord* path = PathCreate();
    if (!path) return nullptr;
    double dt = site.timeStep;
    // A time step that is not positive (or not a number) would ask for endless points.
    int64_t count = 1;
    if (dt > 0.0 && duration > dt) {
        double steps = std::ceil(duration / dt);
        count = steps < 1e6 ? static_cast<int64_t>(steps) : 1000000;
    }
    double g = site.gravity;
    double area = PI * (diameter / 2.0) * (diameter / 2.0);
    double k = 0.5 * 0.6375 * area;
    double a = DegToRad(angle);
    double vx = speed * std::cos(a), vz = speed * std::sin(a);
    double m = mass > 0.0 ? mass : site.mass;
    // A settings mass that is not positive either would divide by zero: fall back on 5 kg.
    if (!(m > 0.0)) m = 5.0;
    double ax = -k * vx * std::fabs(vx) / m;
    double az = (-k * vz * std::fabs(vz) - m * g) / m;
    Matrix4 placement, move;
    Mat4Rotation(&placement, 0, 0, site.heading);
    Mat4Translation(&move, site.origin.x, site.origin.y, site.origin.z);
    Mat4Multiply(&placement, &placement, &move);
    double x = 0.0, z = 0.0;
    for (int64_t i = 0; i < count; i++) {
        PointNode* p = PointNodeCreate();
        if (!p) break;
        p->position = Vec4Make(x, 0.0, z, 1.0);
        Vec4Transform(&p->position, &placement);
        p->position.w = 1.0;
        if (!ListAppend(path->points, p)) {
            PointNodeDestroy(&p);
            break;
        }
        x += vx * dt + ax * dt * dt / 2.0;
        vx += ax * dt;
        ax = -k * vx * std::fabs(vx) / m;
        z += vz * dt + az * dt * dt / 2.0;
        vz += az * dt;
        az = (-k * vz * std::fabs(vz) - m * g) / m;
    }
    return path;
}

namespace {

// The derived frame (side, up, direction, angles, matrix) is CameraLookAt's, not a field.
constexpr ElementFieldDescriptor kCameraFields[] = {
    {ELEMENT_FIELD(CameraRecord, eye), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(CameraRecord, eye.z), 752, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(CameraRecord, target), -1, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(CameraRecord, target.z), 841, 601, ROLE_NONE, element_kind::kAny},
    {ELEMENT_FIELD(CameraRecord, fieldOfView), -1, 614, ROLE_NONE, element_kind::kAny},
};

// The view matrix follows the eye and the target, moved or turned.
void CameraLookAtPoints(CameraRecord* c, Vec4 eye, Vec4 target) { CameraLookAt(c, &eye, &target); }

using CameraEnds = element_kind::TwoPoints<CameraRecord, &CameraRecord::eye, &CameraRecord::target, CameraLookAtPoints>;

int32_t CameraRelink(void* element, int32_t link)
{
    CameraRecord* c = static_cast<CameraRecord*>(element);
    if (link) CameraLink(c);
    else CameraUnlink(c);
    // An unlinked copy may be freed with its transaction: it must not stay current.
    if (!link && g_document->currentCamera == c)
        g_document->currentCamera = static_cast<CameraRecord*>(element_kind::FirstOther(g_document->cameras, c));
    return 1;
}

// The handle keeps its height, so that the recorded change is the drag's alone.
bool CameraDrag(void* element, ElementHandleDrag* drag, Vec4* point, const void* pointed)
{
    point->z = drag->pressPoint.z;
    return CameraEnds::Drag(element, drag, point, pointed);
}

// The 3D view starts again from the moved camera.
constexpr ElementHandleSlots kCameraHandles = {
    CameraEnds::Press, CameraDrag, nullptr, CameraEnds::Replay, 0,
    REFRESH_PLAIN | REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE | REFRESH_RESET_3D,
};

}  // namespace

const ElementKindDescriptor kCameraDescriptor = {
    KIND_CAMERA, "camera", 425, ELEMENT_LIFE(CameraRecord, Camera),
    element_kind::MidpointCentre<CameraRecord, &CameraRecord::eye, &CameraRecord::target>,
    nullptr,
    kCameraFields, element_kind::CountOf(kCameraFields), nullptr,
    CameraEnds::Transform, CameraEnds::Mirror, nullptr, CameraRelink, &kCameraHandles,
};
