#pragma once
// The report page: the HTML viewer of the analysis host (id 3100) that shows the
// reports, the pages of the web plug-in server and the connecting banner.
#include <string>

#include <wx/html/htmlwin.h>

class qoReportPage : public wxHtmlWindow {
public:
    // The page that reports publish to while it lives (the last one made).
    explicit qoReportPage(wxWindow* parent, wxWindowID id = 3100);
    ~qoReportPage() override;

    // The one-line banner shown while a request to the plug-in server runs.
    void ShowConnectingPage();

protected:
    // The page never follows a link by itself.
    void OnLinkClicked(const wxHtmlLinkInfo& link) override;
};
