/*
 * Checks how a view is fitted to a page and how qoPrintout draws it there. The fitting is tested
 * on its own with tabled sizes, while the fixture's tests print into a wxMemoryDC. In those, one
 * port supplies the view's size and another stands in for the drawing, noting in a static variable
 * what the document looks like at that moment. The ports are global, so each test that sets them
 * puts them back to null at its end. What printing changes in the document must be undone when the
 * page is done.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include "reports/qo_printout.h"
#include "tests/model/model_fixture.h"
#include "widgets/gl/printout_layout.h"
#include "widgets/ports.h"

namespace {

// The scale is the smaller of the two page to view ratios, and the space left over is halved. For
// 2000 by 1000 and a view of 400 by 400 the ratios are 5 and 2.5, so the area is 1000 wide and
// starts at (2000 - 1000) / 2 = 500. The last row starts at 21.8 / 2 = 10.9, and its whole-pixel
// left edge is 10.
TEST(PrintoutArea, FitsTheViewCentredAndTruncatesItsEdges)
{
    const struct {
        double w, h, vw, vh;
        double s, x, y, width, height;
        int32_t left, top;
    } cases[] = {
        {2000, 1000, 400, 400, 2.5, 500, 0, 1000, 1000, 500, 0},
        {1000, 2000, 400, 200, 2.5, 0, 750, 1000, 500, 0, 750},
        {800, 600, 400, 300, 2, 0, 0, 800, 600, 0, 0},
        {1021.8, 1000, 100, 100, 10, 10.9, 0, 1000, 1000, 10, 0},
    };
    for (const auto& c : cases) {
        PrintArea a;
        ASSERT_EQ(PrintoutArea(c.w, c.h, c.vw, c.vh, &a), 1);
        EXPECT_DOUBLE_EQ(a.scale, c.s);
        // Compared with a tolerance because 1021.8 has no exact binary form.
        EXPECT_NEAR(a.rect.x, c.x, 1e-9);
        EXPECT_DOUBLE_EQ(a.rect.y, c.y);
        EXPECT_DOUBLE_EQ(a.rect.width, c.width);
        EXPECT_DOUBLE_EQ(a.rect.height, c.height);
        EXPECT_EQ(a.left, c.left);
        EXPECT_EQ(a.top, c.top);
    }
    PrintArea a;
    EXPECT_EQ(PrintoutArea(100, 100, 0, 50, &a), 0) << "an empty view has no scale";
}

class PrintoutTest : public ModelTest {};

TEST_F(PrintoutTest, ScaledViewMapsPointsToScaledCoordinatesAndIsRestored)
{
    g_document->activeViewKind = 1;
    ViewTransform* t = PrintoutActiveTransform();
    ASSERT_NE(t, nullptr);
    // The inverse is computed before the copy is taken, so that the saved transform is a matching
    // pair.
    Mat4Invert(&t->inverse, &t->view);
    const ViewTransform before = *t;
    // Both start as the same point: p goes through the plain view and q through the scaled one.
    Vec4 p{3, -2, 1, 1}, q = p;
    Vec4Transform(&p, &before.view);
    ViewTransform scaled = before;
    PrintoutScaleView(&scaled, 2.5);
    Vec4Transform(&q, &scaled.view);
    EXPECT_NEAR(q.x, 2.5 * p.x, 1e-9);
    EXPECT_NEAR(q.y, 2.5 * p.y, 1e-9);
    // q still holds the scaled result, so the scaled inverse has to bring it back to the starting
    // point.
    Vec4Transform(&q, &scaled.inverse);
    EXPECT_NEAR(q.x, 3, 1e-9);
    EXPECT_NEAR(q.y, -2, 1e-9);

    // Drawn on a memory page: the view drawing sees the scaled transform, the frame
    // lands on the print area, and the view is exactly as before afterwards.
    wxBitmap bitmap(200, 100);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    // A view of 40 by 40 on the page of 200 by 100 gives ratios 5 and 2.5. The area is thus 100
    // wide and starts at x 50, with its last column at 149.
    g_ports.printViewSize = [](int* w, int* h) { *w = 40, *h = 40; };
    // Static, so that the lambda can write it without a capture.
    static double seenScale;
    g_ports.printDrawView = [](wxDC*) { seenScale = g_document->transforms[0].view.m[0]; };
    qoPrintout printout;
    printout.SetDC(&dc);
    EXPECT_TRUE(printout.OnPrintPage(1));
    EXPECT_NEAR(seenScale, before.view.m[0] * 2.5, 1e-12);
    // Compared byte by byte: scaling back by division could leave rounding errors, which this
    // would catch.
    EXPECT_EQ(memcmp(t, &before, sizeof before), 0);
    EXPECT_DOUBLE_EQ(g_printRect.x, 50);
    EXPECT_DOUBLE_EQ(g_printRect.width, 100);
    // The bitmap has to be released from the device context before it is converted.
    dc.SelectObject(wxNullBitmap);
    wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(image.GetRed(50, 50), 0) << "frame on the print area's left edge";
    EXPECT_EQ(image.GetRed(149, 50), 0) << "and on its right edge";
    EXPECT_EQ(image.GetRed(40, 50), 255) << "nothing outside it";
    EXPECT_EQ(image.GetRed(100, 50), 255);
    g_ports.printViewSize = nullptr;
    g_ports.printDrawView = nullptr;
}

TEST_F(PrintoutTest, PrintsItsOwnViewAndLeavesTheActiveViewAsItWas)
{
    g_document->activeViewKind = 4;
    g_ports.printViewSize = [](int* w, int* h) { *w = 40, *h = 20; };
    static int32_t seenKind;
    g_ports.printDrawView = [](wxDC*) { seenKind = g_document->activeViewKind; };
    const ViewTransform facade = g_document->transforms[1];
    wxBitmap bitmap(100, 100);
    wxMemoryDC dc(bitmap);
    for (int32_t kind : {2, 0}) {
        // Reset for each kind, so that -1 afterwards means the drawing port was not called.
        seenKind = -1;
        qoPrintout printout(kind);
        printout.SetDC(&dc);
        EXPECT_TRUE(printout.OnPrintPage(7)) << "any page number draws the one page";
        EXPECT_EQ(seenKind, kind ? kind : -1) << "the 3D view has nothing to print";
        EXPECT_EQ(g_document->activeViewKind, 4);
        EXPECT_EQ(memcmp(&g_document->transforms[1], &facade, sizeof facade), 0);
    }
    g_ports.printViewSize = nullptr;
    g_ports.printDrawView = nullptr;
}

}  // namespace
