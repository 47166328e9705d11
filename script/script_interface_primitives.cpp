// The primitives that reach around the model: the selection, the legend and web form of
// the inspector, the browser's topics and users, the progress gauge, the web plug-in and
// PDF viewer settings, the user's name and the optimiser's chromosome. None is undoable.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/services.h"
#include "base/tool_ids.h"
#include "model/document.h"
#include "model/io/exchange.h"
#include "model/legend.h"
#include "model/optimiser.h"
#include "model/selection.h"
#include "model/settings.h"
#include "model/shared_session.h"
#include "script/script_account.h"
#include "script/script_primitive_args.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"

// The primitives of this family, named by the primitives' table.
namespace script_interface {

constexpr int32_t TEXT_FIELD = 256;
constexpr int32_t KIND_USERS = 0x1000000;

bool IsString(const ScriptCell* c) { return c->type == SCRIPT_STRING; }
bool IsNumber(const ScriptCell* c) { return c->type == SCRIPT_NUMBER; }

ScriptCell* Arg(ScriptCell* operands, int32_t index) { return ScriptArg(operands, index); }

// The text of a string operand in a field-sized buffer; false (after the note) when it
// does not fit.
bool Field(const ScriptCell* c, char (&out)[TEXT_FIELD]) { return ScriptCopyField(c, out, TEXT_FIELD) != 0; }

// A row "a<tab>b" of at most 255 bytes, freed by the owning list; null when it is longer
// (after the note) or memory runs out.
char* Row(const std::string& a, const std::string& b)
{
    std::string row = a + "\t" + b;
    if (row.size() >= static_cast<size_t>(TEXT_FIELD)) {
        ReportInterpreterMessage(SCRIPT_TOO_LONG_NOTE, nullptr);
        return nullptr;
    }
    char* block = static_cast<char*>(std::calloc(1, TEXT_FIELD));
    if (block) std::memcpy(block, row.c_str(), row.size() + 1);
    return block;
}

void RefreshUsers()
{
    if (g_scriptPorts.document.refreshBrowser) g_scriptPorts.document.refreshBrowser(KIND_USERS, 0);
}

// The inspector rebuilds itself for the current tool: show it that content for the time
// of the rebuild.
void ShowContent(int32_t tool)
{
    int32_t kept = g_document->currentTool;
    g_document->currentTool = tool;
    UpdateParameterPage();
    g_document->currentTool = kept;
}

// ---- Selection

ScriptCell* PrimSelectWhere(ScriptCell* a)
{
    char texts[5][TEXT_FIELD];
    for (int32_t i = 0; i < 5; ++i)
        if (!IsString(Arg(a, i)) || !Field(Arg(a, i), texts[i])) return g_scriptFalse;
    GroupSelectWhere(texts[0], texts[1], texts[2], texts[3], texts[4]);
    return g_scriptTrue;
}

ScriptCell* PrimSelectByTag(ScriptCell* a)
{
    char text[TEXT_FIELD];
    if (!IsString(Arg(a, 0)) || !Field(Arg(a, 0), text)) return g_scriptFalse;
    if (g_scriptPorts.document.postTool) g_scriptPorts.document.postTool(TOOL_SELECT_BY_TAG, text);
    return g_scriptTrue;
}

ScriptCell* PrimClearSelection(ScriptCell*)
{
    if (g_document) SelectionClear();
    return g_scriptTrue;
}

// ---- Inspector contents

ScriptCell* PrimLegend(ScriptCell* a)
{
    if (!g_document) return g_scriptFalse;
    LegendRecord* legend = g_document->legendTemplate;
    LegendClear(legend);
    for (ScriptCell* rest = a; ScriptIsPair(rest); rest = ScriptCdr(ScriptCdr(rest))) {
        ScriptCell* number = Arg(rest, 0);
        ScriptCell* label = Arg(rest, 1);
        char text[TEXT_FIELD];
        if (!IsNumber(number) || !IsString(label) || !Field(label, text)) return g_scriptFalse;
        char* row = Row(std::to_string(static_cast<long>(ScriptTruncate(number->number))), text);
        if (!row) return g_scriptFalse;
        ListAppend(legend->entries, row);
    }
    ShowContent(TOOL_LEGEND);
    return g_scriptTrue;
}

ScriptCell* PrimWebForm(ScriptCell* a)
{
    if (!g_document) return g_scriptFalse;
    ListClear(g_document->webFormFields);
    for (ScriptCell* rest = a; ScriptIsPair(rest); rest = ScriptCdr(ScriptCdr(rest))) {
        char label[TEXT_FIELD], value[TEXT_FIELD];
        if (!IsString(Arg(rest, 0)) || !IsString(Arg(rest, 1)) || !Field(Arg(rest, 0), label) ||
            !Field(Arg(rest, 1), value))
            return g_scriptFalse;
        char* row = Row(label, value);
        if (!row) return g_scriptFalse;
        ListAppend(g_document->webFormFields, row);
    }
    // The form stays the inspector's content until another tool or page is chosen.
    g_document->currentTool = TOOL_WEB_RECORD_FORM;
    UpdateParameterPage();
    return g_scriptTrue;
}

// The browser runs a topic's name as a call when the user picks it: a name put there by a
// text from outside would run later with the user's rights.
ScriptCell* PrimBrowserTopic(ScriptCell* a)
{
    char topic[TEXT_FIELD], subtopic[TEXT_FIELD];
    if (!IsString(Arg(a, 0)) || !IsString(Arg(a, 1)) || !Field(Arg(a, 0), topic) || !Field(Arg(a, 1), subtopic))
        return g_scriptFalse;
    if (g_scriptPorts.document.addBrowserTopic) g_scriptPorts.document.addBrowserTopic(topic, subtopic);
    return g_scriptTrue;
}

ScriptCell* PrimProgress(ScriptCell* a)
{
    ScriptCell* n = Arg(a, 0);
    if (!IsNumber(n)) return g_scriptFalse;
    int32_t percent = ScriptTruncate(n->number);
    if (percent >= 0 && percent <= 100) ScriptShowProgress(percent);
    return g_scriptTrue;
}

// ---- Settings that reach outside programs: never from a text that came from outside.

ScriptCell* PrimPluginServer(ScriptCell* a)
{
    char host[TEXT_FIELD], path[TEXT_FIELD];
    if (!IsString(Arg(a, 0)) || !Field(Arg(a, 0), host)) return g_scriptFalse;
    bool withPath = IsString(Arg(a, 1));
    if (withPath && !Field(Arg(a, 1), path)) return g_scriptFalse;
    std::memcpy(g_pluginHost, host, sizeof host);
    if (withPath) g_pluginPath = path;
    return g_scriptTrue;
}

ScriptCell* PrimPluginQueries(ScriptCell* a)
{
    ScriptCell* n = Arg(a, 0);
    if (!IsNumber(n)) return g_scriptFalse;
    int32_t flag = ScriptTruncate(n->number);
    if (flag == 0 || flag == 1) g_pluginFlag = flag;
    return g_scriptTrue;
}

ScriptCell* PrimPdfViewer(ScriptCell* a)
{
    char program[TEXT_FIELD];
    if (!IsString(Arg(a, 0)) || !Field(Arg(a, 0), program)) return g_scriptFalse;
    std::memcpy(g_pdfViewer, program, sizeof program);
    return g_scriptTrue;
}

ScriptCell* PrimLanguage(ScriptCell*) { return g_scriptFalse; }

// ---- Collaboration users

// The name the next connection announces and the web queries send is the user's own.
ScriptCell* PrimUserName(ScriptCell* a)
{
    char name[TEXT_FIELD];
    if (!IsString(Arg(a, 0)) || !Field(Arg(a, 0), name)) return g_scriptFalse;
    if (!g_document || !g_document->currentUser) return g_scriptFalse;
    std::memcpy(g_document->currentUser->name, name, sizeof name);
    return g_scriptTrue;
}

ScriptCell* PrimAddUser(ScriptCell* a)
{
    char name[TEXT_FIELD];
    double v[4];
    if (!g_document || !IsString(Arg(a, 0)) || !ScriptReadNumbers(ScriptCdr(a), v, 4) || !Field(Arg(a, 0), name) ||
        !name[0])
        return g_scriptFalse;
    // A user is a record of the document, and the window lists its users anew.
    if (!ScriptChargeRecord(sizeof(UserRecord), SCRIPT_WORK_PER_USER_ADDED)) return g_scriptFalse;
    // The server tells every copy of its users this way. Alone, the document already holds
    // its own user; while connected every copy holds the same list (the local user beside
    // it), so a text every copy applies gets the same answer on all of them.
    if (UserFind(name)) return ScriptEveryCopyText() ? g_scriptTrue : g_scriptFalse;
    UserRecord* user = UserCreate();
    if (!user) return g_scriptFalse;
    std::memcpy(user->name, name, sizeof name);
    user->status = ScriptTruncate(v[0]);
    user->floorId = ScriptTruncate(v[1]);
    user->elevationId = ScriptTruncate(v[2]);
    user->cameraId = ScriptTruncate(v[3]);
    // Refused while connected unless every copy applies the text (the gate says so).
    if (!UserAppend(user)) {
        UserDestroy(&user);
        return g_scriptFalse;
    }
    RefreshUsers();
    return g_scriptTrue;
}

ScriptCell* PrimUserStatus(ScriptCell* a)
{
    double v[2];
    if (!g_document || !ScriptReadNumbers(a, v, 2)) return g_scriptFalse;
    int32_t index = ScriptTruncate(v[0]);
    // A text every copy applies is answered alike, whether or not the server's list holds
    // that user.
    if (index < 0 || static_cast<uint32_t>(index) >= g_document->users->count)
        return ScriptEveryCopyText() ? g_scriptTrue : g_scriptFalse;
    if (!UserSetStatus(static_cast<uint32_t>(index), ScriptTruncate(v[1]))) return g_scriptFalse;
    RefreshUsers();
    return g_scriptTrue;
}

// ---- Optimiser

Chromosome* UnderEvaluation() { return g_document ? g_document->currentChromosome : nullptr; }

ScriptCell* PrimChromosome(ScriptCell*)
{
    Chromosome* c = UnderEvaluation();
    // The optimiser's run is this copy's own.
    if (!c || g_optimiserMode != 0 || !c->genes || ScriptEveryCopyText()) return g_scriptEmptyList;
    ScriptCell* list = g_scriptEmptyList;
    int32_t count = g_optimiserGeneCount < c->count ? g_optimiserGeneCount : c->count;
    for (int32_t i = 0; i < count; ++i)
        list = ScriptCons(ScriptMakeNumber(static_cast<double>(static_cast<uint32_t>(c->genes[i]))), list);
    return list;
}

// Only a number is a fitness: anything else leaves the chromosome's as it was.
ScriptCell* PrimEstimate(ScriptCell* a)
{
    Chromosome* c = UnderEvaluation();
    ScriptCell* fitness = Arg(a, 0);
    if (c && IsNumber(fitness)) c->fitness = fitness->number;
    return g_scriptTrue;
}

// The playback is this copy's own: a text every copy applies reads its first day.
ScriptCell* PrimPlaybackDay(ScriptCell*)
{
    if (ScriptEveryCopyText()) return ScriptMakeNumber(0.0);
    return ScriptMakeNumber(g_scriptPorts.document.playbackDay ? g_scriptPorts.document.playbackDay() : 0.0);
}

}  // namespace script_interface

