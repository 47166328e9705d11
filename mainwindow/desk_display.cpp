// The display commands of the main window: pane arrangements, the Run command, the
// display switches with the Demo timer, the analysis page commands and the commands that
// run a skill tool once.
#include <wx/aui/auibar.h>
#include <wx/menu.h>

#include "base/list.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "mainwindow/analysis_pages.h"
#include "mainwindow/command_ids.h"
#include "mainwindow/desk.h"
#include "mainwindow/display_commands.h"
#include "mainwindow/prompt_box.h"
#include "mainwindow/user_build.h"
#include "model/document.h"
#include "model/selection.h"
#include "model/skill.h"
#include "script/script_runner.h"

namespace {

constexpr int DEMO_INTERVAL_MS = 100;
constexpr int32_t DISTRIBUTION_SETTINGS = 12;

}  // namespace

void qoDesk::ShowAnalysisPage(int32_t pageId)
{
    // The host keeps showing its page for an id that no page has.
    if (pageId) m_analysisPageId = pageId;
    if (m_analysisCanvas) m_analysisCanvas->ShowPage(m_analysisPageId);
}

void qoDesk::FillParameterPage()
{
    if (m_parameterPage && g_document) m_parameterPage->RefreshParameterPage();
}

void qoDesk::OnViewCommand(wxCommandEvent& event)
{
    const int32_t id = event.GetId();
    auto show = [&](const char* name) { m_auiManager.GetPane(name).Show(); };
    auto place = [&](const char* first, const char* second, const char* shown) {
        m_auiManager.GetPane(first).Position(1);
        m_auiManager.GetPane(second).Position(2);
        show(shown);
        m_auiManager.Update();
    };
    switch (id) {
    case CMD_FLOOR_VIEW:
        place("Floor canvas", "Elevation canvas", "Floor canvas");
        UpdateViews(VIEW_PLAN, REFRESH_MODEL_PROCEDURE);
        return;
    case CMD_ELEVATION_VIEW:
        place("Floor canvas", "Elevation canvas", "Elevation canvas");
        UpdateViews(VIEW_FACADE, REFRESH_MODEL_PROCEDURE);
        return;
    case CMD_PERSPECTIVE_VIEW: place("Model canvas", "Analysis canvas", "Model canvas"); return;
    case CMD_ANALYSIS_VIEW: place("Model canvas", "Analysis canvas", "Analysis canvas"); return;
    case CMD_TOOLS_PANE:
        show("Tools pane");
        m_auiManager.Update();
        return;
    case CMD_ATTRIBUTE_PANES:
        for (const char* name : {"Browser pane", "Parameter pane", "Prompt pane"}) show(name);
        m_auiManager.Update();
        return;
    case CMD_RUN: {
        // The user asked for the run: it happens whatever keys are held (Run's own key
        // holds Ctrl). A held Ctrl skips only the project's own runs, at start-up and
        // when a project opens. What it builds, and what the windows draw meanwhile, stops
        // at Escape.
        UserBuildStops stops;
        RunScriptPrelude();
        EvaluateScript(g_document && g_document->scriptText ? g_document->scriptText : "", 0);
        UserRunBuild(dynamic_cast<qoStatusBar*>(GetStatusBar()));
        return;
    }
    default: break;
    }

    const DisplaySwitch* row = FindDisplaySwitch(id);
    int32_t* flag = DisplayFlagById(id);
    if (!row || !flag) return;
    // A switch that cannot act now says why and stays off: its menu item and tool, which
    // the click has ticked, are unticked again.
    const int32_t refusal = *flag ? 0 : DisplaySwitchRefusal(id);
    *flag = (*flag || refusal) ? 0 : 1;
    const bool on = *flag != 0;
    // The menu item and the toolbar tool both show the switch, whichever raised it.
    if (wxMenuBar* bar = GetMenuBar()) {
        if (bar->FindItem(id)) bar->Check(id, on);
    }
    if (m_displayToolbar && m_displayToolbar->FindTool(id)) {
        m_displayToolbar->ToggleTool(id, on);
        m_displayToolbar->Refresh();
    }
    if (refusal) {
        ShowPrompt(refusal, "");
        return;
    }

    switch (row->action) {
    case SWITCH_RESET_3D: UpdateViews(VIEW_3D, REFRESH_PLAIN | REFRESH_RESET_3D); break;
    case SWITCH_SETTINGS_PAGE:
        if (on) {
            ShowToolSettings(row->settingsTool);
        } else {
            UpdateParameterPage();
        }
        break;
    case SWITCH_DEMO_TIMER:
        if (on) {
            if (!m_demoTimer) m_demoTimer = new wxTimer(this);
            m_demoTimer->Start(DEMO_INTERVAL_MS);
        } else {
            delete m_demoTimer;
            m_demoTimer = nullptr;
        }
        break;
    default: break;  // the plan view's thermal hook is empty: nothing to call
    }
    if (row->refreshMask) UpdateViews(static_cast<int32_t>(row->refreshMask), row->refreshWhat);
    if (row->action == SWITCH_DISTRIBUTION) {
        ShowToolSettings(on ? DISTRIBUTION_SETTINGS : TOOL_SELECTION);
        ShowAnalysisPage(on ? PAGE_GROUP : PAGE_SCHEDULE);
    }
}

void qoDesk::OnDemoTimer(wxTimerEvent&)
{
    if (!g_document) return;
    bool stepped = false;
    g_animationDay = DemoNextDay(g_document->tasks, g_animationDay, &stepped);
    // Without tasks there is no day to show and nothing to rebuild.
    if (stepped) UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
}

void qoDesk::OnPageCommand(wxCommandEvent& event) { ShowAnalysisPage(AnalysisPageOf(event.GetId())); }

void qoDesk::OnLayout(wxCommandEvent&)
{
    ShowToolSettings(TOOL_LAYOUT);
    ShowAnalysisPage(PAGE_LAYOUT);
}

void qoDesk::OnSkillTool(wxCommandEvent& event)
{
    RunToolOnce(event.GetId() == CMD_REVISION ? TOOL_SKILL_REVISION : TOOL_SKILL_LEARNING);
}

void qoDesk::OnSolve(wxCommandEvent&)
{
    List* skills = ListCreate(nullptr, nullptr);
    SelectedObjects(skills, KIND_SKILL);
    SkillRecord* first = ListItemAs<SkillRecord>(skills, 0);
    ListDestroy(&skills);
    if (!first || !first->network) {
        ShowPrompt(64, "");
        return;
    }
    SkillApply(first);
    wxCommandEvent run(wxEVT_MENU, CMD_RUN);
    OnViewCommand(run);
    UpdateParameterPage();
}
