#pragma once
// The feedback the tools put up on the active 2D view: the point marker and the rubber
// band. The toolkit offers no invertible drawing on its windows, so both are kept as
// state here and drawn by the view's own paint; a second identical band takes the first
// down, as drawing it twice used to.
#include <cstdint>

class wxDC;
struct Vec4;

// The services: remember the marker (point and shape; shape 4 takes it down) or toggle the
// band of the active view, and have that view repainted. Views other than the plan,
// facade, schedule and sheet layout views take nothing.
void PointMarkerPut(const Vec4* point, int32_t shape);
void RubberBandToggle(const Vec4* from, const Vec4* to);
// Points g_services.DrawPointMarker and g_toolViews.DrawRubberBand at the two above.
void PointMarkersInstall();

// Draws what is up on the view of kind viewKind (a view bit) in a y-up pixel overlay,
// projecting model points with the view's model-space matrices. The band lasts only while
// a drag goes on: once the gesture is over it is dropped.
void PointMarkersDraw(int32_t viewKind, const double* modelview, const double* projection, const int32_t* viewport);

// What is up: 1 with the band's corners while one is kept.
int32_t RubberBandKept(Vec4* from, Vec4* to);
// Forgets the marker's view and the band (a new document, a test).
void PointMarkersReset();
