// The About box, the page setup and the print preview of the main window. The preview
// prints too: its print button prints a second printout of the same view.
#include <wx/dialog.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/paper.h>
#include <wx/print.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/weakref.h>

#include <array>
#include <cmath>
#include <functional>

#include "base/services.h"
#include "base/view_bits.h"
#include "mainwindow/analysis_pages.h"
#include "mainwindow/builtin_images.h"
#include "mainwindow/desk.h"
#include "mainwindow/printing.h"
#include "mainwindow/program_folder.h"
#include "mainwindow/qoAnalysisCanvas.h"
#include "mainwindow/view_picture.h"
#include "model/document.h"
#include "model/messages.h"
#include "reports/qo_printout.h"
#include "views/layout_canvas.h"
#include "views/sheet_drawing.h"
#include "widgets/gl/layout_sheet.h"
#include "widgets/gl/printout_layout.h"
#include "widgets/ports.h"
#include "widgets/prompts.h"
#include "widgets/texts.h"

namespace {

constexpr int32_t MSG_PRODUCT = 2;
constexpr int32_t MSG_ABOUT = 471;
// "Click the Floor, Elevation or Layout view to preview or print it."
constexpr int32_t MSG_NOTHING_TO_PRINT = 1320;

// The picture beside the program when there is one that loads, else the built-in
// splash picture of the interface language.
wxBitmap AboutPicture()
{
    const wxString path =
        wxFileName(ProgramFolder(), wxString()).GetPath(wxPATH_GET_VOLUME) + wxFileName::GetPathSeparator() + "_.png";
    wxImage image;
    if (wxFileExists(path) && wxImage::FindHandler(wxBITMAP_TYPE_PNG)) {
        wxLogNull quiet;  // an unreadable file gives the built-in picture, without a message
        image.LoadFile(path, wxBITMAP_TYPE_PNG);
    }
    if (image.IsOk()) return wxBitmap(image);
    return SplashPicture(g_language == 1 ? SPLASH_ARABIC : SPLASH_LATIN);
}

// The preview's print button prints through the printing seam.
class qoPrintPreview : public wxPrintPreview {
public:
    using wxPrintPreview::wxPrintPreview;
    bool Print(bool) override
    {
        return g_deskPrinting.print(GetFrame(), GetPrintoutForPrinting(), GetPrintDialogData().GetPrintData());
    }
};

// The toolkit's preview window, made at least as wide as its control bar: narrower, the
// bar's last button is given less width than its own frame and padding, which GTK
// reports on the error stream (longer labels in some languages make the bar wider).
class qoPreviewFrame : public wxPreviewFrame {
public:
    using wxPreviewFrame::wxPreviewFrame;

protected:
    void CreateControlBar() override
    {
        wxPreviewFrame::CreateControlBar();
        if (!m_controlBar) return;
        const int needed = m_controlBar->GetBestSize().x;
        const wxSize client = GetClientSize();
        if (needed > client.x) SetClientSize(needed, client.y);
    }
};

// The main window whose plan or facade the printouts draw.
wxWeakRef<qoDesk> g_printingDesk;

wxWindow* PrintedViewWindow()
{
    qoDesk* desk = g_printingDesk.get();
    if (!desk || !g_document) return nullptr;
    switch (g_document->activeViewKind) {
    case VIEW_PLAN: return desk->GetFloorCanvas();
    case VIEW_FACADE: return desk->GetElevationCanvas();
    case VIEW_LAYOUT: return desk->GetLayoutCanvas();
    default: return nullptr;
    }
}

void PrintedViewSize(int* width, int* height)
{
    if (wxWindow* window = PrintedViewWindow()) window->GetClientSize(width, height);
}

// The sheet drawn with the device context's own calls, sharp at any resolution: laid out
// in the page's window as the screen shows it, then scaled onto the print area. The
// printout's scaling of the sheet transform is taken out first, since that transform
// leads to the window's eye coordinates, not to its pixels.
void DrawPrintedSheet(wxDC* dc)
{
    wxWindow* window = PrintedViewWindow();
    ViewTransform* transform = PrintoutActiveTransform();
    const wxSize size = window ? window->GetClientSize() : wxSize();
    if (!transform || size.x <= 0 || size.y <= 0 || !(g_printRect.width > 0)) return;
    const double s = g_printRect.width / size.x;
    ViewTransform onScreen = *transform;
    PrintoutScaleView(&onScreen, 1.0 / s);
    Matrix4 onPage = SheetWindowMatrix(onScreen.view, size.x, size.y), scale;
    Mat4Scaling(&scale, s, s, 1.0);
    Mat4Multiply(&onPage, &onPage, &scale);
    DrawLayoutSheet(dc, onPage);
}

// The view's own picture, scaled onto the print area by the device context rather than
// as an image, which at a printer's resolution could take gigabytes. The picture is taken
// with the transform the screen shows, so the printout's scaling is taken out for it.
void DrawPrintedView(wxDC* dc)
{
    if (g_document && g_document->activeViewKind == static_cast<int32_t>(VIEW_LAYOUT)) {
        DrawPrintedSheet(dc);
        return;
    }
    wxWindow* window = PrintedViewWindow();
    ViewTransform* transform = PrintoutActiveTransform();
    const int width = window ? window->GetClientSize().x : 0;
    if (!window || !transform || width <= 0 || !(g_printRect.width > 0)) return;
    const ViewTransform scaled = *transform;
    PrintoutScaleView(transform, width / g_printRect.width);
    const wxImage picture = ActiveViewPicture(*g_printingDesk.get(), g_document->activeViewKind);
    *transform = scaled;
    if (!picture.IsOk()) return;
    double userX = 1, userY = 1;
    dc->GetUserScale(&userX, &userY);
    dc->SetUserScale(userX * g_printRect.width / picture.GetWidth(), userY * g_printRect.height / picture.GetHeight());
    dc->DrawBitmap(wxBitmap(picture), 0, 0);
    dc->SetUserScale(userX, userY);
}

// The printouts draw the desk's views.
void InstallPrintedView(qoDesk* desk)
{
    g_printingDesk = desk;
    g_ports.printViewSize = PrintedViewSize;
    g_ports.printDrawView = DrawPrintedView;
}

// The four view panes and their view bits.
struct ViewPane {
    wxWindow* window;
    uint32_t bit;
};
std::array<ViewPane, 4> ViewPanes(const qoDesk& desk)
{
    return {{{desk.GetFloorCanvas(), VIEW_PLAN},
             {desk.GetElevationCanvas(), VIEW_FACADE},
             {desk.GetModelCanvas(), VIEW_3D},
             {desk.GetAnalysisCanvas(), VIEW_ANALYSIS}}};
}

// Every window of a pane, the pages of the analysis host among them, tells its clicks.
void BindClicks(wxWindow* window, const std::function<void(wxMouseEvent&)>& handler)
{
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN})
        window->Bind(type, handler);
    for (wxWindow* child : window->GetChildren()) BindClicks(child, handler);
}

}  // namespace

void qoDesk::WatchViewClicks()
{
    for (const ViewPane& pane : ViewPanes(*this)) {
        if (!pane.window) continue;
        const uint32_t bit = pane.bit;
        BindClicks(pane.window, [this, bit](wxMouseEvent& event) {
            m_clickedView = bit;
            event.Skip();
        });
    }
}

int32_t qoDesk::PrintedView()
{
    uint32_t shown = 0;
    for (const ViewPane& pane : ViewPanes(*this))
        if (pane.window && pane.window->IsShownOnScreen()) shown |= pane.bit;
    return PrintedViewKind(MaximisedPane(), m_clickedView, shown, m_analysisPageId);
}

qoLayoutCanvas* qoDesk::GetLayoutCanvas() const
{
    return m_analysisCanvas ? dynamic_cast<qoLayoutCanvas*>(m_analysisCanvas->GetPage(PAGE_LAYOUT)) : nullptr;
}

void qoDesk::OnAbout(wxCommandEvent&)
{
    wxDialog dialog(this, wxID_ANY, MessageText(MSG_ABOUT), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
                    "dialog");
    dialog.SetLayoutDirection(g_language == 1 ? wxLayout_RightToLeft : wxLayout_LeftToRight);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticBitmap(&dialog, wxID_ANY, AboutPicture()), 1, wxALL, 10);
    sizer->Add(new wxStaticLine(&dialog), 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    sizer->Add(new wxStaticText(&dialog, wxID_ANY, MessageText(MSG_PRODUCT)), 0, wxALL, 15);
    dialog.SetSizerAndFit(sizer);
    dialog.Centre(wxBOTH);
    g_deskPrinting.showModal(&dialog);
}

void qoDesk::OnPrintSetup(wxCommandEvent&)
{
    wxPageSetupDialogData data = PageSetupDataOfSettings();
    // A cancelled dialog changes nothing.
    if (!g_deskPrinting.pageSetup(this, &data)) return;
    if (PageSetupReadBack(data) == PAGE_SETUP_OTHER_PAPER) g_deskPrompts.tell(PaperChoiceText(), MessageText(MSG_ALERT));
    UpdateViews(VIEW_LAYOUT, REFRESH_PLAIN);
    UpdateParameterPage();
}

void qoDesk::OnPrint(wxCommandEvent&)
{
    const int32_t kind = PrintedView();
    if (!kind) {
        ShowPrompt(MSG_NOTHING_TO_PRINT, "");
        return;
    }
    InstallPrintedView(this);
    qoPrintout printout(kind);
    g_deskPrinting.print(this, &printout, PrintDataOfSettings());
}

void qoDesk::OnPreview(wxCommandEvent&)
{
    const int32_t kind = PrintedView();
    if (!kind) {
        ShowPrompt(MSG_NOTHING_TO_PRINT, "");
        return;
    }
    InstallPrintedView(this);
    wxPrintData data = PrintDataOfSettings();
    auto* preview = new qoPrintPreview(new qoPrintout(kind), new qoPrintout(kind), &data);
    if (!preview->IsOk()) {
        delete preview;
        g_deskPrompts.tell("There was a problem previewing.\nPerhaps your current printer is not set correctly?",
                           "Previewing");
        return;
    }
    auto* frame =
        new qoPreviewFrame(preview, this, "Preview", wxPoint(100, 100), wxSize(600, 650), wxDEFAULT_FRAME_STYLE, "frame");
    frame->SetLayoutDirection(GetLayoutDirection());
    // The whole page at once: at the toolkit's zoom an A0 page shows only its corner. Set
    // before the frame is laid out, which shows the zoom in its control bar; the bar takes
    // some of the frame's height.
    const wxPrintPaperType* paper = wxThePrintPaperDatabase->FindPaperType(data.GetPaperId());
    if (paper) {
        wxSize size = paper->GetSizeMM();
        if (data.GetOrientation() == wxLANDSCAPE) size = wxSize(size.y, size.x);
        const wxSize client = frame->GetClientSize();
        preview->SetZoom(PreviewFitZoom(size.x, size.y, client.x, client.y - 60, wxGetDisplayPPI().x));
    }
    frame->Initialize();
    // Centred at the size the control bar asked for.
    frame->Centre(wxBOTH);
    frame->Show();
}
