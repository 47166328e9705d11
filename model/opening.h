#pragma once
// Openings: windows and doors cut in one wall.
#include <cstdint>

#include "model/element.h"

struct WallRecord;

// task, frame and glazing composites come first.
struct OpeningRecord : ElementTaskComposites {
    WallRecord* wall;
    double startOffset;  // along the host wall's axis from its start
    double endOffset;
    double frameWidth;
    double apron;   // bottom above the floor
    double height;
    double angle;   // degrees
    int32_t hinge;  // 0 right, 1 left, 2 double
    int32_t style;  // 0 rectangle, 1 ellipse, 2 arched top
};

OpeningRecord* OpeningCreate();
void OpeningDestroy(OpeningRecord** opening);
void OpeningInit(OpeningRecord* opening);
OpeningRecord* OpeningCopy(const OpeningRecord* opening);
void OpeningLink(OpeningRecord* opening);
void OpeningUnlink(OpeningRecord* opening);
double OpeningArea(const OpeningRecord* opening);
double OpeningGlazedArea(const OpeningRecord* opening);
double OpeningFrameArea(const OpeningRecord* opening);
double OpeningTransmittance(const OpeningRecord* opening, int32_t d);
// The signed length of d along the opening's wall axis, and the shift of the opening by
// s clamped so that both offsets stay within the wall: the shift actually made.
double OpeningAxisShift(const OpeningRecord* opening, const Vec4* d);
double OpeningSlide(OpeningRecord* opening, double s);
