#pragma once
// The style tools: a line width (TOOL_WIDTH), a smoothing (TOOL_SMOOTH), a line colour
// (TOOL_COLOUR), a flooding colour (TOOL_FLOODING) or a hatch pattern (TOOL_STIPPLE)
// given to the selected drawing elements at a release, as one transaction of the tool's
// id: objects are pairs of an old-value cell (int32_t) and the element, values one cell
// with the new value. The release always leaves the selection empty.
struct Transaction;

void ToolWidth();
void ToolSmooth();
void ToolColour();
void ToolFlood();
void ToolStipple();

void StyleHandler(Transaction* t);
