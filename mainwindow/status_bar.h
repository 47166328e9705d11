#pragma once
// The texts of the status bar's read-out fields, in the current language. The status
// services write them as the pointer moves; the builder shows them as placeholders.
#include <wx/string.h>

struct Matrix4;

// The texts of fields 2 and 3 with g_decimals decimals, in the current language:
// "x:1.00, y:2.00, z:3.00" and "Distance: 3.74".
wxString CoordinatesReadout(double x, double y, double z);
wxString DistanceReadout(double distance);
// Field 4: the drawing scale of the plan or facade view when one is active ("Scale 1/100"),
// else of an unscaled view.
wxString ZoomScaleReadout();
// Message 807 and the scale the view matrix `view` draws at: "1/%d" of 13.7 over its x
// scale, or "x%0.2f" when it draws larger than 1/1.
wxString ScaleReadout(const Matrix4& view);

// A catalogue text that becomes part of a format: a stray percent sign must not be read
// as a conversion.
wxString ReadoutLabel(int message);
// A format piece (such as "%%.%df") with g_decimals put in, held to 0..340 as the script
// printer does: a precision out of range would make a malformed or enormous format.
wxString ReadoutPrecision(const char* piece);
