/*
 * Turns pointer positions, button state and wheel rotation into changes of the global view
 * offsets, the zoom and the walker's camera. ModelNavigate chooses between drag, wheel and idle,
 * and the small functions above it do the arithmetic without touching global state.
 * ModelNavigation carries the drag from one event to the next, so the events must arrive in order
 * and through the same object.
 */
#include "views/model_navigation.h"

#include <cmath>

#include "model/camera.h"
#include "model/document.h"
#include "model/model_view.h"
#include "base/services.h"

int32_t ModelDragAngles(float lastX, float lastY, int32_t x, int32_t y, int32_t vw, int32_t vh, int32_t sign,
                        double* polar, double* azimuth)
{
    // Integer quarters: 800 pixels wide gives 200, so moving right by 50 with sign -1 turns by
    // -0.25 radian. The division is guarded by the zero test below.
    const int32_t qw = vw / 4, qh = vh / 4;
    if (qw == 0 || qh == 0) return 0;
    *polar = (lastY - static_cast<float>(y)) / static_cast<double>(qh);
    *azimuth = sign * (static_cast<float>(x) - lastX) / static_cast<double>(qw);
    return 1;
}

// The second factor is 1 / 0.9, so a notch one way and a notch back restore the zoom.
double ModelWheelZoom(double zoom, int32_t rotation) { return rotation < 0 ? zoom * 0.9 : zoom * 1.1111111111111112; }

Vec4 ModelWalkStep(const CameraRecord& camera, int32_t rotation)
{
    Vec4 v = Vec4Make(camera.eye.x - camera.target.x, camera.eye.y - camera.target.y, 0.0, 0.0);
    const double length = std::hypot(v.x, v.y);
    // Written as a negated comparison so that NaN is refused too, before the division by length.
    if (!(length > 0.0) || !std::isfinite(length)) return Vec4Make(0, 0, 0, 0);
    const double f = (rotation < 0 ? -1.0 : 1.0) / length;
    return Vec4Make(v.x * f, v.y * f, 0.0, 0.0);
}

Vec4 ModelWalkTurnTarget(const CameraRecord& camera, double delta)
{
    const double dx = camera.target.x - camera.eye.x, dy = camera.target.y - camera.eye.y;
    const double c = std::cos(-delta), s = std::sin(-delta);
    return Vec4Make(camera.eye.x + c * dx - s * dy, camera.eye.y + s * dx + c * dy, camera.target.z, 1.0);
}

int32_t ModelNavigate(ModelNavigation* nav, int32_t x, int32_t y, int32_t leftDown, int32_t wheelRotation,
                      int32_t vw, int32_t vh, int32_t walk, int32_t arabic)
{
    const int32_t sign = arabic ? 1 : -1;
    if (leftDown) {
        // The first event of a press only records the position; without it the view would jump by
        // the distance from the previous drag.
        if (!nav->dragging) {
            nav->dragging = 1;
            nav->lastX = static_cast<float>(x);
            nav->lastY = static_cast<float>(y);
            return 0;
        }
        double polar = 0.0, azimuth = 0.0;
        // A viewport too small to scale a drag by leaves the view as it is.
        const int32_t moved = ModelDragAngles(nav->lastX, nav->lastY, x, y, vw, vh, sign, &polar, &azimuth);
        if (moved) {
            g_modelPolarOffset += polar;
            if (walk) {
                g_modelAzimuthOffset = azimuth;
                // Eye and target are copied out first, because CameraLookAt changes the camera
                // they are read from.
                const Vec4 eye = g_walkCamera.eye, target = ModelWalkTurnTarget(g_walkCamera, azimuth);
                CameraLookAt(&g_walkCamera, &eye, &target);
            } else {
                g_modelAzimuthOffset += azimuth;
            }
        }
        nav->lastX = static_cast<float>(x);
        nav->lastY = static_cast<float>(y);
        return moved;
    }
    if (wheelRotation != 0) {
        if (walk) {
            const Vec4 v = ModelWalkStep(g_walkCamera, wheelRotation);
            const Vec4 eye = Vec4Make(g_walkCamera.eye.x + v.x, g_walkCamera.eye.y + v.y, g_walkCamera.eye.z);
            const Vec4 target =
                Vec4Make(g_walkCamera.target.x + v.x, g_walkCamera.target.y + v.y, g_walkCamera.target.z);
            CameraLookAt(&g_walkCamera, &eye, &target);
        } else {
            g_modelZoom = ModelWheelZoom(g_modelZoom, wheelRotation);
        }
        return 1;
    }
    nav->dragging = 0;
    return 0;
}

void ModelResetView()
{
    if (g_displayFlags.walk && g_document && g_document->currentCamera) {
        const CameraRecord* c = g_document->currentCamera;
        CameraLookAt(&g_walkCamera, &c->eye, &c->target);
        // CameraLookAt is given only the eye and target, so the field of view is copied
        // separately.
        g_walkCamera.fieldOfView = c->fieldOfView;
    }
    g_modelAzimuthOffset = 0.0;
    g_modelPolarOffset = 0.0;
    g_modelZoom = 1.0;
}
