#pragma once
// A grid cell that holds one of a fixed set of labelled icons: the cell's text is the
// label of the chosen icon, the renderer shows that icon instead of the text, and the
// editor opens a list of all the icons over the cell.
#include <cstdint>
#include <string>
#include <vector>

#include <wx/event.h>
#include <wx/grid.h>

#include "widgets/value_pictures.h"

class wxListCtrl;

class qoIconChooserEditor : public wxGridCellEditor, public wxEvtHandler {
public:
    qoIconChooserEditor() = default;
    ~qoIconChooserEditor() override;

    // Appends a choice; its icon is constant XPM data that outlives the editor. All icons
    // of one editor have the size of the first.
    void AddChoice(const wxString& label, const char* const* xpm);
    int32_t GetChoiceCount() const { return static_cast<int32_t>(m_labels.size()); }
    wxString GetLabel(int32_t index) const { return wxString(m_labels[static_cast<size_t>(index)]); }
    const char* const* GetIcon(int32_t index) const { return m_icons[static_cast<size_t>(index)]; }
    // The choice labelled `text`, -1 for none.
    int32_t FindLabel(const wxString& text) const;

    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    void SetSize(const wxRect& rect) override;
    void Show(bool show, wxGridCellAttr* attr = nullptr) override;
    void BeginEdit(int row, int col, wxGrid* grid) override;
    bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldval, wxString* newval) override;
    void ApplyEdit(int row, int col, wxGrid* grid) override;
    void Reset() override;
    wxGridCellEditor* Clone() const override;
    wxString GetValue() const override;

    wxListCtrl* GetList() const;
    // The cell's text stands in for a value outside the choices: choosing the choice it
    // names is a change as well.
    void SetStandIn(bool standIn) { m_standIn = standIn; }

private:
    // Marks the choice labelled with the start value and gives the list the focus.
    void MarkStartValue();
    int32_t SelectedChoice() const;

    std::vector<std::wstring> m_labels;
    std::vector<const char* const*> m_icons;
    wxString m_startValue;
    wxString m_newValue;
    bool m_standIn = false;
    // Where the list lives while shown (the grid's cell window) and while hidden (the
    // grid itself, which is never scrolled).
    wxWindow* m_home = nullptr;
    wxWindow* m_park = nullptr;
};

class qoIconChooserRenderer : public wxGridCellRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override { return new qoIconChooserRenderer; }
};

// An icon as the chooser shows it: mirrored in the right-to-left interface.
wxBitmap IconChooserBitmap(const char* const* xpm);

// Makes cell (row, col) an icon chooser over every picture of `set`, each labelled by its
// index. The caller writes the cell's text: the label of the stored number's picture;
// `standIn` when that number lies outside the set (IconCellIsStandIn).
void InstallIconChooser(wxGrid* grid, int row, int col, PictureSet set, bool standIn = false);
// That text: the label of the picture of a stored number (picture 0 outside the set).
wxString IconCellText(PictureSet set, double stored);
// Whether that text stands in for the stored number rather than naming it.
bool IconCellIsStandIn(PictureSet set, double stored);
