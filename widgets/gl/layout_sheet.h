#pragma once
// The drawing sheet as figures, free of the toolkit: the paper of the page setup with its
// shadow and margin frame, and the frames of the views placed on it, all mapped by one
// matrix into the coordinates of whatever draws them (a device context, or the sheet
// layout view's window pixels). Sheet coordinates are centimetres, origin at the lower
// left corner, y upward.
#include <cstdint>
#include <vector>

#include "geometry/vector.h"
#include "model/io/project_file.h"

struct List;

// The sheet layout view's entry among the document's view transforms.
constexpr int32_t SHEET_TRANSFORM = 9;

// Long side, then short side, in centimetres; indexed by the paper index (A0 to A4).
extern const double g_paperSizes[PAPER_FORMAT_COUNT][2];

// Width and height of the sheet for a page setup (paper index, orientation, margins):
// portrait (orientation 1) stands the paper up. False for a paper index outside the
// table, which then gives the start-up paper (A0) rather than reading outside it.
bool SheetSize(const int32_t* pageSetup, double* width, double* height);

struct SheetRect {
    int32_t x, y, width, height;  // corner, width and height, as a device context takes them
};

// Shadow, paper and margin frame, bottom to top. The shadow lies one fiftieth of the
// sheet's width further along both axes; coordinates are truncated toward zero.
struct SheetPaperFigure {
    SheetRect shadow, paper, margin;
};
SheetPaperFigure SheetPaperFigureOf(const int32_t* pageSetup, const Matrix4& sheet);

// A placed view's outline: its four corners in list order, truncated toward zero.
struct SheetViewFrame {
    int32_t x[4], y[4];
    bool selected;
};
// The frames of a list of views (ViewRecord), in list order; a view whose corner path
// does not hold exactly four points (a damaged record) is left out.
std::vector<SheetViewFrame> SheetViewFrames(const List* views, const Matrix4& sheet);

// The device rectangle a drawing area of doubles clips to: each value truncated toward zero.
SheetRect SheetClipRect(double x, double y, double width, double height);

// The sheet layout view's scene: its view matrix under an orthographic projection of x
// from -1 to 1 across the width and y from -h/w to h/w, as window pixels with the origin
// at the top left and y downward (so that it maps the sheet as a device context does).
// The identity for a window of no size.
Matrix4 SheetWindowMatrix(const Matrix4& view, int32_t width, int32_t height);
