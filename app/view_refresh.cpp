#include "app/view_refresh.h"

#include <algorithm>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <wx/app.h>
#include <wx/glcanvas.h>
#include <wx/timer.h>

#include "app/application.h"
#include "app/port_answers.h"
#include "base/list.h"
#include "base/services.h"
#include "base/work.h"
#include "base/view_bits.h"
#include "geometry/solid.h"
#include "geometry/vector.h"
#include "mainwindow/desk.h"
#include "mainwindow/prompt_box.h"
#include "mainwindow/user_build.h"
#include "model/document.h"
#include "model/maquette.h"
#include "model/settings.h"
#include "script/script_account.h"
#include "script/script_runner.h"
#include "widgets/ports.h"
#include "widgets/texts.h"

namespace {

// The solids of origin 8 that the last maquette build made, with their owners. The build
// tags its procedures' solids with an origin of their own; a builder that leaves them at
// 8 shares the flag with the model procedure's solids, and only this record tells the two
// apart: a maquette rebuild replaces these, a model-procedure re-run the others.
std::unordered_map<SolidRecord*, int32_t> s_maquetteProcedureSolids;

bool FromMaquetteProcedure(SolidRecord* s)
{
    auto it = s_maquetteProcedureSolids.find(s);
    // A freed solid's address may come back for another solid: the owner must match too.
    return it != s_maquetteProcedureSolids.end() && s->originFlags == SOLID_ORIGIN_PROCEDURE &&
           s->ownerId == it->second;
}
// Set while the model procedure or the maquette runs: a script that asks for a refresh
// from inside them gets its windows repainted but starts no second round of model work.
bool s_inModelWork = false;

std::unordered_set<SolidRecord*> SolidsNow(List* solids)
{
    std::unordered_set<SolidRecord*> present;
    for (SolidRecord* solid : ListItems<SolidRecord>(solids)) present.insert(solid);
    return present;
}

// Takes out of the list each solid that `test` picks and hands it to `taken`.
template <typename Test, typename Taken>
void TakeOut(List* solids, Test test, Taken taken)
{
    ListNode* node = solids->head;
    while (node) {
        ListNode* next = node->next;
        SolidRecord* solid = static_cast<SolidRecord*>(node->item);
        if (test(solid)) {
            ListRemoveNode(solids, node);
            taken(solid);
        }
        node = next;
    }
}

template <typename Test>
void RemoveSolids(List* solids, Test test)
{
    TakeOut(solids, test, [](SolidRecord* solid) {
        s_maquetteProcedureSolids.erase(solid);
        SolidDestroy(&solid);
    });
}

// What a run of the user's procedures that a source set off takes out of the list: kept
// aside until the run ends, destroyed when it ends whole, put back in place of what it made
// when Escape cuts it, so that a stop never leaves the user's model half built.
struct Aside {
    std::vector<SolidRecord*> solids;
    // The list as it stood before the take: a stop puts each solid back after the
    // nearest one before it that is still there, so that the drawing order, the sorting of
    // the translucent and the file's order are those of before the run.
    std::vector<SolidRecord*> order;
    std::vector<std::pair<SolidRecord*, int32_t>> procedureOwners;  // s_maquetteProcedureSolids'
    std::vector<void*> csgTrees;
    ListFreeFn csgFree = nullptr;
};

// The run ended whole, or took the document away: what was kept aside goes.
void DropAside(Aside& aside)
{
    for (SolidRecord* solid : aside.solids) SolidDestroy(&solid);
    if (aside.csgFree)
        for (void* tree : aside.csgTrees) aside.csgFree(&tree);
}

// Takes out of the list the solids that `test` picks: destroyed at once, or kept in `aside`.
template <typename Test>
void TakeSolids(List* solids, Aside* aside, Test test)
{
    if (!aside) {
        RemoveSolids(solids, test);
        return;
    }
    if (aside->order.empty())
        for (SolidRecord* solid : ListItems<SolidRecord>(solids)) aside->order.push_back(solid);
    TakeOut(solids, test, [aside](SolidRecord* solid) {
        auto owner = s_maquetteProcedureSolids.find(solid);
        if (owner != s_maquetteProcedureSolids.end()) {
            aside->procedureOwners.emplace_back(owner->first, owner->second);
            s_maquetteProcedureSolids.erase(owner);
        }
        aside->solids.push_back(solid);
    });
}

// Puts the solids of `aside` back into the list, each after the nearest solid that stood
// before it and is still there (at the head when none is), the others keeping their order.
void PutBack(List* solids, const Aside& aside)
{
    std::vector<ListNode*> now;
    std::unordered_set<SolidRecord*> present;
    for (ListNode* node = solids->head; node; node = node->next) {
        now.push_back(node);
        present.insert(static_cast<SolidRecord*>(node->item));
    }
    std::unordered_set<SolidRecord*> left(aside.solids.begin(), aside.solids.end());
    // What goes back after each solid that stayed (null: before them all).
    std::unordered_map<SolidRecord*, std::vector<ListNode*>> after;
    SolidRecord* stayed = nullptr;
    for (SolidRecord* solid : aside.order) {
        if (left.erase(solid)) {
            if (ListNode* node = ListAppend(solids, solid)) after[stayed].push_back(node);
        } else if (present.count(solid)) {
            stayed = solid;
        }
    }
    // Relinked in that order by moving each node to the tail in turn.
    const auto moveAfter = [&](SolidRecord* anchor) {
        auto group = after.find(anchor);
        if (group != after.end())
            for (ListNode* node : group->second) ListMoveToTail(solids, node);
    };
    moveAfter(nullptr);
    for (ListNode* node : now) {
        ListMoveToTail(solids, node);
        moveAfter(static_cast<SolidRecord*>(node->item));
    }
    for (SolidRecord* solid : aside.solids)
        if (left.count(solid)) ListAppend(solids, solid);
}

// Ends a run that kept `aside`: the old solids go when the run ended whole; on a stop, what
// `made` picks goes instead and the old solids come back.
template <typename Made>
void EndAside(List* solids, Aside& aside, bool stopped, Made made)
{
    List* csg = g_document ? g_document->csgTrees : nullptr;
    if (!stopped || !g_document || g_document->solids != solids) {
        DropAside(aside);
        return;
    }
    RemoveSolids(solids, made);
    PutBack(solids, aside);
    for (const auto& owner : aside.procedureOwners) s_maquetteProcedureSolids[owner.first] = owner.second;
    if (csg && !aside.csgTrees.empty()) {
        ListClear(csg);
        for (void* tree : aside.csgTrees) ListAppend(csg, tree);
    }
}

// What a run of the user's model procedure replaces. While connected, the solids a peer's texts
// made stay: every copy has them, and a copy's own refresh taking them away would part it
// from the others.
bool ModelProcedureSolid(SolidRecord* s)
{
    const bool shared = s->everyCopy && g_document && g_document->connected == 1;
    return s->originFlags == SOLID_ORIGIN_PROCEDURE && !FromMaquetteProcedure(s) && !shared;
}

void RerunModelProcedure(List* solids, Aside* aside = nullptr)
{
    TakeSolids(solids, aside, ModelProcedureSolid);
    // The renderer's quadrics come from the script alone: rebuilt with its solids rather
    // than piling up one more set on every refresh.
    if (g_document && g_document->csgTrees) {
        List* csg = g_document->csgTrees;
        if (aside) {
            for (void* tree : ListItems<void>(csg)) aside->csgTrees.push_back(tree);
            aside->csgFree = csg->free;
            csg->free = nullptr;
            ListClear(csg);
            csg->free = aside->csgFree;
        } else {
            ListClear(csg);
        }
    }
    std::unordered_set<SolidRecord*> before = SolidsNow(solids);
    RunModelProcedure();
    if (!g_document || g_document->solids != solids) return;

    Matrix4 rotation, translation, placement;
    Mat4Rotation(&rotation, 0.0, 0.0, g_siteHeading);
    const Vec4 origin = g_document->currentUser ? g_document->currentUser->origin : Vec4{0, 0, 0, 1};
    Mat4Translation(&translation, origin.x, origin.y, origin.z);
    Mat4Multiply(&placement, &rotation, &translation);
    for (SolidRecord* solid : ListItems<SolidRecord>(solids)) {
        if (solid->originFlags == SOLID_ORIGIN_PROCEDURE && !before.count(solid)) SolidTransform(solid, &placement);
    }
}

// The solids a procedure of the maquette made.
constexpr int32_t PROCEDURE_MADE = SOLID_ORIGIN_ELEMENT_PROCEDURE | SOLID_ORIGIN_PART_SCRIPT;

void RebuildMaquette(List* solids, Aside* aside = nullptr)
{
    // The document's own builder keeps the solids of the elements an edit left alone;
    // it takes out, and destroys, what it does not keep itself. Kept aside, the procedures'
    // solids are out of its reach.
    const bool keeping = g_ports.maquetteBuilder == MaquetteBuild;
    TakeSolids(solids, aside, [keeping, aside](SolidRecord* s) {
        const int32_t taken = keeping && !aside ? 0 : keeping ? PROCEDURE_MADE : MAQUETTE_ORIGINS;
        return (s->originFlags & taken) != 0 || FromMaquetteProcedure(s);
    });
    s_maquetteProcedureSolids.clear();
    if (keeping) {
        // The document's builder tags its procedures' solids with their own origin: it
        // leaves none at 8 for the record below. What a source sets off leaves what was
        // given up to the user's own action.
        if (aside) MaquetteRebuildLeavingGivenUp();
        else MaquetteRebuild();
        return;
    }
    // Another builder took the document's solids out of the list behind its back.
    MaquetteNoteUnknown();
    std::unordered_set<SolidRecord*> before = SolidsNow(solids);
    if (g_ports.maquetteBuilder) g_ports.maquetteBuilder();
    if (!g_document || g_document->solids != solids) return;
    for (SolidRecord* solid : ListItems<SolidRecord>(solids)) {
        if (solid->originFlags == SOLID_ORIGIN_PROCEDURE && !before.count(solid)) {
            s_maquetteProcedureSolids[solid] = solid->ownerId;
        }
    }
}

// The requests that change the solids before the repaint.
constexpr int32_t MODEL_WORK = REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE;

// What a text from outside asks of the views besides its own elements' solids (the user's
// model procedure, the user's procedures that the maquette runs, the repaint) is done after
// the text, as the user's: with the user's rights, whole, in an evaluation of its own that
// Escape stops and no account cuts. Each source's requests are merged, and run only while
// its share of time is not spent; their processor time counts against that share, so that
// however often a source asks, what it sets off costs the window about one share, and the
// last request still runs after its last text.
struct SourceRequest {
    ScriptState* source;
    int32_t mask;
    int32_t what;
};
std::vector<SourceRequest> s_requests;
bool s_requestsPosted = false;
// Set while a source's request runs.
bool s_inSourceRequest = false;
// Set when Escape stopped the user's procedures: a source's request does not start them
// again until the user's own next refresh.
bool s_userStopped = false;

void RunRefresh(int32_t viewMask, int32_t what);
void RunRequests();

// Looks again at the requests that wait for their source's share to renew. Its tick is an
// event of its own, so that it waits for a build of the user's like every timer's.
wxTimer* s_requestTimer = nullptr;

void PostRequests()
{
    if (s_requestsPosted || !wxTheApp) return;
    s_requestsPosted = true;
    wxTheApp->CallAfter([] {
        s_requestsPosted = false;
        RunRequests();
    });
}

void MergeRequest(ScriptState* source, int32_t viewMask, int32_t what)
{
    for (SourceRequest& request : s_requests)
        if (request.source == source) {
            request.mask |= viewMask;
            request.what |= what;
            return;
        }
    s_requests.push_back(SourceRequest{source, viewMask, what});
}

void RequestAfterText(ScriptState* source, int32_t viewMask, int32_t what)
{
    MergeRequest(source, viewMask, what);
    PostRequests();
}

// The section at the elevation; what it, or the openings' cuts of the build before it, left
// whole is said while it stays so.
void CutAtElevation(const void* owner)
{
    MaquetteClipAtElevationFor(owner);
    if (qoDesk* desk = CurrentDesk()) desk->KeepSectionNotices();
}

struct DeferredRun {
    ScriptState* source;
    bool stale;
};

void BuildDeferred(void* data)
{
    auto* run = static_cast<DeferredRun*>(data);
    if (!g_document || !g_document->solids) return;
    run->stale = MaquetteBuildDeferred(run->source) != 0;
    CutAtElevation(run->source);
}

// How many elements a file's or a link's follow-ups had to make when they began, by source:
// their progress is shown as they go.
std::unordered_map<const ScriptState*, size_t> s_deferredBegan;

// Tells the user of the elements given up and still without solids, and what builds them:
// beside whatever the line says, the count as it stands, until none is left.
void TellGivenUp()
{
    if (qoDesk* desk = CurrentDesk()) desk->KeepGivenUpNotice();
}

// What the source's texts left unmade when their accounts stopped them is made first, within
// the source's share, so that nobody else's action ever makes it: false when it must wait
// for the share to renew. What a peer's whole share cannot make is given up to the user, and
// said. A file or a link the user chose goes on in as many shares as it takes while each
// makes some of it; only what makes no headway in a whole share is given up.
bool DeferredBuilt(SourceRequest& request)
{
    const size_t waiting = MaquetteDeferredCount(request.source);
    if (!waiting) return true;
    const bool alive = ScriptSourceAlive(request.source);
    const bool chosen = alive && request.source->source != SCRIPT_SOURCE_PEER;
    if (chosen) {
        size_t& began = s_deferredBegan[request.source];
        began = std::max(began, waiting);
    }
    DeferredRun run{request.source, false};
    int32_t outcome = ScriptSourceFollowUp(request.source, BuildDeferred, &run);
    const size_t left = MaquetteDeferredCount(request.source);
    const bool memory = alive && ScriptSourceShareState(request.source) == SCRIPT_SHARE_MEMORY_SPENT;
    if (chosen && outcome == SCRIPT_FOLLOW_UP_NEVER && left < waiting && !memory) outcome = SCRIPT_FOLLOW_UP_AGAIN;
    // The user's Escape stops the file's or the link's work: what is left is given up, not
    // begun again at the next pass.
    if (outcome == SCRIPT_FOLLOW_UP_STOPPED) outcome = SCRIPT_FOLLOW_UP_NEVER;
    if (chosen && left) {
        const size_t began = s_deferredBegan[request.source];
        ShowProgress(static_cast<int32_t>(100 * (began - std::min(began, left)) / began));
    }
    if (outcome == SCRIPT_FOLLOW_UP_AGAIN) return false;
    if (outcome == SCRIPT_FOLLOW_UP_NEVER) {
        MaquetteAbandonDeferred(request.source);
        TellGivenUp();
    }
    if (s_deferredBegan.erase(request.source)) ShowProgress(0);
    request.what |= REFRESH_PLAIN | (run.stale ? REFRESH_MAQUETTE : 0);
    return true;
}

void RunRequests()
{
    // The shortest wait of a source whose share is spent, on the source clock.
    uint64_t wait = 0;
    std::vector<SourceRequest> again;
    for (size_t k = 0; k < s_requests.size();) {
        SourceRequest request = s_requests[k];
        const bool alive = ScriptSourceAlive(request.source);
        const uint64_t left = alive ? ScriptSourceWait(request.source) : 0;
        if (left) {
            wait = wait ? std::min(wait, left) : left;
            ++k;
            continue;
        }
        s_requests.erase(s_requests.begin() + static_cast<ptrdiff_t>(k));
        if (!DeferredBuilt(request)) {
            again.push_back(request);
            continue;
        }
        if (s_userStopped) request.what &= ~(REFRESH_MODEL_PROCEDURE | REFRESH_MAQUETTE);
        // The user's work runs whole: the account only counts what it takes.
        ScriptAccount measure;
        ScriptAccount* outer = g_scriptAccount;
        g_scriptAccount = &measure;
        const uint64_t began = g_scriptClock();
        s_inSourceRequest = true;
        RunRefresh(request.mask, request.what);
        s_inSourceRequest = false;
        const uint64_t took = g_scriptClock() - began;
        g_scriptAccount = outer;
        if (alive) ScriptSourceCharge(request.source, measure.work, took);
    }
    // Looked at again once the share renews; at once (the timer's shortest) after an Escape.
    for (const SourceRequest& request : again) {
        MergeRequest(request.source, request.mask, request.what);
        const uint64_t left = std::max<uint64_t>(1, ScriptSourceWait(request.source));
        wait = wait ? std::min(wait, left) : left;
    }
    if (!wait || !wxTheApp) return;
    if (!s_requestTimer) {
        s_requestTimer = new wxTimer;
        s_requestTimer->Bind(wxEVT_TIMER, [](wxTimerEvent&) { RunRequests(); });
    }
    // The source clock may be a test's: looked at again at least once a second.
    const int ms = static_cast<int>(std::clamp<uint64_t>(wait / 1000000, 20, 1000));
    if (!s_requestTimer->IsRunning()) s_requestTimer->StartOnce(ms);
}

// The document's own builder makes the solids of what a text from outside changed, within
// the text's account, and leaves the user's procedures' solids as they are; true when those
// must be made again, which is the user's to do after the text.
bool OutsideMaquette(List* solids)
{
    if (g_ports.maquetteBuilder != MaquetteBuild) {
        RebuildMaquette(solids);
        return false;
    }
    // Every change a text makes goes through the journal's steps: only what they touched is
    // made again, whatever the size of the model.
    return MaquetteRebuildNoted(ScriptOutsideSource()) != 0;
}

void ForgetFreedProcedureSolids(List* solids)
{
    // Forget solids that something else has freed since (a new document, an undo).
    if (s_maquetteProcedureSolids.empty()) return;
    std::unordered_set<SolidRecord*> present = SolidsNow(solids);
    for (auto it = s_maquetteProcedureSolids.begin(); it != s_maquetteProcedureSolids.end();) {
        it = present.count(it->first) ? std::next(it) : s_maquetteProcedureSolids.erase(it);
    }
}

void ModelWork(int32_t what)
{
    if (!g_document || !g_document->solids) return;
    List* solids = g_document->solids;
    ForgetFreedProcedureSolids(solids);
    const uint64_t escapes = g_scriptEscapeStops;
    s_inModelWork = true;
    // A run the user did not start replaces the user's solids only when it ends whole.
    const bool aside = s_inSourceRequest;
    if (what & REFRESH_MODEL_PROCEDURE) {
        Aside old;
        const uint64_t before = g_scriptEscapeStops;
        RerunModelProcedure(solids, aside ? &old : nullptr);
        if (aside) EndAside(solids, old, g_scriptEscapeStops != before, ModelProcedureSolid);
    }
    if ((what & REFRESH_MAQUETTE) && g_document && g_document->solids == solids) {
        Aside old;
        const uint64_t before = g_scriptEscapeStops, stops = g_workStops;
        const bool keeping = g_ports.maquetteBuilder == MaquetteBuild;
        // Run and a document read anew make what texts from outside gave up; the user's other
        // actions leave it to the user's choice.
        if (!aside && (what & REFRESH_GIVEN_UP)) MaquetteChooseGivenUp();
        RebuildMaquette(solids, aside ? &old : nullptr);
        // Still said once the user's build is over, stopped or not.
        if (!aside) TellGivenUp();
        if (aside) {
            const bool stopped = g_scriptEscapeStops != before && g_document && g_document->solids == solids;
            const int32_t made = keeping ? PROCEDURE_MADE : MAQUETTE_ORIGINS;
            EndAside(solids, old, stopped,
                     [made](SolidRecord* s) { return (s->originFlags & made) != 0 || FromMaquetteProcedure(s); });
            if (stopped) {
                // The stop may have cut the elements' own solids short too: those the
                // builder makes again without running a procedure.
                if (keeping && g_workStops != stops) MaquetteRebuildOutside();
                MaquetteSortTranslucent();
            }
        }
    }
    s_inModelWork = false;
    if (g_scriptEscapeStops != escapes) s_userStopped = true;
    if (what & MODEL_WORK) CutAtElevation(nullptr);
}

// The model work a text from outside asks for: the solids of what it changed now, the rest
// after it (RequestAfterText); the model work to ask for then.
int32_t OutsideModelWork(int32_t what)
{
    int32_t later = what & REFRESH_MODEL_PROCEDURE;
    if (!(what & REFRESH_MAQUETTE) || !g_document || !g_document->solids) return later;
    List* solids = g_document->solids;
    ForgetFreedProcedureSolids(solids);
    s_inModelWork = true;
    if (OutsideMaquette(solids)) later |= REFRESH_MAQUETTE;
    s_inModelWork = false;
    CutAtElevation(ScriptOutsideSource());
    return later;
}

// While a script runs, the model work its primitives ask for waits for the end of the
// outermost evaluation and is done there once, for the union of the requests: a script
// that builds two thousand walls rebuilds the maquette once, not two thousand times.
int32_t s_deferring = 0;
int32_t s_deferredMask = 0;
int32_t s_deferredWork = 0;

}  // namespace

void RefreshOutermostEvaluation(int32_t begins)
{
    if (begins) {
        ++s_deferring;
        return;
    }
    if (s_deferring > 0) --s_deferring;
    if (s_deferring > 0 || !s_deferredWork) return;
    const int32_t mask = s_deferredMask, what = s_deferredWork;
    s_deferredMask = s_deferredWork = 0;
    // The build of what the user's own text made is the user's: Escape stops it.
    UserBuildStops stops(RefreshIsUsersBuild(what));
    // Asked for while refreshing was on: done even when the script switched it off since.
    RunRefresh(mask, what);
}

// What waits is done at once, and the script goes on deferring what it asks next.
void RefreshDeferredWorkNow()
{
    if (!s_deferring || !s_deferredWork || s_inModelWork) return;
    const int32_t mask = s_deferredMask, what = s_deferredWork;
    s_deferredMask = s_deferredWork = 0;
    RunRefresh(mask, what);
}

namespace {

int32_t ActiveViewKind() { return g_document ? g_document->activeViewKind : 0; }

// The window that the entry acts on for viewMask, or null when the entry is skipped.
wxWindow* EntryWindow(const RefreshableWindow& entry, qoDesk* desk, int32_t viewMask)
{
    if (!(viewMask & entry.bit)) return nullptr;
    wxWindow* window = entry.window(desk);
    if (!window || (entry.onlyWhenShown && !window->IsShown())) return nullptr;
    return window;
}

}  // namespace

bool RefreshIsUsersBuild(int32_t what)
{
    return (what & (REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE)) && !ScriptOutsideTextRunning();
}

void RefreshViews(int32_t viewMask, int32_t what)
{
    // Every step done or undone asks for a refresh, whoever made it (a peer's text, a
    // link, the user): the inspector must not go on showing an element the step took out.
    if (qoDesk* desk = CurrentDesk())
        if (qoParameterPage* inspector = desk->GetParameterPage()) inspector->RefreshWhenStale();
    // The interpreter's refresh primitive still writes a switch of its own. It is the user's
    // to keep the views still while the user's texts run: a text from outside that switched
    // it off would leave what it changed unmade for the user's next action to build, and the
    // views and exports showing what the document no longer holds.
    if (g_viewRefreshEnabled == 0 && !ScriptOutsideTextRunning()) return;
    if (s_deferring && (what & MODEL_WORK) && !s_inModelWork) {
        s_deferredMask |= viewMask;
        s_deferredWork |= what;
        return;
    }
    RunRefresh(viewMask, what);
}

namespace {

void RunRefresh(int32_t viewMask, int32_t what)
{
    if (!s_inModelWork && ScriptOutsideTextRunning()) {
        const int32_t later = (what & MODEL_WORK) ? OutsideModelWork(what) : 0;
        RequestAfterText(ScriptOutsideSource(), viewMask, (what & ~(MODEL_WORK | REFRESH_GIVEN_UP)) | later | REFRESH_PLAIN);
        return;
    }
    // The user's own refresh starts again what the user stopped.
    if ((what & MODEL_WORK) && !s_inSourceRequest) s_userStopped = false;
    const int32_t savedKind = g_document ? g_document->activeViewKind : 0;
    if ((what & MODEL_WORK) && !s_inModelWork) ModelWork(what);

    if (qoDesk* desk = CurrentDesk()) {
        WindowPortAnswered(WINDOW_PORT_UPDATE_VIEWS);
        for (const RefreshableWindow& entry : desk->RefreshableWindows()) {
            if (wxWindow* window = EntryWindow(entry, desk, viewMask)) entry.refresh(window, what);
        }
    }
    if (g_document) g_document->activeViewKind = savedKind;
}

}  // namespace

size_t RefreshRequestsWaiting() { return s_requests.size(); }

bool RefreshRequestsPosted() { return s_requestsPosted; }

std::vector<wxWindow*> RefreshedWindows(int32_t viewMask)
{
    std::vector<wxWindow*> windows;
    qoDesk* desk = CurrentDesk();
    if (!desk) return windows;
    for (const RefreshableWindow& entry : desk->RefreshableWindows()) {
        if (wxWindow* window = EntryWindow(entry, desk, viewMask)) windows.push_back(window);
    }
    return windows;
}

void RefreshActiveView()
{
    AnswerPort(WINDOW_PORT_REFRESH_ACTIVE_VIEW, [] {
        qoDesk* desk = CurrentDesk();
        wxWindow* window = desk ? desk->ActiveViewWindow(ActiveViewKind(), false) : nullptr;
        if (window) window->Refresh(true);
    });
}

void GetActiveViewSize(int32_t* width, int32_t* height)
{
    qoDesk* desk = CurrentDesk();
    if (!desk) return;
    wxWindow* window = desk->ActiveViewWindow(ActiveViewKind(), true);
    if (!window) return;
    wxSize size = window->GetClientSize();
    if (width) *width = size.x;
    if (height) *height = size.y;
}
