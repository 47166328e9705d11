#pragma once
// Selection and view navigation: the selection tool toggles what a click or a box meets,
// the selections posted by the inspector choose by tag, colour or kind, and pan and zoom
// change the view transform of the dispatching view. None of them records a transaction.
#include <cstdint>

#include "geometry/vector.h"

// The selection tool's last press or drag point; (0, 0, 0, 1) after each release.
extern Vec4 g_selectLastPoint;
// Flags the current release has toggled; 0 after each release.
extern int32_t g_selectToggleCount;
// The inspector's "Closeness" row, written before it posts TOOL_SELECT_BY_CLOSENESS.
extern double g_selectionCloseness;

void ToolSelect();       // TOOL_SELECTION
void ToolSelectWhere();  // TOOL_SELECT_BY_TAG .. TOOL_SELECT_BY_KIND, posted
void ToolPan();          // TOOL_PANORAMIC
void ToolZoom();         // TOOL_ENLARGEMENT, TOOL_REDUCTION

// Fits the active view's transform to the box of corners a and b, 90 % of the window along
// its tighter axis (enlarge; the inverse otherwise); a box of one point scales by
// pointFactor, keeping the point where it shows, or bringing it to the centre. Then the
// zoom read-out and a repaint. False, changing nothing, when the view has no transform or
// the box cannot be fitted.
bool ToolViewFit(const Vec4& a, const Vec4& b, bool enlarge, double pointFactor, bool centrePoint);
