#pragma once
// The legend page: an entry line for the document legend's name and a grid of its entries
// (tag, record), one a row. Every edited cell rebuilds the entries from the grid and shows
// them again; the name changes only through the entry line.
#include <wx/grid.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// The inspector's window id of the page.
constexpr int LEGEND_PAGE_ID = 2700;

// A one-line text that is red while it differs from the text last confirmed with Enter
// (or set by SetText), black otherwise.
class qoPrompt : public wxTextCtrl {
public:
    qoPrompt(wxWindow* parent, wxWindowID id);

    // Shows `utf8`, makes it the confirmed text and colours it black.
    void SetText(const char* utf8);
    const wxString& GetConfirmed() const { return m_confirmed; }

    void OnKeyUp(wxKeyEvent& event);

private:
    void ShowState();

    wxString m_confirmed;
};

class qoLegendPage : public wxPanel {
public:
    enum { ID_NAME = 77, ID_GRID = 76, GRID_ROWS = 250 };

    qoLegendPage(wxWindow* parent, wxWindowID id);

    // Fills the entry line and the grid from the document's legend.
    void LoadLegend();

    wxGrid* GetGrid() const { return m_grid; }
    qoPrompt* GetNameLine() const { return m_name; }

    void OnNameEnter(wxCommandEvent& event);
    void OnCellChange(wxGridEvent& event);
    void OnSize(wxSizeEvent& event);

private:
    wxStaticText* m_tagLabel = nullptr;
    qoPrompt* m_name = nullptr;
    wxStaticText* m_recordLabel = nullptr;
    wxGrid* m_grid = nullptr;
};
