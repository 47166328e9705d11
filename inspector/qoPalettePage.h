#pragma once
// A palette picker shown by the inspector instead of its grid: the colour picker (tool 45)
// and the flood picker (tool 46) are one page told which tool it serves. A click on a
// swatch hands its index to the tool; the logic is palette_picker.h.
#include <cstdint>

#include <wx/bitmap.h>
#include <wx/panel.h>

class qoPalettePage : public wxPanel {
public:
    qoPalettePage(wxWindow* parent, wxWindowID id, int32_t contentKind);

    bool Show(bool show = true) override;
    int32_t GetChosen() const { return m_chosen; }

    void OnPaint(wxPaintEvent& event);
    void OnMouse(wxMouseEvent& event);

private:
    int32_t m_contentKind;
    int32_t m_chosen = 0;
    wxBitmap m_palette;
};

// The colour picker: the line colour of curves and slabs, the colour of texts.
class qoBrushPage : public qoPalettePage {
public:
    qoBrushPage(wxWindow* parent, wxWindowID id);
};

// The flood picker: the fill colour of lamps, symbols, slabs and spaces.
class qoFillPage : public qoPalettePage {
public:
    qoFillPage(wxWindow* parent, wxWindowID id);
};
