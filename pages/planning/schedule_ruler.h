#pragma once
// The calendar ruler of the schedule drawn with the toolkit's 2D calls (for a printed or
// exported schedule): day lines and dates as dense as the zoom allows, today and the
// sun's date marked.
#include <cstdint>

class wxDC;

// Draws over a schedule view of width x height pixels (the document's schedule transform)
// into dc, then sets the schedule's snapping time step after the zoom. Nothing is drawn
// for a column width (the read-out factor) that is not positive.
void DrawScheduleDateRulerInto(wxDC& dc, int32_t width, int32_t height);
