/*
 * Turns the page setup and the placed views into whole-number rectangles and outlines by running
 * sheet centimetres through a matrix the caller supplies. SheetSize picks the paper,
 * SheetPaperFigureOf and SheetViewFrames send corners through Mapped, and SheetWindowMatrix builds
 * such a matrix for a window. Nothing is remembered between calls; the functions share just the
 * constant paper table.
 */
#include "widgets/gl/layout_sheet.h"

#include "base/list.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "model/io/project_file.h"
#include "model/view.h"
#include "widgets/drawing.h"

const double g_paperSizes[PAPER_FORMAT_COUNT][2] = {
    {118.9, 84.1}, {84.1, 59.4}, {59.4, 42.0}, {42.0, 29.7}, {29.7, 21.0}};

namespace {

Vec4 Mapped(const Matrix4& m, double x, double y)
{
    Vec4 p = Vec4Make(x, y, 0.0, 1.0);
    Vec4Transform(&p, &m);
    return p;
}

}  // namespace

bool SheetSize(const int32_t* pageSetup, double* width, double* height)
{
    const int32_t paper = pageSetup[0];
    const bool valid = paper >= 0 && paper < PAPER_FORMAT_COUNT;
    // An unknown index falls back to row 0, so both outputs are filled in even when the result is
    // false. Paper 4 in portrait gives 21.0 by 29.7.
    const double* size = g_paperSizes[valid ? paper : 0];
    const bool portrait = pageSetup[1] == 1;
    *width = size[portrait ? 1 : 0];
    *height = size[portrait ? 0 : 1];
    return valid;
}

SheetPaperFigure SheetPaperFigureOf(const int32_t* pageSetup, const Matrix4& sheet)
{
    double w = 0, h = 0;
    SheetSize(pageSetup, &w, &h);
    const int32_t top = pageSetup[2], left = pageSetup[3], bottom = pageSetup[4], right = pageSetup[5];
    // p0 is the sheet's lower left corner and p1 its upper right. The heights below are p0.y -
    // p1.y, so they come out positive only if the matrix turns y downward.
    const Vec4 p0 = Mapped(sheet, 0, 0), p1 = Mapped(sheet, w, h);
    const Vec4 p2 = Mapped(sheet, left, bottom), p3 = Mapped(sheet, w - right, h - top);
    const double d = (p1.x - p0.x) / 50;
    // Sizes are truncated from the exact difference, not taken between truncated corners: from
    // 10.6 to 20.5 gives left 10 and width 9.
    const int32_t width = Trunc(p1.x - p0.x), height = Trunc(p0.y - p1.y);
    SheetPaperFigure f;
    f.shadow = {Trunc(p0.x + d), Trunc(p1.y + d), width, height};
    f.paper = {Trunc(p0.x), Trunc(p1.y), width, height};
    f.margin = {Trunc(p2.x), Trunc(p3.y), Trunc(p3.x - p2.x), Trunc(p2.y - p3.y)};
    return f;
}

std::vector<SheetViewFrame> SheetViewFrames(const List* views, const Matrix4& sheet)
{
    std::vector<SheetViewFrame> frames;
    if (!views) return frames;
    for (const ViewRecord* v : ListItems<ViewRecord>(views)) {
        // Skipped views leave no gap, so an index into the result need not match the list.
        if (!v || !v->corners || !v->corners->points || v->corners->points->count != 4) continue;
        SheetViewFrame f{};
        f.selected = v->selected != 0;
        for (uint32_t k = 0; k < 4; k++) {
            const PointNode* c = ListItemAs<PointNode>(v->corners->points, k);
            const Vec4 p = Mapped(sheet, c->position.x, c->position.y);
            f.x[k] = Trunc(p.x);
            f.y[k] = Trunc(p.y);
        }
        frames.push_back(f);
    }
    return frames;
}

SheetRect SheetClipRect(double x, double y, double width, double height)
{
    return {Trunc(x), Trunc(y), Trunc(width), Trunc(height)};
}

Matrix4 SheetWindowMatrix(const Matrix4& view, int32_t width, int32_t height)
{
    Matrix4 window;
    Mat4Identity(&window);
    if (width <= 0 || height <= 0) return window;
    // Eye x from -1 to 1 spans the width; eye y spans h/w either side of the middle row,
    // so one eye unit is w/2 pixels along both axes and the page is never distorted.
    Matrix4 scale, shift;
    // The negative factor turns y downward. At 800 by 600, eye y 0.75 becomes -300 here and 0, the
    // top row, after the shift.
    Mat4Scaling(&scale, width / 2.0, -width / 2.0, 1.0);
    Mat4Translation(&shift, width / 2.0, height / 2.0, 0.0);
    Mat4Multiply(&window, &view, &scale);
    Mat4Multiply(&window, &window, &shift);
    return window;
}
