#pragma once
// Cameras: viewpoints of the 3D view. The module also computes the flight path of a
// thrown ball that the 3D view draws.
#include <cstdint>

#include "model/element.h"

struct PathRecord;

struct CameraRecord : ElementHeader {
    Vec4 eye;
    Vec4 target;
    // Derived by CameraLookAt, written by nothing else.
    Vec4 side;       // direction x horizontal; of length |direction.z|
    Vec4 up;         // side x direction
    Vec4 direction;  // unit vector from the target to the eye
    double polar;    // angle of the direction from +z
    double azimuth;  // atan2 of the direction's y and x
    double distance;
    Matrix4 view;
    double fieldOfView;  // radians
};

CameraRecord* CameraCreate();
void CameraDestroy(CameraRecord** camera);
void CameraInit(CameraRecord* camera);
CameraRecord* CameraCopy(const CameraRecord* camera);
// Stores both points and derives the rest.
void CameraLookAt(CameraRecord* camera, const Vec4* eye, const Vec4* target);
void CameraLink(CameraRecord* camera);
void CameraUnlink(CameraRecord* camera);

// Gravity at the site's altitude, N/kg.
double ProjectileGravity();
// What a thrown ball's path is placed and stepped by.
struct ProjectileSite {
    double timeStep;  // seconds between points
    double heading;   // radians about z
    double gravity;   // N/kg
    double mass;      // kg, for a path asked for without a mass above 0
    Vec4 origin;
};
// This copy's: the grid's time step, the site heading, the gravity at the site's altitude,
// the settings' projectile mass and the current user's origin.
ProjectileSite ProjectileSiteOfThisCopy();
// A new document's, the same on every copy whatever its user set: none of this copy's
// values above reaches the other copies of a shared document.
ProjectileSite ProjectileSiteShared();
// The open path of a ball thrown with air drag from the current user's origin, turned by
// the site heading; one point per time step of the grid. A mass not above 0 takes the
// projectile mass of the settings. The caller destroys the path; null when memory runs out.
PathRecord* ProjectilePath(double mass, double diameter, double angle, double speed, double duration);
// The same from the site given.
PathRecord* ProjectilePathAt(const ProjectileSite& site, double mass, double diameter, double angle, double speed,
                             double duration);
