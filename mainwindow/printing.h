#pragma once
// The page setup settings as the toolkit's print data, what the page setup dialog gives
// back, and the windows of printing that would stop a test behind a person: the page
// setup dialog, the printer dialog and the About box. They go through one replaceable
// record; the program's own come from the toolkit.
#include <cstdint>

#include <wx/cmndata.h>
#include <wx/string.h>

#include "model/io/project_file.h"

class wxDialog;
class wxPrintout;
class wxWindow;

// The toolkit's paper of an index; wxPAPER_NONE outside 0..4.
wxPaperSize PaperOfIndex(int32_t index);
// The index of a paper; -1 for a paper the page setup does not keep.
int32_t PaperIndexOf(wxPaperSize paper);

// The print data of g_pageSetup: its paper and orientation (values outside their tables
// leave the toolkit's defaults).
wxPrintData PrintDataOfSettings();
// The dialog data the page setup opens on: that print data and the margins in millimetres.
wxPageSetupDialogData PageSetupDataOfSettings();

enum PageSetupOutcome { PAGE_SETUP_KEPT, PAGE_SETUP_OTHER_PAPER };
// Reads the dialog's choices into g_pageSetup: orientation, the margins in whole
// centimetres within the inspector's 1..20, and the paper. A paper other than A0..A4
// keeps the paper index as it was and gives PAGE_SETUP_OTHER_PAPER, for a warning.
PageSetupOutcome PageSetupReadBack(const wxPageSetupDialogData& data);
// The warning's text: the papers the page setup keeps, in the interface language.
wxString PaperChoiceText();

// The view kind the print preview shows for the maximised pane's view bit and the
// analysis host's current page: 1 for the plan, 2 for the facade, the sheet layout's own
// bit for the sheet page, 0 (no preview) for any other.
int32_t PreviewViewKind(uint32_t maximised, int32_t page);
// The view kind that Review and Print show: the maximised pane's when a pane is maximised,
// else the last clicked pane's (`clicked`, a view bit) while it is among the `shown` panes;
// 0 when that is no plan, facade or sheet.
int32_t PrintedViewKind(uint32_t maximised, uint32_t clicked, uint32_t shown, int32_t page);

// The preview's zoom in percent that shows the whole page of w x h millimetres in a canvas
// of the client size, at the screen's pixels per inch: within the preview's 10 to 100.
int PreviewFitZoom(double widthMm, double heightMm, int clientWidth, int clientHeight, double ppi);

struct DeskPrinting {
    // Shows the page setup dialog over `parent`, modally; true when the user confirmed
    // it, and then the user's choices are in data.
    bool (*pageSetup)(wxWindow* parent, wxPageSetupDialogData* data);
    // Prints the printout, asking the user for the printer first; true when it printed.
    bool (*print)(wxWindow* parent, wxPrintout* printout, const wxPrintData& data);
    // Shows a dialog modally; the dialog is destroyed by the caller afterwards.
    void (*showModal)(wxDialog* dialog);
};

extern DeskPrinting g_deskPrinting;
// Puts the toolkit's windows back.
void DeskPrintingReset();
