#include "script/script_document.h"

#include <new>

#include "geometry/solar.h"
#include "model/document.h"
#include "model/maquette.h"
#include "model/model_ports.h"
#include "model/selection.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "script/script_cell.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"

namespace {

const char* ProjectText() { return g_document ? g_document->scriptText : nullptr; }

double* Variables(uint32_t* count)
{
    *count = g_variables && g_variableCount > 0 ? static_cast<uint32_t>(g_variableCount) : 0;
    return *count ? g_variables : nullptr;
}

// The parameter page rebuilds itself for the current tool: show it the variables tool
// for the time of the rebuild.
void ShowVariables()
{
    if (!g_document) {
        UpdateParameterPage();
        return;
    }
    int32_t tool = g_document->currentTool;
    g_document->currentTool = TOOL_VARIATION;
    UpdateParameterPage();
    g_document->currentTool = tool;
}

// The snap step's fourth component is the schedule's, not the script's to set.
void SetSnapStep(double x, double y, double z)
{
    if (!g_document) return;
    g_document->snapStep.x = x;
    g_document->snapStep.y = y;
    g_document->snapStep.z = z;
}

void SetGridStep(double x, double y, double z)
{
    if (!g_document) return;
    g_document->grid.x = x;
    g_document->grid.y = y;
    g_document->grid.z = z;
    g_document->grid.w = 1;  // the script sets the whole step, its time step included
}

void SiteDate(int32_t* year, int32_t* month, int32_t* day)
{
    *year = g_siteSun.year;
    *month = g_siteSun.month;
    *day = g_siteSun.day;
}

const char* NoText() { return ""; }

// The model procedure under its name in each keyword language, as the prelude defines it.
const wchar_t* const kModelProcedureNames[4] = {L"مجسم", L"model", L"maquette", L"maqueta"};

struct KeptModelProcedure {
    ScriptState* state;
    ScriptCell* definitions[4];
};

// A library part's script defines its own model procedure; the maquette build keeps the
// project's definitions across it instead of re-running the project's whole script.
// The definitions kept are the user's, also when a text from outside set the build off.
void* KeepModelProcedure()
{
    ScriptState* previous = ScriptStateSelect(ScriptStateHome());
    if (!g_scriptGlobalEnv) ScriptInitKeywords();
    auto* kept = new (std::nothrow) KeptModelProcedure{g_scriptState, {}};
    if (kept) {
        for (int i = 0; i < 4; i++) {
            ScriptCell* symbol = ScriptIntern(kModelProcedureNames[i]);
            kept->definitions[i] = symbol->symbol.global ? symbol->symbol.global->pair.car : nullptr;
            ScriptGcAddRoot(&kept->definitions[i]);
        }
    }
    ScriptStateSelect(previous);
    return kept;
}

void RestoreModelProcedure(void* token)
{
    auto* kept = static_cast<KeptModelProcedure*>(token);
    if (!kept) return;
    ScriptState* previous = ScriptStateSelect(kept->state);
    for (int i = 0; i < 4; i++) {
        if (kept->definitions[i])
            ScriptDefineVariable(ScriptIntern(kModelProcedureNames[i]), kept->definitions[i], g_scriptGlobalEnv);
        ScriptGcRemoveRoot(&kept->definitions[i]);
    }
    ScriptStateSelect(previous);
    delete kept;
}

}  // namespace

void DocumentInstallScriptHooks()
{
    g_scriptPorts.projectText = ProjectText;
    g_scriptPorts.document.variables = Variables;
    g_scriptPorts.document.showVariables = ShowVariables;
    g_scriptPorts.document.setSnapStep = SetSnapStep;
    g_scriptPorts.document.setGridStep = SetGridStep;
    g_scriptPorts.document.siteDate = SiteDate;
    g_modelPorts.keepModelProcedure = KeepModelProcedure;
    g_modelPorts.restoreModelProcedure = RestoreModelProcedure;
    g_modelPorts.outsideTextRunning = ScriptOutsideTextRunning;
    g_modelPorts.outsideSource = [] { return static_cast<const void*>(ScriptOutsideSource()); };
}

void DocumentRemoveScriptHooks()
{
    g_scriptPorts.projectText = NoText;
    g_scriptPorts.document.variables = nullptr;
    g_scriptPorts.document.showVariables = nullptr;
    g_scriptPorts.document.setSnapStep = nullptr;
    g_scriptPorts.document.setGridStep = nullptr;
    g_scriptPorts.document.siteDate = nullptr;
    g_modelPorts.keepModelProcedure = nullptr;
    g_modelPorts.restoreModelProcedure = nullptr;
    g_modelPorts.outsideTextRunning = nullptr;
    g_modelPorts.outsideSource = nullptr;
}

void DocumentFollowScriptHooks()
{
    // What script links and imported files defined belongs to the document they came into.
    g_modelPorts.documentLife = [](int32_t alive) {
        ScriptDocumentSourcesEnd();
        alive ? DocumentInstallScriptHooks() : DocumentRemoveScriptHooks();
    };
    if (g_document) DocumentInstallScriptHooks();
}
