#pragma once
// The schedule's calendar ruler drawn with the toolkit's 2D calls on behalf of the main
// window: into the drawing context it holds while a page is printed or exported, else
// straight onto the schedule page.

// Draws the ruler over the schedule page's area and sets the schedule's snapping time
// step after the zoom. Does nothing without a main window or a schedule page.
void DrawScheduleDateRuler();
