// The About box, the page setup and the print preview, with the toolkit's dialogs and the
// printer replaced: what the dialogs open on, what they give back, and what is printed.
#include <wx/dcmemory.h>
#include <wx/print.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "desk_commands_support.h"
#include "mainwindow/analysis_pages.h"
#include "mainwindow/desk.h"
#include "mainwindow/printing.h"
#include "model/document.h"
#include "model/io/project_file.h"
#include "model/shared_session.h"
#include "reports/qo_printout.h"
#include "tests/gui_support/screen.h"
#include "views/layout_canvas.h"
#include "widgets/ports.h"
#include "widgets/texts.h"

namespace {

TEST(PageSetupSettings, PapersOrientationsAndMargins)
{
    int32_t saved[6];
    std::memcpy(saved, g_pageSetup, sizeof saved);
    const wxPaperSize papers[] = {wxPAPER_A0, wxPAPER_A1, wxPAPER_A2, wxPAPER_A3, wxPAPER_A4};
    for (int32_t k = 0; k < PAPER_FORMAT_COUNT; ++k) {
        EXPECT_EQ(PaperOfIndex(k), papers[k]);
        EXPECT_EQ(PaperIndexOf(papers[k]), k);
    }
    EXPECT_EQ(PaperOfIndex(5), wxPAPER_NONE);
    EXPECT_EQ(PaperIndexOf(wxPAPER_LETTER), -1);

    // The initial settings: A0 landscape, 10 mm on every side.
    const int32_t initial[6] = {0, 0, 1, 1, 1, 1};
    std::memcpy(g_pageSetup, initial, sizeof initial);
    wxPageSetupDialogData data = PageSetupDataOfSettings();
    EXPECT_EQ(data.GetPaperId(), wxPAPER_A0);
    EXPECT_EQ(data.GetPrintData().GetOrientation(), wxLANDSCAPE);
    EXPECT_EQ(data.GetMarginTopLeft(), wxPoint(10, 10));
    EXPECT_EQ(data.GetMarginBottomRight(), wxPoint(10, 10));
    EXPECT_EQ(PageSetupReadBack(data), PAGE_SETUP_KEPT);
    EXPECT_EQ(0, std::memcmp(g_pageSetup, initial, sizeof initial)) << "confirmed unchanged, nothing moves";

    // Out-of-table settings leave the toolkit's defaults.
    g_pageSetup[0] = 7;
    g_pageSetup[1] = 3;
    const wxPrintData defaults;
    EXPECT_EQ(PrintDataOfSettings().GetPaperId(), defaults.GetPaperId());
    EXPECT_EQ(PrintDataOfSettings().GetOrientation(), defaults.GetOrientation());

    // The preview's zoom shows the whole page, within the preview's own range.
    EXPECT_EQ(PreviewFitZoom(1189, 841, 600, 590, 96), 12) << "A0 landscape in the preview frame";
    EXPECT_EQ(PreviewFitZoom(210, 297, 2000, 2000, 96), 100) << "never beyond full size";
    EXPECT_EQ(PreviewFitZoom(10000, 10000, 600, 590, 96), 10);
    EXPECT_EQ(PreviewFitZoom(0, 297, 600, 590, 96), 100);

    EXPECT_EQ(PreviewViewKind(VIEW_PLAN, PAGE_LAYOUT), 1);
    EXPECT_EQ(PreviewViewKind(VIEW_FACADE, PAGE_REPORT), 2);
    EXPECT_EQ(PreviewViewKind(VIEW_ANALYSIS, PAGE_LAYOUT), int32_t(VIEW_LAYOUT));
    for (uint32_t other : {0u, unsigned(VIEW_3D), unsigned(VIEW_ANALYSIS)}) EXPECT_EQ(PreviewViewKind(other, PAGE_REPORT), 0);
    std::memcpy(g_pageSetup, saved, sizeof saved);
}

TEST(PrintedViewKind, TheMaximisedPaneElseTheLastClickedShownOne)
{
    const uint32_t ALL = VIEW_PLAN | VIEW_FACADE | VIEW_3D | VIEW_ANALYSIS;
    const struct {
        uint32_t maximised, clicked, shown;
        int32_t page;
        int32_t kind;
    } cases[] = {
        {VIEW_PLAN, VIEW_FACADE, ALL, PAGE_REPORT, 1},         // the maximised pane first
        {VIEW_3D, VIEW_PLAN, ALL, PAGE_REPORT, 0},             // even when it has nothing to print
        {VIEW_ANALYSIS, 0, ALL, PAGE_LAYOUT, int32_t(VIEW_LAYOUT)},
        {0, VIEW_PLAN, ALL, PAGE_REPORT, 1},
        {0, VIEW_FACADE, ALL, PAGE_REPORT, 2},
        {0, VIEW_ANALYSIS, ALL, PAGE_LAYOUT, int32_t(VIEW_LAYOUT)},
        {0, VIEW_ANALYSIS, ALL, PAGE_REPORT, 0},               // another page of the host
        {0, VIEW_3D, ALL, PAGE_LAYOUT, 0},
        {0, 0, ALL, PAGE_LAYOUT, 0},                           // nothing clicked yet
        {0, VIEW_PLAN, ALL & ~VIEW_PLAN, PAGE_REPORT, 0},      // a pane hidden since
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintedViewKind(c.maximised, c.clicked, c.shown, c.page), c.kind)
            << c.maximised << " " << c.clicked << " " << c.shown << " " << c.page;
}

// The page setup dialog's stand-in: records what it opened on and makes the next change.
struct DialogChange {
    bool confirmed;
    wxPaperSize paper;
    wxPrintOrientation orientation;
    wxPoint topLeft, bottomRight;
};
DialogChange g_change;
// What the dialog opened on: its paper and top-left margins.
wxPaperSize g_openedPaper;
wxPoint g_openedTopLeft;
std::vector<wxString> g_shownDialogs;

class DeskPrintTest : public DeskCommandsTest {
protected:
    void SetUp() override
    {
        DeskCommandsTest::SetUp();
        std::memcpy(savedPage_, g_pageSetup, sizeof savedPage_);
        saved_ = g_deskPrinting;
        g_deskPrinting.pageSetup = [](wxWindow*, wxPageSetupDialogData* data) {
            g_openedPaper = data->GetPaperId();
            g_openedTopLeft = data->GetMarginTopLeft();
            data->SetPaperId(g_change.paper);
            data->GetPrintData().SetOrientation(g_change.orientation);
            data->SetMarginTopLeft(g_change.topLeft);
            data->SetMarginBottomRight(g_change.bottomRight);
            return g_change.confirmed;
        };
        g_deskPrinting.showModal = [](wxDialog* dialog) { g_shownDialogs.push_back(dialog->GetTitle()); };
        g_deskPrinting.print = [](wxWindow*, wxPrintout*, const wxPrintData&) {
            ADD_FAILURE() << "printed";
            return false;
        };
        g_shownDialogs.clear();
    }
    void TearDown() override
    {
        g_deskPrinting = saved_;
        std::memcpy(g_pageSetup, savedPage_, sizeof savedPage_);
        DeskCommandsTest::TearDown();
    }

private:
    int32_t savedPage_[6] = {};
    DeskPrinting saved_{};
};

TEST_F(DeskPrintTest, PageSetupReadsTheDialogBack)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    const struct {
        DialogChange change;
        int32_t expected[6];
        bool warned;
    } cases[] = {
        {{true, wxPAPER_A0, wxLANDSCAPE, {10, 10}, {10, 10}}, {0, 0, 1, 1, 1, 1}, false},
        {{true, wxPAPER_A3, wxPORTRAIT, {10, 10}, {10, 10}}, {3, 1, 1, 1, 1, 1}, false},
        // Margins in whole centimetres, within the inspector's 1 to 20.
        {{true, wxPAPER_A4, wxLANDSCAPE, {4, 25}, {300, 64}}, {4, 0, 3, 1, 6, 20}, false},
        // A paper the settings cannot hold keeps the paper there was, and says so.
        {{true, wxPAPER_LETTER, wxPORTRAIT, {20, 20}, {20, 20}}, {4, 1, 2, 2, 2, 2}, true},
        // Cancelled: whatever was chosen in the dialog, nothing changes.
        {{false, wxPAPER_A1, wxLANDSCAPE, {50, 50}, {50, 50}}, {4, 1, 2, 2, 2, 2}, false},
    };
    const int32_t initial[6] = {0, 0, 1, 1, 1, 1};
    std::memcpy(g_pageSetup, initial, sizeof initial);
    int32_t previous[6];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected[0] * 10 + c.expected[1]);
        std::memcpy(previous, g_pageSetup, sizeof previous);
        g_change = c.change;
        prompts.told.clear();
        Choose(desk.desk, wxID_PRINT_SETUP);
        EXPECT_EQ(g_openedPaper, PaperOfIndex(previous[0]));
        EXPECT_EQ(g_openedTopLeft, wxPoint(previous[3] * 10, previous[2] * 10));
        for (int k = 0; k < 6; ++k) EXPECT_EQ(g_pageSetup[k], c.expected[k]) << k;
        EXPECT_EQ(prompts.told, c.warned ? std::vector<wxString>{PaperChoiceText()} : std::vector<wxString>{});
    }
    // While shared the page setup is this copy's own as well: no text every copy applies
    // reads it, so the dialog opens and its choice is kept as alone.
    std::memcpy(previous, g_pageSetup, sizeof previous);
    g_change = {true, wxPAPER_A1, wxPORTRAIT, {70, 70}, {70, 70}};
    g_openedPaper = wxPAPER_NONE;
    g_document->connected = 1;
    Choose(desk.desk, wxID_PRINT_SETUP);
    g_document->connected = 0;
    EXPECT_EQ(g_openedPaper, PaperOfIndex(previous[0]));
    EXPECT_NE(PromptLine(desk.desk), MessageText(SHARED_CHANGE_REFUSED) + " ");
    const int32_t chosen[6] = {1, 1, 7, 7, 7, 7};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(g_pageSetup[k], chosen[k]) << k;
    EXPECT_EQ(PaperChoiceText(), "Format: A0, A1, A2, A3, A4");
}

TEST_F(DeskPrintTest, AboutShowsThePictureBesideTheProgramOrTheBuiltInOne)
{
    qoApplication::SetStartupFolder(folder_.Path());
    static wxSize shownPicture;
    static wxLayoutDirection shownDirection;
    g_deskPrinting.showModal = [](wxDialog* dialog) {
        g_shownDialogs.push_back(dialog->GetTitle());
        shownDirection = dialog->GetLayoutDirection();
        wxWindowList children = dialog->GetChildren();
        for (wxWindow* child : children)
            if (auto* picture = wxDynamicCast(child, wxStaticBitmap)) shownPicture = picture->GetBitmap().GetSize();
    };
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const struct {
        int32_t language;
        const char* file;  // "_.png" beside the program: null none, "" not a picture
        wxSize picture;
    } cases[] = {
        {2, nullptr, wxSize(450, 300)},
        {1, "", wxSize(450, 300)},
        {2, "png", wxSize(24, 12)},
    };
    for (const auto& c : cases) {
        g_language = c.language;
        wxRemoveFile(folder_.File("_.png"));
        if (c.file && *c.file) wxImage(24, 12).SaveFile(folder_.File("_.png"), wxBITMAP_TYPE_PNG);
        if (c.file && !*c.file) folder_.Write("_.png", "not a picture");
        TestDesk desk;
        g_shownDialogs.clear();
        Choose(desk.desk, wxID_ABOUT);
        EXPECT_EQ(g_shownDialogs, std::vector<wxString>{MessageText(471)});
        EXPECT_EQ(shownPicture, c.picture);
        EXPECT_EQ(shownDirection, c.language == 1 ? wxLayout_RightToLeft : wxLayout_LeftToRight);
    }
    qoApplication::SetStartupFolder(wxString());
}

wxPreviewFrame* OpenPreview()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* frame = wxDynamicCast(window, wxPreviewFrame))
            if (!frame->IsBeingDeleted()) return frame;
    return nullptr;
}

// Presses the print button of the preview's control bar, then closes the preview.
void PrintFromPreviewAndClose(wxPreviewFrame* frame)
{
    wxPreviewControlBar* bar = nullptr;
    for (wxWindow* child : frame->GetChildren())
        if (auto* controls = wxDynamicCast(child, wxPreviewControlBar)) bar = controls;
    EXPECT_NE(bar, nullptr);
    if (bar) {
        wxCommandEvent press(wxEVT_BUTTON, wxID_PREVIEW_PRINT);
        bar->ProcessWindowEvent(press);
    }
    frame->Close(true);
    RunEventsUntilSettled();
}

TEST_F(DeskPrintTest, PreviewShowsTheMaximisedPlanOrFacadeAndLeavesTheActiveViewAlone)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    wxAuiManager& panes = d->GetAuiManager();
    g_document->activeViewKind = VIEW_3D;
    const ViewTransform plan = g_document->transforms[0];

    Choose(d, wxID_PREVIEW);
    EXPECT_EQ(OpenPreview(), nullptr) << "neither the plan nor the facade fills the window";

    static std::vector<int32_t> printedKinds;
    g_deskPrinting.print = [](wxWindow*, wxPrintout* printout, const wxPrintData&) {
        wxBitmap page(300, 200);
        wxMemoryDC dc(page);
        printout->SetDC(&dc);
        static int32_t seenKind;
        g_ports.printDrawView = [](wxDC*) { seenKind = g_document->activeViewKind; };
        seenKind = 0;
        printout->OnPrintPage(1);
        printedKinds.push_back(seenKind);
        return true;
    };
    for (const char* pane : {"Floor canvas", "Elevation canvas"}) {
        SCOPED_TRACE(pane);
        panes.MaximizePane(panes.GetPane(pane));
        panes.Update();
        RunEventsUntilSettled();
        Choose(d, wxID_PREVIEW);
        wxPreviewFrame* frame = OpenPreview();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetTitle(), "Preview");
        RunEventsUntilSettled();
        EXPECT_EQ(g_document->activeViewKind, VIEW_3D) << "the user's active view stays";
        EXPECT_EQ(0, std::memcmp(&g_document->transforms[0], &plan, sizeof plan));
        // The preview's print button prints the same view through the printing seam.
        PrintFromPreviewAndClose(frame);
        panes.RestoreMaximizedPane();
        panes.Update();
    }
    EXPECT_EQ(printedKinds, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(g_document->activeViewKind, VIEW_3D);
    EXPECT_TRUE(prompts.told.empty());
    g_ports.printDrawView = nullptr;
    g_ports.printViewSize = nullptr;
}

// With the sheet page filling the window, the preview prints the sheet itself, drawn with
// the device context's calls: the paper on its shadow with the margin frame, laid out as
// the page shows it and scaled onto the print area. The sheet's transform and the user's
// active view are left as they were.
TEST_F(DeskPrintTest, PreviewOfTheSheetPrintsThePaperOnItsShadow)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    const int32_t a4Landscape[6] = {4, 0, 1, 1, 1, 1};
    std::memcpy(g_pageSetup, a4Landscape, sizeof a4Landscape);
    Choose(d, CMD_LAYOUT);
    ASSERT_EQ(d->GetAnalysisPageId(), 3800);
    wxAuiManager& panes = d->GetAuiManager();
    panes.MaximizePane(panes.GetPane("Analysis canvas"));
    panes.Update();
    RunEventsUntilSettled();
    // The whole sheet in the page's window: 1 cm is 0.05 of the eye's half width, centred.
    Matrix4 fit, centre;
    Mat4Scaling(&fit, 0.05, 0.05, 1.0);
    Mat4Translation(&centre, -29.7 * 0.025, -21.0 * 0.025, 0.0);
    Mat4Multiply(&g_document->transforms[9].view, &fit, &centre);
    Mat4Invert(&g_document->transforms[9].inverse, &g_document->transforms[9].view);
    const int32_t active = g_document->activeViewKind;
    const ViewTransform sheet = g_document->transforms[9];

    static wxImage printed;
    printed = wxImage();
    g_deskPrinting.print = [](wxWindow*, wxPrintout* printout, const wxPrintData&) {
        wxBitmap page(600, 400);
        {
            wxMemoryDC dc(page);
            printout->SetDC(&dc);
            printout->OnPrintPage(1);
            printout->SetDC(nullptr);
        }
        printed = page.ConvertToImage();
        return true;
    };
    Choose(d, wxID_PREVIEW);
    wxPreviewFrame* frame = OpenPreview();
    ASSERT_NE(frame, nullptr) << "the sheet has a preview";
    RunEventsUntilSettled();
    PrintFromPreviewAndClose(frame);

    ASSERT_TRUE(printed.IsOk());
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(printed.SaveFile(ScreenshotFolder() + "/print_sheet_page.png", wxBITMAP_TYPE_PNG));
    auto is = [](int x, int y, unsigned char grey) {
        return printed.GetRed(x, y) == grey && printed.GetGreen(x, y) == grey && printed.GetBlue(x, y) == grey;
    };
    // The paper's white and its margin frame's grey, and the printout's black frame around
    // the print area.
    int paperLeft = 600, paperRight = -1, margins = 0, framed = 0;
    for (int y = 0; y < 400; y++)
        for (int x = 0; x < 600; x++) {
            if (is(x, y, 192)) {
                margins++;
                paperLeft = std::min(paperLeft, x);
                paperRight = std::max(paperRight, x);
            }
            if (is(x, y, 0)) framed++;
        }
    EXPECT_GT(margins, 600) << "the margin frame is drawn";
    EXPECT_GT(paperRight - paperLeft, 300) << "the sheet is scaled onto the print area, not left at a few pixels";
    EXPECT_LT(paperRight - paperLeft, 590) << "and it fits the page as it fits the window";
    EXPECT_GT(framed, 1000) << "the print area is framed";
    EXPECT_TRUE(is(300, 200, 255)) << "the middle of the page is paper";
    EXPECT_EQ(g_document->activeViewKind, active);
    EXPECT_EQ(0, std::memcmp(&g_document->transforms[9], &sheet, sizeof sheet));
    EXPECT_TRUE(prompts.told.empty());
    g_ports.printDrawView = nullptr;
    g_ports.printViewSize = nullptr;
}

}  // namespace

namespace {

void ClickIn(wxWindow* window)
{
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent click(type);
        click.m_x = 5;
        click.m_y = 5;
        click.SetEventObject(window);
        window->ProcessWindowEvent(click);
    }
}

std::vector<int32_t> g_printedKinds;

void WriteStatusPlaceholder(qoDesk* desk) { desk->WriteStatusField(1, "-"); }

// Prints the page into a bitmap and records which view the printout drew.
bool PrintIntoBitmap(wxWindow*, wxPrintout* printout, const wxPrintData&)
{
    wxBitmap page(300, 200);
    wxMemoryDC dc(page);
    printout->SetDC(&dc);
    static int32_t seenKind;
    g_ports.printDrawView = [](wxDC*) { seenKind = g_document->activeViewKind; };
    seenKind = 0;
    printout->OnPrintPage(1);
    printout->SetDC(nullptr);
    g_printedKinds.push_back(seenKind);
    return true;
}

}  // namespace

// In the four-pane layout Review and Print show the view last clicked, the plan, the
// facade or the sheet; with none of them (nothing clicked yet, the 3D view clicked last,
// or another page of the analysis host) they say what to do and print nothing. A
// maximised pane decides over the last click.
TEST_F(DeskPrintTest, ReviewAndPrintShowTheLastClickedViewInTheFourPaneLayout)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    ASSERT_TRUE(RunEventsUntilSettled());
    g_document->currentTool = 0;  // clicks in the views run no tool
    g_document->activeViewKind = VIEW_3D;
    g_deskPrinting.print = PrintIntoBitmap;
    g_printedKinds.clear();
    const wxString refusal = MessageText(1320) + " ";

    for (int command : {wxID_PREVIEW, wxID_PRINT}) {
        WriteStatusPlaceholder(d);
        Choose(d, command);
        EXPECT_EQ(OpenPreview(), nullptr);
        EXPECT_EQ(PromptLine(d), refusal) << "nothing clicked yet, command " << command;
    }
    EXPECT_TRUE(g_printedKinds.empty());

    const struct {
        wxWindow* clicked;
        int32_t page;  // the analysis page shown, 0 to leave it
        int32_t kind;  // 0: nothing to print
    } cases[] = {
        {d->GetFloorCanvas(), 0, 1},
        {d->GetElevationCanvas(), 0, 2},
        {d->GetModelCanvas(), 0, 0},
        {d->GetLayoutCanvas(), CMD_LAYOUT, int32_t(VIEW_LAYOUT)},
        {d->GetAnalysisCanvas()->GetPage(PAGE_SCHEDULE), CMD_SCHEDULING_PAGE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        if (c.page) Choose(d, c.page);
        ASSERT_TRUE(RunEventsUntilSettled());
        ClickIn(c.clicked);
        g_document->currentTool = 0;

        // Print at once.
        g_printedKinds.clear();
        WriteStatusPlaceholder(d);
        Choose(d, wxID_PRINT);
        EXPECT_EQ(g_printedKinds, c.kind ? std::vector<int32_t>{c.kind} : std::vector<int32_t>{});
        if (!c.kind) EXPECT_EQ(PromptLine(d), refusal);

        // Review, and its print button.
        g_printedKinds.clear();
        WriteStatusPlaceholder(d);
        Choose(d, wxID_PREVIEW);
        wxPreviewFrame* frame = OpenPreview();
        EXPECT_EQ(frame != nullptr, c.kind != 0);
        if (frame) {
            RunEventsUntilSettled();
            PrintFromPreviewAndClose(frame);
            EXPECT_EQ(g_printedKinds, std::vector<int32_t>{c.kind});
        } else {
            EXPECT_EQ(PromptLine(d), refusal);
        }
        EXPECT_EQ(g_document->activeViewKind, VIEW_3D) << "the user's active view stays";
    }

    // A maximised pane decides: the 3D view has nothing to print, whatever was clicked.
    ClickIn(d->GetFloorCanvas());
    wxAuiManager& panes = d->GetAuiManager();
    panes.MaximizePane(panes.GetPane("Model canvas"));
    panes.Update();
    RunEventsUntilSettled();
    g_printedKinds.clear();
    Choose(d, wxID_PRINT);
    EXPECT_TRUE(g_printedKinds.empty());
    EXPECT_EQ(PromptLine(d), refusal);
    panes.RestoreMaximizedPane();
    panes.Update();
    EXPECT_TRUE(prompts.told.empty());
    g_ports.printDrawView = nullptr;
    g_ports.printViewSize = nullptr;
}
