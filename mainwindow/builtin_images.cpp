/*
 * Draws the splash picture and the application icon at run time with wxWidgets device contexts, so
 * no image files are loaded here. Each public function paints into a 24-bit bitmap through a
 * memory DC, releases the bitmap from it, and then converts the result. The splash is built back
 * to front: gradient, lattice shell, then logo, band and texts, so later strokes cover earlier
 * ones. The edition picks the texts and mirrors the layout around the picture's width.
 */
#include "mainwindow/builtin_images.h"

#include <cmath>

#include <wx/dcmemory.h>
#include <wx/image.h>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A point of the lattice shell: a doubly curved surface over the unit square, seen from
// above and in front, sweeping from the lower left to the right of the picture.
wxPoint ShellPoint(double u, double v)
{
    double lift = 70.0 * sin(kPi * u) * sin(kPi * (0.15 + 0.85 * v)) + 25.0 * sin(2.0 * kPi * u * v);
    double x = -20.0 + 330.0 * u + 160.0 * v - 40.0 * u * v;
    // Pixel y grows downward, so subtracting the lift raises the surface. Corner (0, 0) maps to
    // (-20, 290), just left of the picture, and corner (1, 1) to (430, 160), the lift being zero
    // at both.
    double y = 290.0 - 70.0 * v - 60.0 * u - lift;
    return wxPoint(static_cast<int>(lround(x)), static_cast<int>(lround(y)));
}

void DrawShell(wxDC& dc)
{
    const int steps = 14;
    dc.SetPen(wxPen(wxColour(95, 95, 95), 1));
    for (int i = 0; i <= steps; ++i) {
        for (int j = 0; j <= steps; ++j) {
            double u = double(i) / steps, v = double(j) / steps;
            double du = 1.0 / steps, dv = 1.0 / steps;
            wxPoint p = ShellPoint(u, v);
            // The last row and column have no neighbour within the unit square, so the guards drop
            // segments that would run past u or v = 1.
            if (i < steps) dc.DrawLine(p, ShellPoint(u + du, v));
            if (j < steps) dc.DrawLine(p, ShellPoint(u, v + dv));
            // One diagonal per cell makes the lattice triangulated.
            if (i < steps && j < steps) dc.DrawLine(p, ShellPoint(u + du, v + dv));
        }
    }
}

// The maker's mark: a ring around a triangle.
void DrawLogo(wxDC& dc, int x, int y)
{
    dc.SetPen(wxPen(wxColour(40, 40, 40), 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // The ring is centred 14 pixels in from (x, y) with radius 13, so the mark fits a box of about
    // 28 pixels.
    dc.DrawCircle(x + 14, y + 14, 13);
    wxPoint triangle[3] = {wxPoint(x + 14, y + 4), wxPoint(x + 4, y + 21), wxPoint(x + 24, y + 21)};
    dc.SetBrush(wxBrush(wxColour(90, 90, 90)));
    dc.DrawPolygon(3, triangle);
}

struct SplashTexts {
    wxString maker;
    wxString makerFull;
    wxString product;
    wxString description;
};

// Every value other than SPLASH_ARABIC gets the Latin texts.
SplashTexts TextsOf(SplashEdition edition)
{
    if (edition == SPLASH_ARABIC) {
        return {L"\u0643\u0648\u064A\u0646\u0648\u0631",
                L"\u0645\u062C\u0645\u0648\u0639\u0629 \u0643\u0648\u064A\u0646\u0648\u0631 \u0644\u0644\u0628\u0631\u0645\u062C\u064A\u0627\u062A",
                L"\u0627\u0644\u0623\u0648\u0633\u0643\u0644\u00AE",
                L"\u0628\u0631\u0646\u0627\u0645\u062C \u062A\u0635\u0645\u064A\u0645 \u0627\u0644\u0645\u0634\u0627\u0631\u064A\u0639 \u0648\u0625\u062F\u0627\u0631\u062A\u0647\u0627"};
    }
    // Only the product name needs a wide literal, because of its non-ASCII sign; the plain ASCII
    // texts convert alike in the usual locales.
    return {"Quenor", "Quenor Software Group", L"Oskel\u00AE", "Project design and management software"};
}

}  // namespace

wxBitmap SplashPicture(SplashEdition edition)
{
    wxBitmap bitmap(SPLASH_WIDTH, SPLASH_HEIGHT, 24);
    {
        wxMemoryDC dc(bitmap);
        const bool arabic = edition == SPLASH_ARABIC;
        const SplashTexts texts = TextsOf(edition);
        dc.GradientFillLinear(wxRect(0, 0, SPLASH_WIDTH, SPLASH_HEIGHT), wxColour(250, 250, 250),
                              wxColour(200, 200, 200), wxDOWN);
        DrawShell(dc);

        // Logo and maker's name in the top corner of the edition's reading side.
        wxFont small(wxFontInfo(11).Family(wxFONTFAMILY_SWISS).Bold());
        dc.SetFont(small);
        dc.SetTextForeground(wxColour(30, 30, 30));
        wxSize makerSize = dc.GetTextExtent(texts.maker);
        if (arabic) {
            DrawLogo(dc, 12, 10);
            dc.DrawText(texts.maker, 48, 16);
        } else {
            // The logo starts at x = 410 and the name is placed by its measured width to end at
            // 402, so a longer name grows leftward, away from the logo.
            DrawLogo(dc, SPLASH_WIDTH - 40, 10);
            dc.DrawText(texts.maker, SPLASH_WIDTH - 48 - makerSize.x, 16);
        }

        // The dark band with the maker's full name.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(55, 55, 55)));
        dc.DrawRectangle(0, 48, SPLASH_WIDTH, 24);
        dc.SetFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS));
        dc.SetTextForeground(wxColour(235, 235, 235));
        wxSize fullSize = dc.GetTextExtent(texts.makerFull);
        // The band spans y 48 to 72, so 60 is its middle: a text 16 pixels high starts at 52.
        dc.DrawText(texts.makerFull, (SPLASH_WIDTH - fullSize.x) / 2, 60 - fullSize.y / 2);

        // The large version mark.
        dc.SetFont(wxFontInfo(72).Family(wxFONTFAMILY_SWISS).Bold());
        dc.SetTextForeground(wxColour(70, 70, 70));
        wxSize markSize = dc.GetTextExtent("4");
        dc.DrawText("4", arabic ? SPLASH_WIDTH - 30 - markSize.x : 30, 76);

        // Product, version and description in the lower part.
        dc.SetFont(wxFontInfo(20).Family(wxFONTFAMILY_SWISS).Bold());
        dc.SetTextForeground(wxColour(20, 20, 20));
        wxSize productSize = dc.GetTextExtent(texts.product);
        int productX = arabic ? SPLASH_WIDTH - 24 - productSize.x : 24;
        dc.DrawText(texts.product, productX, 206);
        dc.SetFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS));
        wxSize versionSize = dc.GetTextExtent("4.7");
        // The version follows the product in reading direction with a 12 pixel gap, its box ending
        // 2 pixels above the product's. With heights 32 and 20 it starts at y = 216 and ends at
        // 236, against 238.
        dc.DrawText("4.7", arabic ? productX - 12 - versionSize.x : productX + productSize.x + 12,
                    206 + productSize.y - versionSize.y - 2);
        dc.SetFont(wxFontInfo(10).Family(wxFONTFAMILY_SWISS));
        wxSize lineSize = dc.GetTextExtent(texts.description);
        dc.DrawText(texts.description, arabic ? SPLASH_WIDTH - 24 - lineSize.x : 24, 244);
        // The bitmap must leave the DC before it is converted below.
        dc.SelectObject(wxNullBitmap);
    }
    return wxBitmap(bitmap.ConvertToImage().ConvertToGreyscale());
}

wxIcon ApplicationIcon()
{
    wxBitmap bitmap(32, 32, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wxColour(235, 235, 235)));
        dc.Clear();
        dc.SetPen(wxPen(wxColour(60, 60, 60), 1));
        // A small triangulated vault, the picture of the splash in little.
        for (int i = 0; i <= 4; ++i) {
            int x = 4 + 6 * i;
            // The posts' tops follow half a sine wave: for i = 0 to 4 they lie at y = 26, 13, 8,
            // 13 and 26.
            int top = 26 - int(lround(18.0 * sin(kPi * i / 4.0)));
            dc.DrawLine(x, 28, x, top);
            // Five posts bound four bays, so the last post has no roof edge or diagonal to its
            // right.
            if (i < 4) {
                int nextTop = 26 - int(lround(18.0 * sin(kPi * (i + 1) / 4.0)));
                dc.DrawLine(x, top, x + 6, nextTop);
                dc.DrawLine(x, 28, x + 6, nextTop);
            }
        }
        dc.DrawLine(2, 28, 30, 28);
        dc.SelectObject(wxNullBitmap);
    }
    wxIcon icon;
    icon.CopyFromBitmap(bitmap);
    return icon;
}
