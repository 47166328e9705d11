#pragma once
// The pickers that list large icons instead of the inspector's grid: the boolean page
// (tool 39) offers the four operations, the part page (tool 27) the parts of the library.
// Selecting an item only stores its index for the tool, which reads it when next used in
// the plan view. The pictures, labels and stored values come from boolean_part_picker.h.
#include <cstdint>

#include <wx/listctrl.h>
#include <wx/panel.h>

class qoIconListPage : public wxPanel {
public:
    wxListCtrl* GetList() const { return m_list; }

    void OnItemSelected(wxListEvent& event);
    void OnSize(wxSizeEvent& event);

protected:
    // The list's id is the tool id of the page.
    qoIconListPage(wxWindow* parent, wxWindowID id, int32_t toolId);
    // Adds an item of `label` showing the 64 x 64 red, green, blue picture `rgb`, with
    // `alpha` (0 transparent) when given.
    void AddItem(const wxString& label, const uint8_t* rgb, const uint8_t* alpha);
    virtual void Store(int32_t index) = 0;

    wxListCtrl* m_list = nullptr;
};

class qoBooleanPage : public qoIconListPage {
public:
    qoBooleanPage(wxWindow* parent, wxWindowID id);
    // Marks the stored operation and brings it into view.
    bool Show(bool show = true) override;

private:
    void Store(int32_t index) override;
};

class qoPartPage : public qoIconListPage {
public:
    qoPartPage(wxWindow* parent, wxWindowID id);
    bool Show(bool show = true) override;

private:
    void Store(int32_t index) override;
};
