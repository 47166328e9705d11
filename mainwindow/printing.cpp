/*
 * Carries the page setup between g_pageSetup and the toolkit's dialogs, and works out what the
 * print preview shows and at which zoom. The settings go out through PrintDataOfSettings and
 * PageSetupDataOfSettings and come back through PageSetupReadBack, with margins in centimetres on
 * one side and millimetres on the other. The modal windows are reached through g_deskPrinting,
 * whose functions can be replaced.
 */
#include "mainwindow/printing.h"

#include <wx/dialog.h>
#include <wx/print.h>
#include <wx/printdlg.h>

#include <algorithm>
#include <cmath>

#include "base/view_bits.h"
#include "mainwindow/analysis_pages.h"
#include "model/io/project_file.h"
#include "widgets/texts.h"

namespace {

// Positions in g_pageSetup; another order would make the values it holds be read as different
// settings.
enum PageSetting { PAPER, ORIENTATION, TOP, LEFT, BOTTOM, RIGHT };

// The position is the paper index kept in the settings and also the offset from MSG_FIRST_PAPER,
// so the order must match the catalogue's.
constexpr wxPaperSize kPapers[PAPER_FORMAT_COUNT] = {wxPAPER_A0, wxPAPER_A1, wxPAPER_A2, wxPAPER_A3, wxPAPER_A4};
// The papers' names in the catalogue, A0 first.
constexpr int32_t MSG_FIRST_PAPER = 883;
constexpr int32_t MSG_FORMAT = 694;
constexpr int32_t MARGIN_MIN = 1;
constexpr int32_t MARGIN_MAX = 20;

int32_t Centimetres(int millimetres)
{
    // Rounds to the nearest centimetre, then limits: 25 mm gives 3, 4 mm gives 0 and so 1, 250 mm
    // gives 25 and so 20.
    return std::clamp(static_cast<int32_t>(std::lround(millimetres / 10.0)), MARGIN_MIN, MARGIN_MAX);
}

bool NativePageSetup(wxWindow* parent, wxPageSetupDialogData* data)
{
    wxPageSetupDialog dialog(parent, data);
    // On cancel `data` is left untouched.
    if (dialog.ShowModal() != wxID_OK) return false;
    *data = dialog.GetPageSetupDialogData();
    return true;
}

bool NativePrint(wxWindow* parent, wxPrintout* printout, const wxPrintData& data)
{
    // Works on a copy, so what the user picks in the printer dialog does not reach the page setup.
    wxPrintDialogData dialogData(data);
    wxPrinter printer(&dialogData);
    return printer.Print(parent, printout, true);
}

void NativeShowModal(wxDialog* dialog) { dialog->ShowModal(); }

}  // namespace

DeskPrinting g_deskPrinting = {NativePageSetup, NativePrint, NativeShowModal};

void DeskPrintingReset() { g_deskPrinting = {NativePageSetup, NativePrint, NativeShowModal}; }

wxPaperSize PaperOfIndex(int32_t index) { return index >= 0 && index < PAPER_FORMAT_COUNT ? kPapers[index] : wxPAPER_NONE; }

int32_t PaperIndexOf(wxPaperSize paper)
{
    for (int32_t k = 0; k < PAPER_FORMAT_COUNT; ++k)
        if (kPapers[k] == paper) return k;
    return -1;
}

wxPrintData PrintDataOfSettings()
{
    wxPrintData data;
    if (PaperOfIndex(g_pageSetup[PAPER]) != wxPAPER_NONE) data.SetPaperId(PaperOfIndex(g_pageSetup[PAPER]));
    // 0 is landscape and 1 portrait, the coding PageSetupReadBack writes.
    if (g_pageSetup[ORIENTATION] == 0) data.SetOrientation(wxLANDSCAPE);
    if (g_pageSetup[ORIENTATION] == 1) data.SetOrientation(wxPORTRAIT);
    return data;
}

wxPageSetupDialogData PageSetupDataOfSettings()
{
    wxPageSetupDialogData data(PrintDataOfSettings());
    data.SetMarginTopLeft(wxPoint(g_pageSetup[LEFT] * 10, g_pageSetup[TOP] * 10));
    data.SetMarginBottomRight(wxPoint(g_pageSetup[RIGHT] * 10, g_pageSetup[BOTTOM] * 10));
    return data;
}

PageSetupOutcome PageSetupReadBack(const wxPageSetupDialogData& data)
{
    // Orientation and margins are stored before the paper is checked, so they are kept even when
    // the paper is refused.
    g_pageSetup[ORIENTATION] = data.GetPrintData().GetOrientation() == wxLANDSCAPE ? 0 : 1;
    const wxPoint topLeft = data.GetMarginTopLeft(), bottomRight = data.GetMarginBottomRight();
    g_pageSetup[TOP] = Centimetres(topLeft.y);
    g_pageSetup[LEFT] = Centimetres(topLeft.x);
    g_pageSetup[BOTTOM] = Centimetres(bottomRight.y);
    g_pageSetup[RIGHT] = Centimetres(bottomRight.x);
    const int32_t paper = PaperIndexOf(data.GetPaperId());
    if (paper < 0) return PAGE_SETUP_OTHER_PAPER;
    g_pageSetup[PAPER] = paper;
    return PAGE_SETUP_KEPT;
}

wxString PaperChoiceText()
{
    wxString text = MessageText(MSG_FORMAT) + ":";
    for (int32_t k = 0; k < PAPER_FORMAT_COUNT; ++k) text += (k ? ", " : " ") + MessageText(MSG_FIRST_PAPER + k);
    return text;
}

int PreviewFitZoom(double widthMm, double heightMm, int clientWidth, int clientHeight, double ppi)
{
    // The canvas keeps a border around the page.
    constexpr int BORDER = 20;
    const double pixelsPerMm = ppi / 25.4;
    // Written as negated comparisons so that NaN is caught too, along with zero and negative
    // sizes.
    if (!(widthMm > 0) || !(heightMm > 0) || !(pixelsPerMm > 0)) return 100;
    const double fit = std::min((clientWidth - 2 * BORDER) / (widthMm * pixelsPerMm),
                                (clientHeight - 2 * BORDER) / (heightMm * pixelsPerMm));
    // Rounding down keeps the page inside the canvas. A 210 x 297 mm page at 96 ppi in an 800 x
    // 600 client is bound by its height: 560 / 1122.5 gives 49. A client smaller than the border
    // gives a negative fit, raised to 10.
    return std::clamp(static_cast<int>(std::floor(fit * 100)), 10, 100);
}

int32_t PreviewViewKind(uint32_t maximised, int32_t page)
{
    if (maximised == VIEW_PLAN) return 1;
    if (maximised == VIEW_ANALYSIS && page == PAGE_LAYOUT) return static_cast<int32_t>(VIEW_LAYOUT);
    return maximised == VIEW_FACADE ? 2 : 0;
}

int32_t PrintedViewKind(uint32_t maximised, uint32_t clicked, uint32_t shown, int32_t page)
{
    // A maximised pane decides alone: when it has no preview the result is 0, without falling back
    // on the clicked pane.
    if (maximised) return PreviewViewKind(maximised, page);
    return PreviewViewKind(clicked & shown, page);
}
