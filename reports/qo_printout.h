#pragma once
// The page source of the print preview and of printing: one page on which the active
// view's window area is scaled to fit, centred, clipped and framed.
#include <cstdint>

#include <wx/print.h>

class wxDC;

class qoPrintout : public wxPrintout {
public:
    // The view printed (1 plan, 2 facade) is made the active view only while a page is
    // drawn, so that the preview leaves the user's active view as it was; 0 prints the
    // view that is active.
    explicit qoPrintout(int32_t viewKind = 0) : wxPrintout("Printout"), m_viewKind(viewKind) {}

    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool OnPrintPage(int page) override;

private:
    void DrawPage(wxDC* dc);

    int32_t m_viewKind;
};
