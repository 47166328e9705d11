// The tool commands of the main window: each chooses its tool for the next gesture in a
// view, a few act at once, and Undo and Redo step through the journal.
#include <cstdio>
#include <cstring>
#include <string>

#include <wx/filedlg.h>

#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "mainwindow/analysis_pages.h"
#include "mainwindow/desk.h"
#include "mainwindow/display_commands.h"
#include "mainwindow/tool_commands.h"
#include "model/document.h"
#include "model/io/picture_header.h"
#include "model/messages.h"
#include "model/raster.h"
#include "model/settings.h"
#include "script/script_runner.h"
#include "tools/placement.h"
#include "tools/tool_dispatcher.h"
#include "tools/tool_shared_uses.h"
#include "views/plan_paint.h"
#include "widgets/gl/gl_view.h"
#include "widgets/prompts.h"
#include "widgets/texts.h"

namespace {

// "Alert! Unable to update optimal data: ...", naming the pages it runs from and what each needs.
constexpr int32_t MSG_OPTIMAL_REFUSED = 1293;
constexpr int32_t MSG_RASTER_TITLE = 396;
// JPEG, PNG, TIFF and BMP, the JPEG filter first.
constexpr int32_t kPictureFilters[] = {1079, 1081, 1080, 1078};

}  // namespace

bool qoDesk::MakePlanCurrent()
{
    if (!m_floorCanvas || !GlViewMakeCurrent(*m_floorCanvas)) return false;
    // The context is shared by every view: the plan's own viewport and matrices are loaded
    // for the tools' conversions, as the plan's pointer handler does, or the command would
    // work through the projection of whichever view drew last.
    const wxSize size = m_floorCanvas->GetClientSize() * m_floorCanvas->GetContentScaleFactor();
    PlanLoadFraming(size.x, size.y);
    return true;
}

void qoDesk::ChooseTool(int32_t tool)
{
    if (g_document) g_document->currentTool = tool;
    UpdateParameterPage();
}

void qoDesk::OnToolCommand(wxCommandEvent& event)
{
    const int32_t tool = event.GetId();
    // Ctrl is read now whatever raised the command: the insertion keys carry it.
    if (IsKeyDown(0)) {
        if (PlacementCreates(tool)) {
            PlacementCreate(tool);
            return;
        }
        if (PlacementPlays(tool)) {
            // The gesture is projected through the plan view's matrices.
            MakePlanCurrent();
            PlacementPlay(tool);
            return;
        }
    }
    if (const int32_t page = ToolCommandPage(tool)) ShowAnalysisPage(page);
    ChooseTool(tool);
}

void qoDesk::OnZoomCommand(wxCommandEvent& event)
{
    const int32_t tool = event.GetId();
    if (!g_document) return;
    g_document->currentTool = tool;
    if (tool == TOOL_EXHAUSTIVE) {
        MakePlanCurrent();
        const int32_t viewKind = g_document->activeViewKind;
        g_document->activeViewKind = VIEW_PLAN;
        ToolDispatcher(0, 0, 2);
        if (g_document) g_document->activeViewKind = viewKind;
    }
    ChooseTool(tool);
}

void qoDesk::OnOptimal(wxCommandEvent&)
{
    // Refused while shared before the run's mode and current result are touched.
    if (!g_document || ToolRefusedWhileShared(TOOL_OPTIMAL)) return;
    // From another page there is nothing to optimise: running in the mode the last
    // Optimal left would rearrange what the user is not looking at. Its results page
    // shows what that mode produced, so a run from there breeds the same kind again.
    int32_t mode = g_optimiserMode;
    // From the script page every result is scored by the script's fitness procedure: without
    // one all would tie and the run would choose nothing.
    if (!OptimalModeForPage(m_analysisPageId, &mode) || (mode == 0 && !ScriptFitnessProcedureDefined())) {
        ShowPrompt(MSG_OPTIMAL_REFUSED, "");
        return;
    }
    g_optimiserMode = mode;
    g_document->currentChromosome = nullptr;
    g_document->currentTool = TOOL_OPTIMAL;
    ToolDispatcher(0, 0, 2);
    UpdateParameterPage();
    ShowAnalysisPage(PAGE_OPTIMAL);
}

void qoDesk::OnDeletion(wxCommandEvent&)
{
    if (!g_document) return;
    g_document->currentTool = TOOL_DELETION;
    ToolDispatcher(0, 0, 2);
    UpdateParameterPage();
}

void qoDesk::OnRaster(wxCommandEvent&)
{
    ChooseTool(TOOL_RASTER);
    wxString wildcard;
    for (int32_t filter : kPictureFilters) wildcard += (wildcard.empty() ? "" : "|") + MessageText(filter);
    const wxString path = ChooseFile(MSG_RASTER_TITLE, wildcard, wxFD_OPEN);
    RasterRecord* raster = g_document ? g_document->rasterTemplate : nullptr;
    if (path.empty() || !raster) return;
    // The template's name holds 255 bytes; a longer path cut short would name another file.
    const std::string name = path.utf8_string();
    if (name.size() >= sizeof raster->fileName) {
        ShowPrompt(MSG_RASTER_REFUSED, "");
        return;
    }
    // The size comes from the header: the pixels are decoded once, by the loading that
    // follows, and never for a picture too big to hold.
    int64_t width = 0, height = 0;
    std::FILE* file = std::fopen(name.c_str(), "rb");
    const PictureKind kind = file ? PictureHeaderSize(file, &width, &height) : PICTURE_UNKNOWN;
    if (file) std::fclose(file);
    if (kind == PICTURE_UNKNOWN) {
        ShowPrompt(MSG_RASTER_REFUSED, name.c_str());
        return;
    }
    if (!PictureSizeAllowed(width, height)) {
        ShowPrompt(MSG_RASTER_REFUSED, (name + " (" + std::to_string(width) + " x " + std::to_string(height) + ")").c_str());
        return;
    }
    std::memcpy(raster->fileName, name.c_str(), name.size() + 1);
    raster->width = static_cast<int32_t>(width);
    raster->height = static_cast<int32_t>(height);
    LoadRasterImage(raster);
}

void qoDesk::OnUndoRedo(wxCommandEvent& event)
{
    // Tools 3 and 2 undo and redo here, or send the request while connected; the tool of
    // the user stays chosen.
    RunToolOnce(event.GetId() == TOOL_UNDO ? TOOL_UNDO : TOOL_REDO);
}
