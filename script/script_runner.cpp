#include "script/script_runner.h"
#include "script/script_shared_runs.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <cwchar>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/memory.h"
#include "base/random.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "base/work.h"
#include "base/view_bits.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_id.h"
#include "model/curve.h"
#include "model/deletion.h"
#include "model/maquette.h"
#include "model/messages.h"
#include "model/shared_session.h"
#include "model/model_ports.h"
#include "model/slab.h"
#include "model/slab_caps_cache.h"
#include "model/text.h"
#include "script/script_account.h"
#include "script/script_cell.h"
#include "script/script_document.h"
#include "script/script_eval.h"
#include "script/script_primitives.h"
#include "script/script_printer.h"
#include "script/script_reader.h"

namespace {

// The prelude's model procedures do nothing: a body of empty lists only.
bool BuildsNothing(const ScriptCell* procedure)
{
    for (const ScriptCell* body = procedure->compound.body; body->type == SCRIPT_PAIR; body = body->pair.cdr)
        if (body->pair.car->type != SCRIPT_EMPTY) return false;
    return true;
}

ScriptCell* GlobalValue(const wchar_t* name)
{
    return ScriptLookupVariable(ScriptIntern(name), g_scriptState->globalEnv);
}

}  // namespace

ScriptOutsideLimits g_scriptOutsideLimits = {SCRIPT_OUTSIDE_WORK_LIMIT, SCRIPT_OUTSIDE_WORK_PER_BYTE,
                                             SCRIPT_OUTSIDE_BYTE_LIMIT, SCRIPT_OUTSIDE_CELL_LIMIT};

const wchar_t* const SCRIPT_PRELUDE =
    L"(عرف مجسم (دالة () ()))(state model (function () ()))(retiens maquette (fonction () ()))"
    L"(reten maqueta (función () ()))(عرف ملاءمة (دالة () ))";


namespace {

// The notes of the texts from outside under evaluation, what they set off included: each
// is held, counted, and said once when the outermost of those texts ends, in the order they
// first came, with how many times it came when that is more than once. A text that writes a
// note again and again (a refused call in a loop) costs the console one line, not one a
// call, and what it costs is charged to the text by what every copy holds alike (the note's
// number and detail), whatever the console and its language.
struct HeldNote {
    int32_t message;
    std::wstring detail;
    uint64_t times;
};
struct HeldNotes {
    std::vector<HeldNote> notes;
    std::unordered_map<std::wstring, size_t> index;  // by the message's number and the detail
    std::wstring key;
};
HeldNotes* s_heldNotes = nullptr;

void WriteNote(int32_t message, const wchar_t* detail, uint64_t times)
{
    if (!g_scriptConsoleSink) return;
    const wchar_t* text = nullptr;
    if (g_scriptPorts.messageSource && message >= 0 && message < MESSAGE_COUNT) text = g_scriptPorts.messageSource(message);
    std::wstring line = text ? text : L"";
    if (detail) line += detail;
    if (times > 1) line += L" \u00d7" + std::to_wstring(times);
    g_scriptConsoleSink(line.c_str());
}

// Holds the note (`merged`) or the piece of a printed value (never merged: it is said where
// it came); false when it is not to be said now, held or dropped.
bool HoldNote(HeldNotes& held, int32_t message, const wchar_t* detail, bool merged)
{
    const size_t characters = detail ? std::wcslen(detail) : 0;
    const uint64_t lookUp = SCRIPT_WORK_PER_NOTE_AGAIN + characters / SCRIPT_CHARACTERS_PER_UNIT;
    const uint64_t bytes = 2 * ScriptCharactersBytes(characters + 1) + sizeof(HeldNote) + 64;
    try {
        if (!merged) {
            // What a text prints is written only as far as its account pays for the lines.
            if (ScriptCharge(lookUp + SCRIPT_WORK_PER_CONSOLE_LINE, bytes) && g_scriptAccount) {
                g_scriptAccount->passing += bytes;
                held.notes.push_back(HeldNote{message, std::wstring(detail ? detail : L""), 1});
            }
            return true;
        }
        // The key's buffer is kept from one note to the next: finding a note again makes nothing.
        std::wstring& key = held.key;
        key.assign(1, static_cast<wchar_t>(message));
        key.append(detail ? detail : L"", characters);
        auto found = held.index.find(key);
        if (found != held.index.end()) {
            ++held.notes[found->second].times;
            ScriptCharge(lookUp, 0);
            return true;
        }
        // A new line: held with its key while the text runs, then the console's. Said whatever
        // the charge (the note of a spent account comes after it is spent, and a spent text
        // stops at its next step).
        held.notes.push_back(HeldNote{message, std::wstring(detail ? detail : L""), 1});
        held.index.emplace(key, held.notes.size() - 1);
        if (ScriptCharge(lookUp + SCRIPT_WORK_PER_CONSOLE_LINE, bytes) && g_scriptAccount) g_scriptAccount->passing += bytes;
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace

void ReportInterpreterMessage(int32_t message, const wchar_t* detail)
{
    if (s_heldNotes && HoldNote(*s_heldNotes, message, detail, true)) return;
    WriteNote(message, detail, 1);
}

void ScriptWritePiece(int32_t message, const wchar_t* detail)
{
    if (s_heldNotes && HoldNote(*s_heldNotes, message, detail, false)) return;
    WriteNote(message, detail, 1);
}

void ShowScriptPosition(int32_t offset)
{
    if (g_scriptPorts.showPosition) g_scriptPorts.showPosition(offset);
}

void ScriptModelWorkNow()
{
    if (g_scriptPorts.modelWorkNow) g_scriptPorts.modelWorkNow();
}

namespace {

std::wstring SourceName(int32_t kind);

// A source's generator begins alike on every copy, whatever the user of that copy drew; it
// moves on only with what the source's texts draw, which every copy applies alike.
RandomStream SourceRandom(int32_t kind) { return RandomStream{0x2545F491u + static_cast<uint32_t>(kind)}; }

// A text of no known source has a state of its own: its generator is seeded from its bytes.
RandomStream TextRandom(const char* text)
{
    uint32_t hash = 2166136261u;
    for (const char* p = text ? text : ""; *p; ++p) hash = (hash ^ static_cast<unsigned char>(*p)) * 16777619u;
    return RandomStream{hash};
}

// How many texts are under evaluation, in every state.
int32_t s_evaluationDepth = 0;
// Whether a text under evaluation has set the gauge: no work makes its percentage once the
// outermost text has ended.
bool s_textGauge = false;

// How many texts from outside are under evaluation, their sandboxes and everything they
// set off in the user's state included.
int32_t s_outsideDepth = 0;

// The innermost source's state under evaluation.
ScriptState* s_sandbox = nullptr;

// How many texts of a peer, or of no known source (ScriptEvaluateRestricted), are under
// evaluation, whatever source's text set them off or they set off in turn.
int32_t s_peerDepth = 0;

// What the changes of the document that a text from outside makes go through while it
// runs: the user's own hooks, charged to the text's account.
ScriptDocumentHooks s_userHooks;
void (*s_userUpdateViews)(int32_t, int32_t) = nullptr;

// The states of the sources alive now, in the order they began: a refresh runs their
// model procedures in that order, after the user's. The document's own two (script links,
// imported script files) are made on first use.
std::vector<ScriptState*> s_sources;
ScriptState* s_linkSource = nullptr;
ScriptState* s_fileSource = nullptr;

// What the innermost text from outside under evaluation may undo and redo: the journal's
// newest applied transaction when it began, and how many of its own transactions it has
// undone since. Every transaction applied above that mark is the text's (its own steps,
// or its own undone steps redone), and the undone tail holds only the text's as soon as
// it has undone one of them.
struct OutsideJournal {
    const Transaction* mark = nullptr;
    int32_t undone = 0;
};
OutsideJournal s_outsideJournal;

// A change of the document, charged to the text's account before it is made; a change
// that does not fit is not made. Its handler finds what the new element joins through the
// floor's index of ends, so that a change costs the same in a large document.
bool ChargeChange() { return ScriptCharge(SCRIPT_WORK_PER_CHANGE, SCRIPT_BYTES_PER_CHANGE); }

uint64_t PathPoints(const PathRecord* path) { return path && path->points ? path->points->count : 0; }

// What the window's browser lists anew after a step of the type: the branch of the cameras,
// elevations or floors it makes, undoes, redoes or makes current, each of the kind's records a
// row of the kind's price. Every copy holds the same of them.
struct Listing {
    const List* records = nullptr;
    uint64_t rowWork = 0;
};

Listing ListingOfKind(int32_t kind)
{
    if (!g_document) return {};
    switch (kind) {
    case KIND_CAMERA: return {g_document->cameras, SCRIPT_WORK_PER_BROWSER_ROW};
    case KIND_ELEVATION: return {g_document->elevations, SCRIPT_WORK_PER_BROWSER_ROW};
    case KIND_FLOOR: return {g_document->floors, SCRIPT_WORK_PER_FLOOR_ROW};
    default: return {};
    }
}

Listing ListingOfStep(int32_t type, const List* objects)
{
    switch (type) {
    case TOOL_CAMERA: return ListingOfKind(KIND_CAMERA);
    case TOOL_ELEVATION: return ListingOfKind(KIND_ELEVATION);
    case TOOL_FLOOR: return ListingOfKind(KIND_FLOOR);
    case TOOL_GEOMETRAL: {
        // Its objects: the user's index, then the kind, each in a block of its own.
        const void* block = objects && objects->count > 1 ? ListItemAt(objects, 1) : nullptr;
        return block ? ListingOfKind(*static_cast<const int32_t*>(block)) : Listing{};
    }
    default: return {};
    }
}

// A branch listed with `rows` rows.
uint64_t ListingWork(const Listing& listing, uint64_t rows)
{
    return listing.records ? SCRIPT_WORK_PER_BROWSER_BRANCH + listing.rowWork * rows : 0;
}

// The points of its path a vertex's step (TOOL_VERTEX, TOOL_DELETE_VERTEX) walks, made, undone
// or redone: its list to the vertex's place twice over (the index first in its value block,
// the node found again by its undo), and a slab's whole outline summed for its orientation.
uint64_t WalkedPoints(int32_t type, const List* objects, const List* values)
{
    if ((type != TOOL_VERTEX && type != TOOL_DELETE_VERTEX) || !objects || !objects->head) return 0;
    const void* element = objects->head->item;
    const uint64_t points = PathPoints(DeletionVertexPath(element));
    const void* block = values && values->head ? values->head->item : nullptr;
    const int32_t index = block ? *static_cast<const int32_t*>(block) : 0;
    const uint64_t to = index > 0 ? std::min<uint64_t>(static_cast<uint64_t>(index), points) : 0;
    return 2 * to + (ElementKindOf(element) == KIND_SLAB ? points : 0);
}

// The work of a step of the type, made, undone or redone, besides the points it carries: the
// change, the browser's branch it has the window list anew (the kind's records and the one it
// makes), and the path a vertex's step walks.
uint64_t ScriptChangeWork(int32_t type, const List* objects, const List* values)
{
    uint64_t work = SCRIPT_WORK_PER_CHANGE + SCRIPT_WORK_PER_WALKED_POINT * WalkedPoints(type, objects, values);
    const Listing listing = ListingOfStep(type, objects);
    if (listing.records) work += ListingWork(listing, uint64_t{listing.records->count} + 1);
    return work;
}

// The points a curve (TOOL_CURVE) or a slab (TOOL_SLAB) carries; none for another element.
uint64_t ElementPoints(int32_t type, const void* element)
{
    if (type == TOOL_CURVE) return PathPoints(static_cast<const CurveRecord*>(element)->path);
    if (type != TOOL_SLAB) return 0;
    const SlabRecord* slab = static_cast<const SlabRecord*>(element);
    uint64_t points = 0;
    if (slab->contours && slab->contours->contours)
        for (const PathRecord* path : ListItems<PathRecord>(slab->contours->contours)) points += PathPoints(path);
    return points;
}

// The points a recorded step carries: those of the curve or slab it creates.
uint64_t ChangePoints(int32_t type, List* objects)
{
    return objects && objects->head ? ElementPoints(type, objects->head->item) : 0;
}

// What each element a source's text made was charged (its change, the points of its path
// or contours, the solids the maquette built for it), until its record is freed: only then
// is it given back. A deletion or an undo leaves the record in the journal, which may bring
// it back; the journal frees it when it drops the transaction that held it, and a replaced
// document takes the whole count with it. Kept by the record's address, which the freeing
// seam gives: an entry goes with its record, so an address used again is never mistaken.
struct ElementCharge {
    uint64_t bytes = 0;
    uint64_t solids = 0;            // of `bytes`, charged for its solids before they were made
    ScriptState* source = nullptr;  // whose count it went to; null: the document's peers'
};
// Never destroyed: a document freed at exit still tells of its elements.
std::unordered_map<const ElementHeader*, ElementCharge>& s_elementCharges =
    *new std::unordered_map<const ElementHeader*, ElementCharge>;
// The elements the text under evaluation made, by id: the maquette builds their solids once
// it ends, and those are charged to it then.
std::vector<std::pair<int32_t, const ElementHeader*>> s_madeByText;
// The bytes of the maquette's solids made, by owner, while a text that made elements runs:
// told by the maquette as it makes them, so that what they take costs in proportion to what
// the text changed, never a walk of the model's solids.
std::unordered_map<int32_t, uint64_t> s_builtForText;
// Each solid counted there, with its owner and bytes, until it goes: a solid made and then
// dropped while the text runs (a build its account stopped after it) leaves nothing counted.
struct Built {
    int32_t ownerId;
    uint64_t bytes;
};
std::unordered_map<const SolidRecord*, Built> s_builtSolids;

// Set while a source's follow-up runs (ScriptSourceFollowUp): what it makes is told as a
// text's is, whichever elements it makes.
bool s_followUp = false;

void ForgetBuilt()
{
    s_builtForText.clear();
    s_builtSolids.clear();
}

void MaquetteSolidMade(const SolidRecord* solid)
{
    if (!(s_followUp || !s_madeByText.empty()) || !solid->ownerId || solid->originFlags != SOLID_ORIGIN_MAQUETTE) return;
    const uint64_t bytes = ScriptSolidBytes(solid);
    s_builtForText[solid->ownerId] += bytes;
    s_builtSolids[solid] = Built{solid->ownerId, bytes};
}

// A section's cut stands for the solid it replaced, as charged.
void MaquetteSolidGone(const SolidRecord* solid, const SolidRecord* by)
{
    auto it = s_builtSolids.find(solid);
    if (it == s_builtSolids.end()) return;
    const Built built = it->second;
    s_builtSolids.erase(it);
    if (by) {
        s_builtSolids[by] = built;
        return;
    }
    uint64_t& owner = s_builtForText[built.ownerId];
    owner = owner > built.bytes ? owner - built.bytes : 0;
}

// The account of the outermost text from outside under evaluation, opened for it alone
// (not a model procedure's share), and its source; null between texts.
ScriptAccount* s_textAccount = nullptr;
ScriptState* s_textSource = nullptr;

// What the texts of the document's peers have left in it, over every connection: a new
// connection to the same document goes on from there, until the document is replaced.
uint64_t s_peerBytes = 0;

// Where the bytes a source's texts left in the document are counted: a peer's in the
// document's, the others' in their own.
uint64_t& ModelBytes(ScriptState* source) { return source->source == SCRIPT_SOURCE_PEER ? s_peerBytes : source->share.bytes; }

// The count a charge went to: a source's own, or the document's peers' (null).
uint64_t& CountOf(ScriptState* source) { return source ? source->share.bytes : s_peerBytes; }

uint64_t& ChargeCount(const ElementCharge& charge) { return CountOf(charge.source); }

// The account of a source's follow-up while it runs (ScriptSourceFollowUp), and its source;
// null otherwise.
ScriptAccount* s_followUpAccount = nullptr;
ScriptState* s_followUpSource = nullptr;

// The account open now that adds what it holds to `count` when it closes; null: none.
ScriptAccount* OpenAccountOf(const uint64_t& count)
{
    if (s_textAccount && &ModelBytes(s_textSource) == &count) return s_textAccount;
    if (s_followUpAccount && ScriptSourceAlive(s_followUpSource) && &ModelBytes(s_followUpSource) == &count)
        return s_followUpAccount;
    return nullptr;
}

// Bytes kept or given back while a text of the same count runs go through its account, whose
// close adds them.
void CountKeep(uint64_t& count, uint64_t bytes)
{
    if (ScriptAccount* open = OpenAccountOf(count)) open->bytes += bytes;
    else count += bytes;
}

void CountGiveBack(uint64_t& count, uint64_t bytes)
{
    if (ScriptAccount* open = OpenAccountOf(count)) open->freed += bytes;
    else count = count > bytes ? count - bytes : 0;
}

// An element given up has no solids: what they were charged comes back (its record, its
// points and its change stay charged), no more than was charged. A later build of it by the
// source that touches it charges them again; the user's, nobody.
void ElementGivenUp(const void* element)
{
    auto it = s_elementCharges.find(static_cast<const ElementHeader*>(element));
    if (it == s_elementCharges.end() || !it->second.solids) return;
    ElementCharge& charge = it->second;
    const uint64_t solids = std::min(charge.solids, charge.bytes);
    charge.bytes -= solids;
    charge.solids = 0;
    CountGiveBack(ChargeCount(charge), solids);
}

void ElementFreed(const ElementHeader* element)
{
    MaquetteElementFreed(element);
    auto it = s_elementCharges.find(element);
    if (it == s_elementCharges.end()) return;
    uint64_t& count = ChargeCount(it->second);
    const uint64_t bytes = it->second.bytes;
    s_elementCharges.erase(it);
    CountGiveBack(count, bytes);
}

// What the caps kept for a slab were charged, and to whom, until they go (a new cut replaces
// them, or the slab's record is freed): given back then, no more than was charged.
struct CapsCharge {
    uint64_t bytes = 0;
    ScriptState* source = nullptr;  // whose count it went to; null: the document's peers'
};
std::unordered_map<const SlabRecord*, CapsCharge>& s_capsCharges = *new std::unordered_map<const SlabRecord*, CapsCharge>;

// A slab's caps cut within a source's own account (its text's build, its follow-up) are
// charged to the source that made the slab, else to that source: only a change of its makes
// its build cut them again. Cut on the user's time (Run, the user's change to it, opening),
// they are nobody's, the slab a peer made included: what a share gave up is the user's to
// make, and charging it to the peer would spend the peer's share by the user's build.
void SlabCapsKept(const SlabRecord* slab, uint64_t bytes)
{
    auto it = s_capsCharges.find(slab);
    if (it != s_capsCharges.end()) {
        CountGiveBack(CountOf(it->second.source), it->second.bytes);
        s_capsCharges.erase(it);
    }
    if (!bytes) return;
    ScriptState* source = nullptr;
    if (s_textAccount && g_scriptAccount == s_textAccount && ScriptSourceAlive(s_textSource)) source = s_textSource;
    else if (s_followUpAccount && g_scriptAccount == s_followUpAccount && ScriptSourceAlive(s_followUpSource))
        source = s_followUpSource;
    else return;
    auto made = s_elementCharges.find(slab);
    if (made != s_elementCharges.end()) source = made->second.source;
    if (source && source->source == SCRIPT_SOURCE_PEER) source = nullptr;
    CountKeep(CountOf(source), bytes);
    s_capsCharges[slab] = CapsCharge{bytes, source};
}

bool IsCreation(int32_t type)
{
    switch (type) {
    case TOOL_CAMERA: case TOOL_CURVE: case TOOL_DIMENSION: case TOOL_ELEVATION: case TOOL_FLOOR: case TOOL_LAMP:
    case TOOL_OPENING: case TOOL_POST: case TOOL_SLAB: case TOOL_SYMBOL: case TOOL_WALL:
        return true;
    default:
        return false;
    }
}

// What the maquette will make of a new element of the type with that many points, charged
// before it is made so that a text stops at its limit with what it made: a box for a wall,
// a post, a symbol; a prism of its points for a slab; a few for an opening's cut, frame and
// glazing. Whatever the maquette makes beyond is charged once it is made (SettleText).
uint64_t ExpectedSolidBytes(int32_t type, uint64_t points)
{
    switch (type) {
    case TOOL_WALL: case TOOL_POST: case TOOL_SYMBOL: return ScriptPrismBytes(4);
    case TOOL_SLAB: return ScriptPrismBytes(points);
    case TOOL_OPENING: return 3 * ScriptPrismBytes(8);
    default: return 0;
    }
}

// A recorded step is charged what it carries besides the change itself: a curve or a slab
// of 100,000 points is not one kilobyte; an element a peer makes, what the maquette will
// make of it too. The step of a deletion is charged as any other, and gives nothing back: the
// journal keeps what it deleted.
int32_t ChargedRecordStep(int32_t type, List* objects, List* values)
{
    const uint64_t points = ChangePoints(type, objects);
    const uint64_t links = (objects ? objects->count : 0) + (values ? values->count : 0);
    const ElementHeader* made = IsCreation(type) && objects && objects->count == 1
                                    ? static_cast<const ElementHeader*>(objects->head->item)
                                    : nullptr;
    // A peer's: a file or a link the user chose is held to its own limits, per text.
    const uint64_t solids = made && s_textSource && s_textSource->source == SCRIPT_SOURCE_PEER ? ExpectedSolidBytes(type, points) : 0;
    const uint64_t bytes = SCRIPT_BYTES_PER_CHANGE + ScriptPathPointBytes() * points + ScriptListLinkBytes() * links + solids;
    if (!ScriptCharge(ScriptChangeWork(type, objects, values) + SCRIPT_WORK_PER_CHANGE_POINT * points, bytes) ||
        !s_userHooks.recordStep)
        return 0;
    const int32_t recorded = s_userHooks.recordStep(type, objects, values);
    // Only what goes to the source's count is remembered: a model procedure's share is not.
    if (recorded && made && s_textAccount && g_scriptAccount == s_textAccount && ScriptSourceAlive(s_textSource)) {
        ScriptState* source = s_textSource->source == SCRIPT_SOURCE_PEER ? nullptr : s_textSource;
        s_elementCharges[made] = ElementCharge{bytes, solids, source};
        if (!source) s_madeByText.emplace_back(made->id, made);
        g_elementFreed = ElementFreed;
    }
    return recorded;
}

// An undo or a redo is charged by the step it takes, as that step's recording was besides
// the points it made (the browser's listing, a vertex's walk); one that finds none, the look
// at the journal's end. Without the journal's seam, as a change.
bool ChargeJournalStep(int32_t redo)
{
    if (!s_userHooks.journalStep) return ChargeChange();
    int32_t type = 0;
    List *objects = nullptr, *values = nullptr;
    if (!s_userHooks.journalStep(redo, &type, &objects, &values)) return ScriptCharge(SCRIPT_WORK_PER_JOURNAL_LOOK, 0);
    return ScriptCharge(ScriptChangeWork(type, objects, values), SCRIPT_BYTES_PER_CHANGE);
}

void ChargedUndo()
{
    if (ChargeJournalStep(0) && s_userHooks.undo) s_userHooks.undo();
}

void ChargedRedo()
{
    if (ChargeJournalStep(1) && s_userHooks.redo) s_userHooks.redo();
}

// The browser's branches of the cameras, elevations and floors a primitive has the window list
// again, by their rows as a step's listing is; the users' branch is charged by the primitive
// that adds one (SCRIPT_WORK_PER_USER_ADDED).
void ChargedRefreshBrowser(int32_t kindMask, int32_t rebuild)
{
    uint64_t work = 0;
    for (const int32_t kind : {KIND_CAMERA, KIND_ELEVATION, KIND_FLOOR}) {
        const Listing listing = ListingOfKind(kind);
        if ((kindMask & kind) && listing.records) work += ListingWork(listing, listing.records->count);
    }
    if ((!work || ScriptCharge(work, 0)) && s_userHooks.refreshBrowser) s_userHooks.refreshBrowser(kindMask, rebuild);
}

void ChargedPostTool(int32_t tool, const char* text)
{
    if (ChargeChange() && s_userHooks.postTool) s_userHooks.postTool(tool, text);
}

// Set when the text of a source every copy applies asks for its model procedure's run
// (RunAskedModelProcedure).
bool s_modelAsked = false;
int32_t BuildingModelProcedure();
const char* ModelCall(int32_t name);

// The model procedure a refresh runs is charged by its own steps and solids as it runs.
void ChargedUpdateViews(int32_t mask, int32_t what)
{
    if ((what & REFRESH_MODEL_PROCEDURE) && s_textSource && ScriptStateEveryCopy(s_textSource)) s_modelAsked = true;
    const uint64_t work = (what & REFRESH_MODEL_PROCEDURE) ? SCRIPT_WORK_PER_REFRESH : 1;
    if (ScriptCharge(work, 0) && s_userUpdateViews) s_userUpdateViews(mask, what);
}

bool KernelShouldStop(uint64_t units) { return !ScriptWork(units); }

// What an evaluation that ran out of memory leaves: its pending steps dropped, its note
// written (if there is memory for it) and every evaluation under way stopped.
void StopOutOfMemory(ScriptState& state, size_t frameCount, size_t operandCount)
{
    if (state.stack.size() > frameCount) state.stack.resize(frameCount);
    if (state.operands.size() > operandCount) state.operands.resize(operandCount);
    state.interrupted = true;
    try {
        ScriptOutOfMemory();
    } catch (const std::bad_alloc&) {
        state.outOfMemory = true;
    }
}


// Evaluates a text in the current state, expression after expression, until its end or a
// read error that yields no expression; what came before that error has run.
void EvaluateText(const char* text, int32_t print)
{
    if (!g_scriptGlobalEnv) ScriptInitKeywords();
    ScriptState& state = *g_scriptState;
    if (state.nesting >= SCRIPT_NESTING_LIMIT) {
        // A script that keeps re-running itself through the views would never end.
        ReportInterpreterMessage(SCRIPT_RECURSION_NOTE, nullptr);
        return;
    }
    // A nested text (a refresh, a menu command, undo from a script) reads with a reader
    // state of its own; the outer text's is put back afterwards so that it goes on.
    // Its wide copy is charged to the account open (a text from outside's) before it is
    // made: four bytes for each byte of the text at most.
    const uint64_t copyBytes = (std::strlen(text) + 1) * sizeof(wchar_t);
    if (!ScriptCharge(0, copyBytes) && g_scriptAccount && g_scriptAccount->spent) return;
    ScriptAccount* const copyAccount = g_scriptAccount;
    std::wstring buffer;
    try {
        // A malformed byte reads as U+FFFD, so that the valid rest is still evaluated. The
        // text is decoded once, in place: no second copy of it is made.
        buffer = Utf8ToWide(text, UTF8_MALFORMED_REPLACE);
        size_t end = buffer.size();
        // The marks that set the direction of a line copied from the console are blanks too: a
        // text that ends in one is not left unfinished.
        while (end > 0 && (buffer[end - 1] == L' ' || buffer[end - 1] == L'\t' || buffer[end - 1] == L'\n' ||
                           buffer[end - 1] == L'\r' || ScriptIsDirectionMark(buffer[end - 1])))
            --end;
        buffer.resize(end);
    } catch (const std::bad_alloc&) {
        // No room for the text's copy: nothing of it runs.
        ReportInterpreterMessage(SCRIPT_OUT_OF_MEMORY_NOTE, nullptr);
        return;
    }
    // The hook is read once: the end is told to whoever was told the beginning.
    void (*outermost)(int32_t) = s_evaluationDepth == 0 ? g_scriptPorts.outermostEvaluation : nullptr;
    if (outermost) outermost(1);
    // The kernel's long loops charge their work to the account open, and stop with it.
    const WorkSeam outerSeam = WorkSeamInstall(KernelShouldStop);
    ++s_evaluationDepth;
    wchar_t* outerText = state.text;
    const wchar_t* outerPos = state.readPos;
    if (state.nesting == 0) ScriptInterruptClear();
    ++state.nesting;
    state.text = buffer.data();
    state.readPos = nullptr;
    // The outermost text opens the account that everything it sets off is charged to; a
    // text from outside has opened its own, with limits, before.
    ScriptAccount account;
    ScriptAccount* outerAccount = g_scriptAccount;
    if (!g_scriptAccount) g_scriptAccount = &account;
    // The text that a text from outside's account was opened for earns its length's allowance.
    if (g_scriptAccount->workPerByte && !g_scriptAccount->lengthText) g_scriptAccount->lengthText = buffer.data();
    const size_t frameCount = state.stack.size();
    const size_t operandCount = state.operands.size();
    try {
        if (!buffer.empty()) {
            state.readPos = state.text;
            // An interrupt ends the outer texts as well as the one it stopped. A text whose
            // last content is a comment ends with the note of an incomplete expression: the
            // reader finds the end of the text where it expects one.
            while (state.readPos && *state.readPos && !ScriptInterrupted()) {
                ScriptCell* expression = ScriptRead();
                if (!expression) break;
                ScriptCell* value = ScriptEval(expression, state.globalEnv);
                if (print == 1 && !ScriptInterrupted()) ScriptWrite(value);
            }
        }
    } catch (const std::bad_alloc&) {
        // Memory ran out outside any primitive (the evaluator's own stacks, the reader, the
        // printer): the text stops here and the process goes on.
        StopOutOfMemory(state, frameCount, operandCount);
    } catch (const std::length_error&) {
        StopOutOfMemory(state, frameCount, operandCount);
    }
    // What a text from outside sets off once it ends (the maquette of what it made, the
    // refresh it asked for) is the text's: charged to its account, under the stop seam and
    // Escape. The user's own texts refresh once everything is put back, as ever.
    if (outermost && outerAccount) {
        outermost(0);
        outermost = nullptr;
    }
    g_scriptAccount = outerAccount;
    --state.nesting;
    state.readPos = outerPos;
    state.text = outerText;
    if (state.nesting == 0) {
        // What the stopped evaluation held is garbage now: give it back before the next
        // text, and keep cells in reserve again for the next time memory runs out.
        if (state.outOfMemory) ScriptCollect();
        ScriptInterruptClear();
        ScriptReserveRefill();
    }
    --s_evaluationDepth;
    WorkSeamRestore(outerSeam);
    // The text's copy is freed: it leaves nothing in the document.
    if (copyAccount) copyAccount->bytes -= std::min<uint64_t>(copyBytes, copyAccount->bytes);
    if (outermost) outermost(0);
    if (s_evaluationDepth == 0 && s_textGauge) {
        s_textGauge = false;
        ShowProgress(0);
    }
}

}  // namespace

void ScriptShowProgress(int32_t percent)
{
    s_textGauge = true;
    ShowProgress(percent);
}

// Every evaluation that the rest of the system asks for (a part's script, an element's
// procedure, a menu command's text) runs in the user's state, even when a text from
// outside set it off: the outside text's sandbox is never where the user's code runs.
namespace {

// What the user's own procedures that a refresh or a build runs (the model procedure, an
// element's procedure, a part's script) would change of the document while connected, no
// text of the session carries: it would be this copy's alone, and a peer's later texts would
// read it. Their document changes are refused with the connected tools' message for the time
// of the run; alone, nothing changes.
int32_t RefusedStep(int32_t, List*, List*)
{
    ShowPrompt(SCRIPT_CHANGE_WHILE_CONNECTED, "");
    return 0;
}
void RefusedJournalMove() { ShowPrompt(SCRIPT_CHANGE_WHILE_CONNECTED, ""); }
void RefusedPostTool(int32_t, const char*) { ShowPrompt(SCRIPT_CHANGE_WHILE_CONNECTED, ""); }

// Runs of the user's own whose document changes are refused now.
int32_t s_refusedRuns = 0;

class UserRunWhileConnected {
public:
    explicit UserRunWhileConnected(bool userRun)
    {
        if (!userRun || !g_document || g_document->connected != 1) return;
        counted_ = true;
        ++s_refusedRuns;
        // The kernel's gate refuses what the run would change of the shared records, by
        // whatever road it goes.
        ownRun_.emplace();
        // Inside a text from outside, the user's hooks stand behind the charged ones.
        hooks_ = s_outsideDepth > 0 ? &s_userHooks : &g_scriptPorts.document;
        if (hooks_->recordStep == RefusedStep) {
            hooks_ = nullptr;
            return;
        }
        kept_ = *hooks_;
        if (hooks_->recordStep) hooks_->recordStep = RefusedStep;
        if (hooks_->undo) hooks_->undo = RefusedJournalMove;
        if (hooks_->redo) hooks_->redo = RefusedJournalMove;
        if (hooks_->postTool) hooks_->postTool = RefusedPostTool;
    }
    ~UserRunWhileConnected()
    {
        if (counted_) --s_refusedRuns;
        if (!hooks_) return;
        hooks_->recordStep = kept_.recordStep;
        hooks_->undo = kept_.undo;
        hooks_->redo = kept_.redo;
        hooks_->postTool = kept_.postTool;
    }
    UserRunWhileConnected(const UserRunWhileConnected&) = delete;
    UserRunWhileConnected& operator=(const UserRunWhileConnected&) = delete;

private:
    ScriptDocumentHooks* hooks_ = nullptr;
    ScriptDocumentHooks kept_{};
    bool counted_ = false;
    std::optional<SharedOwnRun> ownRun_;
};

}  // namespace

bool ScriptUserChangesRefused() { return s_refusedRuns > 0 && g_document && g_document->connected == 1; }

void ScriptEvaluateScript(const char* text, int32_t print)
{
    // The user's own procedures, and any text of the user's run while the document is
    // shared other than a text the session returned (Run, a browser topic), change nothing
    // of the document: their builds go on.
    const UserRunWhileConnected refused(g_maquetteUserProcedures > 0 || SharedChangeWouldPart());
    ScriptState* previous = ScriptStateSelect(ScriptStateHome());
    EvaluateText(text, print);
    ScriptStateSelect(previous);
}

void ScriptEvaluateRestricted(const char* text, int32_t print)
{
    // A sandbox of its own for the text: whatever the text defines or redefines lives
    // there and goes with it.
    ScriptState* sandbox = ScriptStateCreate();
    sandbox->source = SCRIPT_SOURCE_ONCE;
    sandbox->random = TextRandom(text);
    ScriptEvaluateFrom(sandbox, text, print);
    ScriptStateDestroy(sandbox);
}

namespace {

// The source's share of time in the window that ends now: what its texts spent in the
// seconds still in it.
struct WindowSpent {
    uint64_t work = 0;
    uint64_t ns = 0;
};

uint64_t SourceSecond() { return g_scriptSourceClock() / 1000000000ull; }

WindowSpent SpentInWindow(const ScriptState::Share& share, uint64_t second)
{
    WindowSpent spent;
    for (int k = 0; k < ScriptState::Share::SLOTS; ++k) {
        if (!share.second[k] || share.second[k] - 1 + SCRIPT_SHARE_WINDOW_SECONDS <= second) continue;
        spent.work += share.work[k];
        spent.ns += share.ns[k];
    }
    return spent;
}

uint64_t Left(uint64_t whole, uint64_t spent) { return spent < whole ? whole - spent : 0; }

// What the source's texts allocated in its state since it was last measured: what it keeps
// may have changed by that much at most.
uint64_t UnmeasuredBytes(const ScriptState* source)
{
    const uint64_t cells = source->cellsMade > source->share.cellsAtMeasure ? source->cellsMade - source->share.cellsAtMeasure : 0;
    return cells * sizeof(ScriptCell) + source->share.stringsUnmeasured;
}

// What a source keeps: what its texts left in the document, and what its state holds of
// theirs (which goes with the state) as last measured.
uint64_t KeptBytes(ScriptState* source) { return ModelBytes(source) + source->share.stateBytes; }

// The live bytes of a source's state, measured in it, and where the count of what its texts
// allocate starts again.
uint64_t StateLiveBytes(ScriptState* source)
{
    ScriptState* previous = ScriptStateSelect(source);
    const uint64_t bytes = ScriptLiveBytes();
    ScriptStateSelect(previous);
    source->share.cellsAtMeasure = source->cellsMade;
    source->share.stringsUnmeasured = 0;
    return bytes;
}

// A source's share of time is spent once less than a sixteenth of it is left.
bool TimeSpent(const WindowSpent& spent)
{
    const uint64_t work = g_scriptOutsideLimits.work;
    const uint64_t ns = ScriptDeadlineSpan(work, SCRIPT_SHORTEST_DEADLINE_NS);
    return Left(work, spent.work) < work / SCRIPT_SHARE_FLOOR || Left(ns, spent.ns) < ns / SCRIPT_SHARE_FLOOR;
}

bool BytesSpent(uint64_t kept)
{
    const uint64_t bytes = g_scriptOutsideLimits.bytes;
    return Left(bytes, kept) < bytes / SCRIPT_SHARE_FLOOR;
}

bool MemorySpent(ScriptState* source)
{
    return source->source == SCRIPT_SOURCE_PEER && (source->share.memoryStopped || BytesSpent(KeptBytes(source)));
}

// The model procedure of a source every copy applies runs when one of its texts asks for a
// refresh: once, at that text's end, in its state and on its account, so in the order of its
// texts and alike on every copy. A copy's own refreshes never run it: what it changes (the
// document, its own state) would be that copy's alone.
void RunAskedModelProcedure(ScriptState* sandbox, const ScriptAccount& account)
{
    const bool asked = s_modelAsked;
    s_modelAsked = false;
    if (!asked || !ScriptStateEveryCopy(sandbox) || sandbox->ended || account.spent || account.memoryStop) return;
    const int32_t own = BuildingModelProcedure();
    if (own >= 0) EvaluateText(ModelCall(own), 0);
    s_modelAsked = false;
}

// Opens a text's account with the limits of one text from outside, whole: where a text
// every copy applies stops is decided by its units alone, never by when it came or what the
// share spent before it. Time only paces a peer's texts: the collaboration client holds them
// in order while the share of time is spent (ScriptSourceWait), and one that comes anyway
// runs whole all the same. Only a spent share of memory, which what the peer's texts left in
// the document decides alike on every copy, refuses a peer's text, with a note said once
// until a text of it runs. A file or a link the user chose to run is never refused, and
// earns more for its length.
bool OpenSourceAccount(ScriptState* sandbox, ScriptAccount* account, uint64_t now)
{
    ScriptState::Share& share = sandbox->share;
    if (MemorySpent(sandbox)) {
        if (!share.refusalSaid) ReportInterpreterMessage(SCRIPT_SOURCE_FULL_NOTE, SourceName(sandbox->source).c_str());
        share.refusalSaid = true;
        return false;
    }
    share.refusalSaid = false;
    account->everyCopy = ScriptStateEveryCopy(sandbox);
    account->workLimit = g_scriptOutsideLimits.work;
    ScriptSetDeadline(account, now, account->workLimit, SCRIPT_SHORTEST_DEADLINE_NS);
    account->byteLimit = g_scriptOutsideLimits.bytes;
    if (sandbox->source == SCRIPT_SOURCE_PEER) account->byteLimit = Left(account->byteLimit, KeptBytes(sandbox));
    // A file or a link the user chose to run earns more for its length; a peer's texts,
    // which nobody chose, do not.
    if (sandbox->source == SCRIPT_SOURCE_FILE || sandbox->source == SCRIPT_SOURCE_LINK)
        account->workPerByte = g_scriptOutsideLimits.workPerByte;
    return true;
}

// The slot of the window's current second, emptied when it held an older second.
int CurrentSlot(ScriptState::Share& share)
{
    const uint64_t second = SourceSecond();
    const int k = static_cast<int>(second % ScriptState::Share::SLOTS);
    if (share.second[k] != second + 1) {
        share.second[k] = second + 1;
        share.work[k] = share.ns[k] = 0;
    }
    return k;
}

// Adds what the text spent to its source's share: its work and processor time beyond the
// allowance for its length to the window's current second; to the memory, what it left in
// the document less what its deletions gave back (never below nothing), and what the
// source's state holds now beyond what it held when the source began. What the text made
// and dropped in its state counts for nothing once it ends.
void CloseSourceAccount(ScriptState* sandbox, const ScriptAccount& account, uint64_t began)
{
    ScriptState::Share& share = sandbox->share;
    const int k = CurrentSlot(share);
    const uint64_t now = g_scriptClock();
    share.work[k] += Left(account.work, account.granted);
    share.ns[k] += Left(now > began ? now - began : 0, account.granted * SCRIPT_NS_PER_UNIT);
    uint64_t& model = ModelBytes(sandbox);
    model = Left(model + Left(account.bytes, account.passing), account.freed);
    // A text that needs more than is left (a curve of many points) is stopped each time it
    // comes: once what is kept is most of the share, that is the share spent.
    if (account.memoryStop && KeptBytes(sandbox) > g_scriptOutsideLimits.bytes / 2) share.memoryStopped = true;
}

// After a text from outside, while its account is still open: the solids the maquette built
// for the elements a peer's text made (as the maquette told of them) are charged to it and to
// those elements, and its state is
// measured when what its texts allocated since the last measure could change much what it
// keeps (a quarter of it, at least SCRIPT_STATE_MEASURE_FLOOR), or what is left of the share
// (a quarter of it): a text that allocates little costs little, whatever its state keeps.
// That look-up and the measure are the text's work, and their time falls within its own.
void SettleText(ScriptState* sandbox, ScriptAccount& account)
{
    if (!s_madeByText.empty()) {
        // What was charged for them beforehand stays charged when they take less.
        for (const auto& [id, element] : s_madeByText) {
            auto it = s_elementCharges.find(element);
            auto built = s_builtForText.find(id);
            if (it == s_elementCharges.end() || built == s_builtForText.end() || ElementFromId(id) != element) continue;
            ElementCharge& charge = it->second;
            const uint64_t beyond = built->second > charge.solids ? built->second - charge.solids : 0;
            charge.bytes += beyond;
            charge.solids += beyond;
            account.bytes += beyond;
        }
        account.work += s_madeByText.size() + s_builtForText.size();
    }
    s_madeByText.clear();
    ForgetBuilt();
    if (sandbox->ended || !ScriptSourceAlive(sandbox)) return;
    ScriptState::Share& share = sandbox->share;
    share.stringsUnmeasured += account.passing;
    const uint64_t unmeasured = UnmeasuredBytes(sandbox);
    const uint64_t held = ModelBytes(sandbox) + Left(account.bytes, account.passing) + share.stateBytes;
    const uint64_t due = std::max<uint64_t>(SCRIPT_STATE_MEASURE_FLOOR, share.stateBytes / 4);
    if (unmeasured < due && unmeasured < Left(g_scriptOutsideLimits.bytes, held) / 4) return;
    share.stateBytes = Left(StateLiveBytes(sandbox), share.stateBaseline);
    // A unit for each cell marked and each cell of the pool walked: more than they take.
    account.work += sandbox->marked + sandbox->poolCells;
    ++g_scriptStateMeasures;
}

// Evaluates a text from outside in its source's state: charged to a fresh account, or to
// `share` (a source's model procedure) when given, unless a text from outside is under
// evaluation already (a refresh it set off), whose account holds all it sets off.
void EvaluateFrom(ScriptState* sandbox, const char* text, int32_t print, ScriptAccount* share)
{
    if (!sandbox || sandbox->ended) return;
    ScriptState* home = ScriptStateHome();
    if (s_outsideDepth >= SCRIPT_NESTING_LIMIT) {
        ReportInterpreterMessage(SCRIPT_RECURSION_NOTE, nullptr);
        return;
    }
    // Whatever the source's texts define or redefine lives in its state, never in the
    // user's, so that nothing of it can run later with the user's rights.
    if (sandbox->nesting == 0) {
        sandbox->home = home;
        sandbox->consoleSink = home->consoleSink;
        sandbox->cellLimit = g_scriptOutsideLimits.cells;
    }
    // One account for the text and all it sets off, opened for each text with what the
    // source's share has left: a text from outside nested in another (a refresh it set off
    // running a source's model procedure) is charged to the outer one's.
    ScriptAccount account;
    ScriptAccount* outerAccount = g_scriptAccount;
    const bool ownAccount = s_outsideDepth == 0 && !share;
    uint64_t began = 0;
    if (s_outsideDepth == 0 && share) {
        // The deadline is the processor time of the work the share has left.
        const uint64_t left = share->workLimit > share->work ? share->workLimit - share->work : 1;
        ScriptSetDeadline(share, g_scriptClock(), left, SCRIPT_MODEL_SHARE_SHORTEST_NS);
        g_scriptAccount = share;
    } else if (ownAccount) {
        began = g_scriptClock();
        if (!OpenSourceAccount(sandbox, &account, began)) return;
        g_scriptAccount = &account;
    }
    // The text may switch the view refresh off for its own work, not for the user's.
    const int32_t refresh = g_viewRefreshEnabled;
    if (s_outsideDepth == 0) {
        s_userHooks = g_scriptPorts.document;
        s_userUpdateViews = g_services.UpdateViews;
        if (g_scriptPorts.document.recordStep) g_scriptPorts.document.recordStep = ChargedRecordStep;
        if (g_scriptPorts.document.undo) g_scriptPorts.document.undo = ChargedUndo;
        if (g_scriptPorts.document.redo) g_scriptPorts.document.redo = ChargedRedo;
        if (g_scriptPorts.document.postTool) g_scriptPorts.document.postTool = ChargedPostTool;
        if (g_scriptPorts.document.refreshBrowser) g_scriptPorts.document.refreshBrowser = ChargedRefreshBrowser;
        if (g_services.UpdateViews) g_services.UpdateViews = ChargedUpdateViews;
    }
    // The outermost text from outside holds the notes of all it sets off, to be said at its end.
    HeldNotes notes;
    const bool holdsNotes = !s_heldNotes;
    if (holdsNotes) s_heldNotes = &notes;
    ScriptState* outerSandbox = s_sandbox;
    s_sandbox = sandbox;
    const OutsideJournal outerJournal = s_outsideJournal;
    s_outsideJournal = OutsideJournal{JournalLastApplied(), 0};
    const int32_t peer = sandbox->source == SCRIPT_SOURCE_PEER || sandbox->source == SCRIPT_SOURCE_ONCE ? 1 : 0;
    ++s_outsideDepth;
    s_peerDepth += peer;
    ScriptState* previous = ScriptStateSelect(sandbox);
    ScriptAccount* const outerTextAccount = s_textAccount;
    ScriptState* const outerTextSource = s_textSource;
    if (ownAccount) {
        s_textAccount = &account;
        s_textSource = sandbox;
        s_madeByText.clear();
        ForgetBuilt();
        s_modelAsked = false;
    }
    EvaluateText(text, print);
    if (ownAccount) RunAskedModelProcedure(sandbox, account);
    ScriptStateSelect(previous);
    if (ownAccount) SettleText(sandbox, account);
    s_textAccount = outerTextAccount;
    s_textSource = outerTextSource;
    s_peerDepth -= peer;
    --s_outsideDepth;
    s_outsideJournal = outerJournal;
    s_sandbox = outerSandbox;
    g_scriptAccount = outerAccount;
    if (ownAccount) CloseSourceAccount(sandbox, account, began);
    // A text stopped at its share of memory dropped what did not fit (the solid it had made
    // when its charge was refused): the heap would keep it for the process, though nothing
    // takes it again soon.
    if (ownAccount && account.memoryStop) MemoryGiveBack();
    if (holdsNotes) {
        s_heldNotes = nullptr;
        for (const HeldNote& note : notes.notes) WriteNote(note.message, note.detail.c_str(), note.times);
    }
    if (s_outsideDepth == 0) {
        g_scriptPorts.document.recordStep = s_userHooks.recordStep;
        g_scriptPorts.document.undo = s_userHooks.undo;
        g_scriptPorts.document.redo = s_userHooks.redo;
        g_scriptPorts.document.postTool = s_userHooks.postTool;
        g_scriptPorts.document.refreshBrowser = s_userHooks.refreshBrowser;
        g_services.UpdateViews = s_userUpdateViews;
    }
    // A source that ended while its text ran goes now.
    if (sandbox->ended && sandbox->nesting == 0) ScriptStateDestroy(sandbox);
    g_viewRefreshEnabled = refresh;
}

}  // namespace

void ScriptEvaluateFrom(ScriptState* sandbox, const char* text, int32_t print)
{
    // A link's text (or a file's) the user runs while the document is shared changes nothing
    // of it, as the user's own runs; a peer's is the session's own.
    const UserRunWhileConnected refused(sandbox && sandbox->source != SCRIPT_SOURCE_PEER && SharedChangeWouldPart());
    std::optional<SessionTextApplied> session;
    if (sandbox && sandbox->source == SCRIPT_SOURCE_PEER) session.emplace();
    EvaluateFrom(sandbox, text, print, nullptr);
}

bool ScriptPeerMemorySpent() { return BytesSpent(s_peerBytes); }

uint64_t ScriptPeerDocumentBytes() { return s_peerBytes; }

uint64_t g_scriptStateMeasures = 0;

uint64_t ScriptSourceKeptBytes(ScriptState* source) { return source ? KeptBytes(source) : 0; }

int32_t ScriptSourceShareState(ScriptState* source)
{
    if (!source) return SCRIPT_SHARE_OPEN;
    if (MemorySpent(source)) return SCRIPT_SHARE_MEMORY_SPENT;
    return TimeSpent(SpentInWindow(source->share, SourceSecond())) ? SCRIPT_SHARE_TIME_SPENT : SCRIPT_SHARE_OPEN;
}

uint64_t ScriptSourceWait(ScriptState* source)
{
    if (!source || MemorySpent(source)) return 0;
    const uint64_t now = g_scriptSourceClock();
    const uint64_t second = now / 1000000000ull;
    const ScriptState::Share& share = source->share;
    WindowSpent spent = SpentInWindow(share, second);
    if (!TimeSpent(spent)) return 0;
    // The seconds still in the window, oldest first: each leaves it a window after it began.
    std::vector<int> slots;
    for (int k = 0; k < ScriptState::Share::SLOTS; ++k)
        if (share.second[k] && share.second[k] - 1 + SCRIPT_SHARE_WINDOW_SECONDS > second) slots.push_back(k);
    std::sort(slots.begin(), slots.end(), [&share](int a, int b) { return share.second[a] < share.second[b]; });
    for (int k : slots) {
        spent.work -= share.work[k];
        spent.ns -= share.ns[k];
        if (TimeSpent(spent)) continue;
        const uint64_t leaves = (share.second[k] - 1 + SCRIPT_SHARE_WINDOW_SECONDS) * 1000000000ull;
        return leaves > now ? leaves - now : 1;
    }
    return 1;
}

void ScriptSourceCharge(ScriptState* source, uint64_t work, uint64_t ns)
{
    if (!source || !ScriptSourceAlive(source)) return;
    const int k = CurrentSlot(source->share);
    source->share.work[k] += work;
    source->share.ns[k] += ns;
}

int32_t ScriptSourceFollowUp(ScriptState* source, void (*work)(void*), void* data)
{
    const bool alive = ScriptSourceAlive(source) && !source->ended;
    ScriptAccount account;
    const uint64_t began = g_scriptClock();
    if (alive) {
        const int32_t state = ScriptSourceShareState(source);
        if (state != SCRIPT_SHARE_OPEN) return state == SCRIPT_SHARE_MEMORY_SPENT ? SCRIPT_FOLLOW_UP_NEVER : SCRIPT_FOLLOW_UP_AGAIN;
        OpenSourceAccount(source, &account, began);
    } else {
        account.workLimit = g_scriptOutsideLimits.work;
        account.everyCopy = true;
        ScriptSetDeadline(&account, began, account.workLimit, SCRIPT_SHORTEST_DEADLINE_NS);
        account.byteLimit = g_scriptOutsideLimits.bytes;
    }
    ScriptAccount* const outerAccount = g_scriptAccount;
    g_scriptAccount = &account;
    const WorkSeam outerSeam = WorkSeamInstall(KernelShouldStop);
    s_followUp = true;
    if (alive) {
        s_followUpAccount = &account;
        s_followUpSource = source;
    }
    s_madeByText.clear();
    ForgetBuilt();
    const uint64_t stops = g_workStops;
    const uint64_t outOfMemory = g_workOutOfMemory;
    const uint64_t escapes = g_scriptEscapeStops;
    work(data);
    const bool stopped = g_workStops != stops;
    // A build the system refused memory for would be refused again: it is given up, and said.
    const bool refused = g_workOutOfMemory != outOfMemory;
    if (refused) ReportInterpreterMessage(SCRIPT_OUT_OF_MEMORY_NOTE, nullptr);
    s_followUp = false;
    s_followUpAccount = nullptr;
    s_followUpSource = nullptr;
    WorkSeamRestore(outerSeam);
    g_scriptAccount = outerAccount;
    if (alive) {
        for (const auto& built : s_builtForText)
            if (const ElementHeader* element = ElementFromId(built.first)) s_madeByText.emplace_back(built.first, element);
        SettleText(source, account);
        CloseSourceAccount(source, account, began);
    }
    s_madeByText.clear();
    ForgetBuilt();
    // A stop interrupts the state that is current, the user's: no part of the user's next text.
    if (s_evaluationDepth == 0) ScriptInterruptClear();
    if (!stopped) return SCRIPT_FOLLOW_UP_DONE;
    if (g_scriptEscapeStops != escapes && !refused) return SCRIPT_FOLLOW_UP_STOPPED;
    // Its account was whole: spent, it would stop again.
    return refused || account.memoryStop || account.spent ? SCRIPT_FOLLOW_UP_NEVER : SCRIPT_FOLLOW_UP_AGAIN;
}

ScriptState* ScriptOutsideSource() { return s_outsideDepth > 0 ? s_sandbox : nullptr; }

bool ScriptSourceAlive(const ScriptState* source)
{
    return source && std::find(s_sources.begin(), s_sources.end(), source) != s_sources.end();
}

ScriptState* ScriptSourceBegin(int32_t kind)
{
    ScriptState* state = ScriptStateCreate();
    state->source = kind;
    state->home = ScriptStateHome();
    state->random = SourceRandom(kind);
    state->share.stateBaseline = StateLiveBytes(state);
    s_sources.push_back(state);
    return state;
}

void ScriptSourceEnd(ScriptState* state)
{
    if (!state) return;
    // What the elements its texts made were charged goes with its count.
    for (auto it = s_elementCharges.begin(); it != s_elementCharges.end();)
        it = it->second.source == state ? s_elementCharges.erase(it) : std::next(it);
    for (auto it = s_capsCharges.begin(); it != s_capsCharges.end();)
        it = it->second.source == state ? s_capsCharges.erase(it) : std::next(it);
    s_sources.erase(std::remove(s_sources.begin(), s_sources.end(), state), s_sources.end());
    if (s_linkSource == state) s_linkSource = nullptr;
    if (s_fileSource == state) s_fileSource = nullptr;
    if (state->nesting > 0) {
        state->ended = true;
        return;
    }
    ScriptStateDestroy(state);
}

ScriptState* ScriptDocumentSource(int32_t kind)
{
    ScriptState*& slot = kind == SCRIPT_SOURCE_FILE ? s_fileSource : s_linkSource;
    if (!slot) slot = ScriptSourceBegin(kind == SCRIPT_SOURCE_FILE ? SCRIPT_SOURCE_FILE : SCRIPT_SOURCE_LINK);
    return slot;
}

void ScriptDocumentSourcesEnd()
{
    ScriptSourceEnd(s_linkSource);
    ScriptSourceEnd(s_fileSource);
    s_peerBytes = 0;
    s_elementCharges.clear();
    s_capsCharges.clear();
}

void ScriptEvaluateLink(const char* text)
{
    ScriptState* links = ScriptDocumentSource(SCRIPT_SOURCE_LINK);
    ScriptEvaluateFrom(links, Utf8FromWide(SCRIPT_PRELUDE).c_str(), 0);
    ScriptEvaluateFrom(links, text, 0);
}

int32_t ScriptRefuseRestricted(const wchar_t* name)
{
    if (s_outsideDepth == 0) return 0;
    ReportInterpreterMessage(SCRIPT_RESTRICTED_NOTE, name);
    return 1;
}

int32_t ScriptRefuseFromPeer(const wchar_t* name)
{
    if (s_peerDepth == 0) return 0;
    ReportInterpreterMessage(SCRIPT_RESTRICTED_NOTE, name);
    return 1;
}

int32_t ScriptFileSizeFits(int64_t size)
{
    if (size <= SCRIPT_FILE_SIZE_LIMIT) return 1;
    ReportInterpreterMessage(SCRIPT_FILE_TOO_LARGE_NOTE, std::to_wstring(SCRIPT_FILE_SIZE_LIMIT >> 20).c_str());
    return 0;
}

int32_t ScriptFileIsText(const char* bytes, size_t size, int32_t firstLine)
{
    int32_t line = firstLine;
    for (size_t at = 0; at < size;) {
        if (bytes[at] == '\n') {
            ++line;
            ++at;
            continue;
        }
        uint32_t code = 0;
        // The decoder stops at a NUL: the bytes are copied so that a sequence cut by the
        // end of the file is not read past it.
        char sequence[5] = {};
        for (size_t k = 0; k < 4 && at + k < size; ++k) sequence[k] = bytes[at + k];
        const int32_t length = bytes[at] ? Utf8DecodeOne(sequence, &code) : 0;
        if (length <= 0) {
            ReportInterpreterMessage(SCRIPT_NOT_TEXT_NOTE, std::to_wstring(line).c_str());
            return 0;
        }
        at += static_cast<size_t>(length);
    }
    return 1;
}

int32_t ScriptRefuseJournalStep(const wchar_t* name, int32_t redo)
{
    // A peer's undo and redo are the shared document's, which the server sends back to
    // every peer.
    if (s_outsideDepth == 0 || !s_sandbox || s_sandbox->source == SCRIPT_SOURCE_PEER) return 0;
    OutsideJournal& journal = s_outsideJournal;
    const bool own = redo ? journal.undone > 0 : JournalLastApplied() != journal.mark;
    if (!own) {
        ReportInterpreterMessage(SCRIPT_RESTRICTED_NOTE, name);
        return 1;
    }
    journal.undone += redo ? -1 : 1;
    return 0;
}

int32_t ScriptOutsideTextRunning() { return s_outsideDepth > 0 ? 1 : 0; }

void ScriptStateEvaluate(ScriptState* state, const char* text, int32_t print)
{
    ScriptState* previous = ScriptStateSelect(state);
    ScriptEvaluateScript(text, print);
    ScriptStateSelect(previous);
}

void RunScriptPrelude()
{
    ScriptEvaluateScript(Utf8FromWide(SCRIPT_PRELUDE).c_str(), 0);
}

void ScriptRunProjectScript()
{
    // A held Ctrl skips the script; the prelude is skipped with it, so that a run that
    // does not happen leaves the procedures the user has defined as they are.
    if (IsKeyDown(0)) return;
    RunScriptPrelude();
    const char* text = g_scriptPorts.projectText ? g_scriptPorts.projectText() : nullptr;
    ScriptEvaluateScript(text ? text : "", 0);
}

// A project may define the model procedure under any of its four names: call the one it
// defined, the interface language's first, so that a project written in one language
// builds its model under every other.
namespace {

const wchar_t* const kModelNames[4] = {L"مجسم", L"model", L"maquette", L"maqueta"};
const char* const kModelCalls[4] = {"(مجسم)", "(model)", "(maquette)", "(maqueta)"};

const char* ModelCall(int32_t name) { return kModelCalls[name]; }

// The model procedure the current state defined that builds something, under the
// interface language's name first: its index in kModelNames, or -1. A text every copy
// applies has the names in their order, whatever each copy's language.
int32_t BuildingModelProcedure()
{
    if (!g_scriptGlobalEnv) ScriptInitKeywords();
    const int32_t first = ScriptEveryCopyText() ? 0 : g_language - 1;
    for (int32_t k = 0; k < 4; ++k) {
        int32_t i = (first + k) % 4;
        ScriptCell* value = GlobalValue(kModelNames[i]);
        if (value->type == SCRIPT_COMPOUND && !BuildsNothing(value)) return i;
    }
    return -1;
}

// The name of a kind of source, in the interface language.
std::wstring SourceName(int32_t kind)
{
    const int32_t message = kind == SCRIPT_SOURCE_PEER   ? SCRIPT_SOURCE_PEER_NAME
                            : kind == SCRIPT_SOURCE_FILE ? SCRIPT_SOURCE_FILE_NAME
                                                         : SCRIPT_SOURCE_LINK_NAME;
    const wchar_t* text = g_scriptPorts.messageSource ? g_scriptPorts.messageSource(message) : nullptr;
    return text ? text : L"";
}

}  // namespace

void ScriptRunModelProcedure()
{
    if (g_language < 1 || g_language > 4) return;
    // The user's model procedure, whoever asks for it.
    ScriptState* previous = ScriptStateSelect(ScriptStateHome());
    int32_t chosen = BuildingModelProcedure();
    // The empty procedures of the prelude build nothing, and calling one would only
    // evaluate its empty body, a note in the console on every refresh of the views.
    if (chosen < 0 && GlobalValue(kModelNames[g_language - 1])->type != SCRIPT_COMPOUND) chosen = g_language - 1;
    if (chosen >= 0) {
        const UserRunWhileConnected refused(true);
        ScriptEvaluateScript(kModelCalls[chosen], 0);
    }
    // Then the model procedure of each source that defined one (an imported file's, the
    // links': a peer's runs with its texts alone), in the source's state,
    // restricted and within the limits of a text from outside; one whose run spent them is
    // switched off. A source may end while another's procedure (or its own) runs: the list
    // is walked as it stood, and a source is looked at only while it is alive.
    ScriptState* user = ScriptStateHome();
    const std::vector<ScriptState*> sources = s_sources;
    auto alive = [](ScriptState* source) { return ScriptSourceAlive(source); };
    for (ScriptState* source : sources) {
        if (!alive(source) || source->modelSwitchedOff || ScriptStateEveryCopy(source)) continue;
        ScriptStateSelect(source);
        const int32_t own = BuildingModelProcedure();
        ScriptStateSelect(user);
        if (own < 0) continue;
        const bool shared = s_outsideDepth == 0;
        source->modelShare = ScriptAccount{};
        source->modelShare.workLimit = g_scriptOutsideLimits.modelWork;
        source->modelShare.byteLimit = Left(g_scriptOutsideLimits.bytes, KeptBytes(source));
        source->modelShare.everyCopy = ScriptStateEveryCopy(source);
        // Each copy refreshes when it will: a run draws the same numbers every time, and
        // leaves the source's texts theirs.
        const RandomStream texts = source->random;
        source->random = SourceRandom(source->source);
        {
            // A link's or a file's procedure is this copy's own, even when a peer's text set
            // the refresh off: the shared records' gate refuses its changes while connected.
            const SharedOwnRun ownRun;
            EvaluateFrom(source, kModelCalls[own], 0, &source->modelShare);
        }
        if (alive(source)) source->random = texts;
        if (!shared || !alive(source) || !source->modelShare.spent) continue;
        source->modelSwitchedOff = true;
        ReportInterpreterMessage(SCRIPT_MODEL_SWITCHED_OFF_NOTE, SourceName(source->source).c_str());
    }
    ScriptStateSelect(previous);
}

void ScriptRunFitnessProcedure() { ScriptEvaluateScript("(ملاءمة)", 0); }

int32_t ScriptFitnessProcedureDefined()
{
    if (!g_scriptGlobalEnv) ScriptInitKeywords();
    ScriptCell* value = GlobalValue(L"ملاءمة");
    return value->type == SCRIPT_COMPOUND && !BuildsNothing(value) ? 1 : 0;
}

void ScriptInstallServices()
{
    if (!g_scriptGlobalEnv) ScriptInitKeywords();
    g_services.EvaluateScript = ScriptEvaluateScript;
    g_services.EvaluateRemoteScript = ScriptEvaluateRestricted;
    g_services.RunModelProcedure = ScriptRunModelProcedure;
    g_services.RunProjectScript = ScriptRunProjectScript;
    g_services.RunFitnessProcedure = ScriptRunFitnessProcedure;
    g_elementFreed = ElementFreed;
    g_maquetteSolidMade = MaquetteSolidMade;
    g_maquetteSolidGone = MaquetteSolidGone;
    g_maquetteGivenUp = ElementGivenUp;
    g_slabCapsKept = SlabCapsKept;
    DocumentFollowScriptHooks();
}
