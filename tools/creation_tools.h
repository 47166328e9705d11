#pragma once
// The creation tools of the plan, facade and sheet layout: each copies its kind's template
// at a press, follows the pointer while dragging and finishes at the release, recording
// the insertion as one transaction of its own id (creation_handlers.h). A result without
// extent (a wall whose ends coincide, a camera looking at its own eye) is refused at the
// release: the warning stays on the prompt line and the insertion leaves the journal.
#include <cstdint>

// The position in g_parts of the part that the part tool places.
extern int32_t g_currentPart;

void ToolAnchor();     // TOOL_ANCHOR
void ToolBeam();       // TOOL_BEAM
void ToolCamera();     // TOOL_CAMERA
void ToolPost();       // TOOL_POST
void ToolDimension();  // TOOL_DIMENSION
void ToolElevation();  // TOOL_ELEVATION
void ToolFloor();      // TOOL_FLOOR
void ToolLamp();       // TOOL_LAMP
void ToolOpening();    // TOOL_OPENING
void ToolRaster();     // TOOL_RASTER
void ToolSymbol();     // TOOL_SYMBOL
void ToolText();       // TOOL_TEXT
void ToolPart();       // TOOL_PART
void ToolView();       // TOOL_VIEW
void ToolWall();       // TOOL_WALL

// Forgets every gesture in progress, disposing of the records no transaction holds yet
// (a post or a sheet view between its press and its release). A gesture whose insertion
// has left the journal since its press ends by itself.
void CreationToolsReset();
