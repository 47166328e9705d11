#pragma once
// The analysis host: one panel holding every analysis page stacked on top of each
// other, each filling the host, at most one of them shown.
#include <cstdint>

#include <wx/panel.h>

class qoScriptPage;

constexpr int ANALYSIS_PAGE_COUNT = 15;

// The pages in creation order: window id and bit in the view-mode word.
struct AnalysisPageRow {
    int32_t id;
    uint32_t viewBit;
};
extern const AnalysisPageRow kAnalysisPages[ANALYSIS_PAGE_COUNT];

class qoAnalysisCanvas : public wxPanel {
public:
    qoAnalysisCanvas(wxWindow* parent, wxWindowID id);

    // Hides the current page, makes the page with that id current (an unknown id keeps
    // the current one) and shows it.
    void ShowPage(int32_t pageId);
    // After New, Open and Merge: the script page reloads the project's script.
    void ResetPages();

    wxWindow* GetPage(int32_t pageId) const;
    wxWindow* GetCurrentPage() const { return m_current; }
    qoScriptPage* GetScriptPage() const;

    void OnSize(wxSizeEvent& event);

private:
    wxWindow* m_pages[ANALYSIS_PAGE_COUNT] = {};
    wxWindow* m_current = nullptr;

    wxDECLARE_EVENT_TABLE();
};
