#include "mainwindow/icons.h"

#include <algorithm>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/xpmdecod.h>

#include "model/messages.h"

namespace {

constexpr int TOOLBAR_PICTURE_SIZE = 16;
constexpr int TOOL_PICTURE_HEIGHT = 21;
constexpr int TOOL_LABEL_X = 25;
// The label stays this far from the picture's far edge: glyphs may overhang their extent.
constexpr int TOOL_LABEL_END_MARGIN = 2;
// Below this the label would no longer be read; a label too long even here is cut.
constexpr int SMALLEST_LABEL_POINTS = 6;

// Decodes through wxXPMDecoder so that a bad icon gives an invalid bitmap instead of an
// assertion or a log window; the makers then simply leave it out.
wxBitmap DecodeIcon(const char* const* xpm)
{
    if (xpm == nullptr || xpm[0] == nullptr) return wxBitmap();
    wxLogNull quiet;
    wxXPMDecoder decoder;
    wxImage image = decoder.ReadData(xpm);
    if (!image.IsOk()) return wxBitmap();
    return wxBitmap(image);
}

void DrawIcon(wxMemoryDC& dc, const char* const* xpm, int x, int y)
{
    wxBitmap icon = DecodeIcon(xpm);
    if (icon.IsOk()) dc.DrawBitmap(icon, x, y, true);
}

// Draws the label turned left-right, so that it reads correctly once the whole picture is
// mirrored: GTK does not mirror the bitmaps of a right-to-left window back.
void DrawTurnedLabel(wxMemoryDC& dc, const wxString& label, int x, int y, const wxColour& face)
{
    // Room on both sides for glyphs that overhang their measured extent.
    constexpr int MARGIN = 3;
    const wxSize extent = dc.GetTextExtent(label);
    if (extent.GetWidth() <= 0 || extent.GetHeight() <= 0) return;
    wxBitmap text(extent.GetWidth() + 2 * MARGIN, extent.GetHeight(), -1);
    {
        wxMemoryDC textDc(text);
        textDc.SetBackground(wxBrush(face, wxBRUSHSTYLE_SOLID));
        textDc.Clear();
        textDc.SetFont(dc.GetFont());
        textDc.DrawText(label, MARGIN, 0);
        textDc.SelectObject(wxNullBitmap);
    }
    text = wxBitmap(text.ConvertToImage().Mirror(true), -1);
    text.SetMask(new wxMask(text, face));
    dc.DrawBitmap(text, x - MARGIN, y, true);
}

// Mirrors the picture for the Arabic interface and masks the button face, which also takes
// any icon pixel of exactly that colour.
void FinishPicture(wxBitmap& picture, const wxColour& face)
{
    if (g_language == 1) {
        wxImage image = picture.ConvertToImage();
        picture = wxBitmap(image.Mirror(true), -1);
    }
    picture.SetMask(new wxMask(picture, face));
}

// The interface font at the largest size, down to SMALLEST_LABEL_POINTS, at which `label`
// fits `area`.
wxFont FittedLabelFont(wxDC& dc, const wxString& label, const wxSize& area)
{
    wxFont font = *wxNORMAL_FONT;
    std::vector<LabelExtent> extents;
    const int largest = font.GetPointSize();
    for (int points = largest; points >= std::min(largest, SMALLEST_LABEL_POINTS); --points) {
        font.SetPointSize(points);
        dc.SetFont(font);
        const wxSize extent = dc.GetTextExtent(label);
        extents.push_back({points, extent.GetWidth(), extent.GetHeight()});
    }
    font.SetPointSize(FitLabelPointSize(extents.data(), extents.size(), area.GetWidth(), area.GetHeight()));
    return font;
}

}  // namespace

int FitLabelPointSize(const LabelExtent* extents, size_t count, int areaWidth, int areaHeight)
{
    int fitting = 0;
    int smallest = 0;
    for (size_t i = 0; i < count; ++i) {
        const LabelExtent& e = extents[i];
        if (smallest == 0 || e.pointSize < smallest) smallest = e.pointSize;
        if (e.width <= areaWidth && e.height <= areaHeight && e.pointSize > fitting) fitting = e.pointSize;
    }
    return fitting ? fitting : smallest;
}

int ToolButtonWidth()
{
    return g_language == 1 ? 75 : 100;
}

wxBitmap MakeButtonBitmap(const char* const* xpm)
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    wxBitmap picture(TOOLBAR_PICTURE_SIZE, TOOLBAR_PICTURE_SIZE, -1);
    {
        wxMemoryDC dc(picture);
        dc.SetBackground(wxBrush(face, wxBRUSHSTYLE_SOLID));
        dc.Clear();
        DrawIcon(dc, xpm, 0, 0);
        dc.SelectObject(wxNullBitmap);
    }
    FinishPicture(picture, face);
    return picture;
}

wxBitmap MakeToolButtonBitmap(const char* const* xpm, const wxString& label)
{
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const int width = ToolButtonWidth();
    wxBitmap picture(width, TOOL_PICTURE_HEIGHT, -1);
    {
        wxMemoryDC dc(picture);
        dc.SetBackground(wxBrush(face, wxBRUSHSTYLE_SOLID));
        dc.Clear();
        // Composed left to right in every language. GTK shows the bitmap of a right-to-left
        // button as it is, so the Arabic picture is turned here, its label turned first.
        DrawIcon(dc, xpm, 0, 0);
        const wxSize room(width - TOOL_LABEL_X - TOOL_LABEL_END_MARGIN, TOOL_PICTURE_HEIGHT);
        dc.SetFont(FittedLabelFont(dc, label, room));
        const int y = (TOOL_PICTURE_HEIGHT - dc.GetTextExtent(label).GetHeight()) / 2;
        if (g_language != 1) {
            dc.DrawText(label, TOOL_LABEL_X, y);
        } else {
            DrawTurnedLabel(dc, label, TOOL_LABEL_X, y, face);
        }
        dc.SelectObject(wxNullBitmap);
    }
    FinishPicture(picture, face);
    return picture;
}

const char* const* UndoToolIcon()
{
    return g_language == 1 ? g_iconRedo : g_iconUndo;
}

const char* const* RedoToolIcon()
{
    return g_language == 1 ? g_iconUndo : g_iconRedo;
}

const char* const* TextButtonIcon()
{
    return g_language == 1 ? g_iconTextArabic : g_iconText;
}

wxBitmap MakeAboutToolBitmap()
{
    if (g_language == 1) return DecodeIcon(g_iconAbout);
    return MakeButtonBitmap(g_iconAbout);
}
