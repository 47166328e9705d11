// What a peer's text costs the window's maquette in a shared session: the solids of what it
// changed are made, and nothing else of the model is looked at, however large the model.
#include "collab_client_fixture.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <wx/dir.h>

#include "base/memory.h"
#include "base/work.h"
#include "mainwindow/display_commands.h"
#include "model/maquette.h"
#include "model/maquette_build.h"
#include "model/slab_caps_cache.h"
#include "tests/support/given_up.h"
#include "tests/support/outside_runaway.h"
#include "tests/support/progress_seen.h"
#include "views/floor_canvas.h"
#include "views/plan_paint.h"

namespace {

// The user's walls: `count` in rows of 200, 0.8 m long, 2 m apart.
std::string UsersWalls(int count)
{
    std::string walls;
    for (int i = 0; i < count; ++i) {
        const std::string x = std::to_string(i % 200), y = std::to_string(2 * (i / 200));
        walls += WallText(x, y, x + ".8", y);
    }
    return walls;
}

struct Texts {
    const char* what;
    std::string text;
};

// A peer's text costs the maquette what it changes: the count for each text is the same in a
// model of one wall as in a model of 2,000, whether the peer's wall stands alone or joins the
// user's first wall at its end.
class CollabRebuildTest : public CollabClientTest {
protected:
    // The maquette's count of keys made and solids looked at over one peer's text.
    static uint64_t VisitsOf(CollabRelay& relay, CollabLink* link, const std::string& text)
    {
        const uint64_t before = MaquetteVisits();
        EXPECT_TRUE(PeerText(relay, link, text));
        return MaquetteVisits() - before;
    }
    // The maquette is what a full build makes of the model; then the session ends, unsaved.
    static void ExpectAFullBuildsSolidsThenDisconnect(qoDesk* d);
    // The session connected, with the user's two walls built; the source clock still and a
    // peer's text given a tenth of its account in a window.
    void ConnectWithUsersWalls(OwnSession& session)
    {
        StillSourceClock();
        ScriptDocumentSourcesEnd();
        g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
        ConnectAsAlice(session);
        ReturnedText(UsersWalls(2));
        UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
    }
};

TEST_F(CollabRebuildTest, APeersTextLooksAtWhatItChangesWhateverTheSizeOfTheModel)
{
    const Texts texts[] = {
        {"a wall apart", WallText("0", "1000", "1", "1000")},
        {"a wall joined to the user's first", WallText("0.8", "0", "0.8", "-1")},
        {"another wall apart", WallText("5", "1000", "6", "1000")},
    };
    std::vector<uint64_t> visits[2];
    const int sizes[2] = {1, 2000};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(sizes[k]);
        OwnSession session;
        ConnectAsAlice(session);
        FloorRecord* floor = g_document->currentFloor;
        ReturnedText(UsersWalls(sizes[k]));
        UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
        ASSERT_EQ(floor->walls->count, uint32_t(sizes[k]));
        for (const Texts& t : texts) {
            SCOPED_TRACE(t.what);
            const uint32_t walls = floor->walls->count;
            visits[k].push_back(VisitsOf(session.relay, session.link, t.text));
            EXPECT_EQ(floor->walls->count, walls + 1);
        }
        ScriptedPrompts prompts;
        prompts.answers = {ANSWER_NO};
        Choose(session.d, CMD_DISCONNECT);
    }
    for (size_t t = 0; t < std::size(texts); ++t) {
        SCOPED_TRACE(texts[t].what);
        EXPECT_GT(visits[0][t], 0u);
        EXPECT_EQ(visits[1][t], visits[0][t]);
    }
}

// ---- What a peer's text left unmade when its account stopped it.

// "(بلاطة 0 0 1 1 0 outline holes...)": a peer's slab.
std::string SlabText(const std::string& contours) { return "(\xD8\xA8\xD9\x84\xD8\xA7\xD8\xB7\xD8\xA9 0 0 0 1 0 " + contours + ")"; }

// A star of `points` corners, alternately 10 m and 5 m from its centre.
std::string Star(int points)
{
    std::string star = "(_";
    for (int k = 0; k < points; ++k) {
        const double angle = 2 * M_PI * k / points, radius = k % 2 ? 5.0 : 10.0;
        star += " " + std::to_string(radius * std::cos(angle)) + " " + std::to_string(radius * std::sin(angle));
    }
    return star + ")";
}

// A square of 2n + 2 m with n by n triangular holes.
std::string Holes(int n)
{
    const std::string side = std::to_string(2 * n + 2);
    std::string contours = "(_ 0 0 " + side + " 0 " + side + " " + side + " 0 " + side + ")";
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const std::string x = std::to_string(1 + 2 * i), y = std::to_string(1 + 2 * j);
            contours += " (_ " + x + " " + y + " " + x + ".5 " + y + " " + x + " " + y + ".5)";
        }
    return contours;
}

// Counts the solids the maquette makes for one element, as it tells of them, while it lives.
struct SolidsMadeFor {
    static inline int32_t owner = 0;
    static inline uint64_t made = 0;
    static inline void (*told)(const SolidRecord*) = nullptr;
    static void Tell(const SolidRecord* solid)
    {
        if (solid->ownerId == owner) ++made;
        if (told) told(solid);
    }
    explicit SolidsMadeFor(int32_t id)
    {
        owner = id;
        made = 0;
        told = g_maquetteSolidMade;
        g_maquetteSolidMade = Tell;
    }
    ~SolidsMadeFor() { g_maquetteSolidMade = told; }
    SolidsMadeFor(const SolidsMadeFor&) = delete;
    SolidsMadeFor& operator=(const SolidsMadeFor&) = delete;
};

// The maquette's solids whatever their order: each one's owner, origin, counts and box.
std::multiset<std::string> MaquetteSolids()
{
    std::multiset<std::string> solids;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
        if (!(s->originFlags & MAQUETTE_ORIGINS)) continue;
        char line[256];
        std::snprintf(line, sizeof line, "%d %d %u %u %.6f %.6f %.6f %.6f %.6f %.6f", s->ownerId, s->originFlags,
                      s->vertices->count, s->faces->count, s->box.min.x, s->box.min.y, s->box.min.z, s->box.max.x,
                      s->box.max.y, s->box.max.z);
        solids.insert(line);
    }
    return solids;
}

void CollabRebuildTest::ExpectAFullBuildsSolidsThenDisconnect(qoDesk* d)
{
    const std::multiset<std::string> patched = MaquetteSolids();
    MaquetteRemove();
    MaquetteBuild();
    MaquetteClipAtElevation();
    EXPECT_EQ(patched, MaquetteSolids());
    ScriptedPrompts prompts;
    prompts.answers = {ANSWER_NO};
    Choose(d, CMD_DISCONNECT);
}

// "(فتحة 0 0 0 wall ...)": `count` elliptic openings side by side in the wall of that id.
std::string OpeningsText(int32_t wall, int count)
{
    std::string text;
    for (int k = 0; k < count; ++k)
        text += "(\xD9\x81\xD8\xAA\xD8\xAD\xD8\xA9 0 0 0 " + std::to_string(wall) + " " + std::to_string(0.02 * k) + " " +
                std::to_string(0.02 * k + 0.015) + " 1 1 1)";
    return text;
}

// "1395 ... How many: n" as the prompt line draws it beside what it says.
wxString GivenUpSaid(size_t count)
{
    return MessageText(MSG_GIVEN_UP) + " " + IsolatedText(std::to_string(count));
}

// A peer's slab and a wall, or openings in the user's own wall, then a loop that spends the
// text's account: the element's solid, which the maquette makes once the text ends, is
// stopped at the first question its work asks. The user's next action (the undo the server
// sends back, which takes the wall out, or a refresh of the views) makes nothing of it; once
// the peer's share renews, it is made within it, and the maquette is what a full build makes.
// What does not fit even a whole share is given up to the user: the prompt line says how
// many elements are without 3D, the peer's later shares try it no more, and the user's own
// next build makes it, the user's wall whole again.
TEST_F(CollabRebuildTest, WhatAPeersAccountStoppedIsMadeWithinItsShareNeverInTheUsersAction)
{
    struct Case {
        const char* what;
        std::string contours;  // the peer's slab's; none: openings in the user's first wall
        bool undo;             // the user's action: an undo, else a refresh
        uint64_t share;        // the peer's work in a window once the text has run
    };
    const Case cases[] = {
        {"a star of 2,000 corners, then an undo", Star(2000), true, SCRIPT_OUTSIDE_WORK_LIMIT},
        {"100 holes, then a refresh", Holes(10), false, SCRIPT_OUTSIDE_WORK_LIMIT},
        {"100 holes that no share holds", Holes(10), false, 3 * kWorkMeterBatch},
        {"openings in the user's wall that no share holds", "", false, 3 * kWorkMeterBatch},
    };
    WorkClockInPlace clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OwnSession session;
        ConnectWithUsersWalls(session);
        FloorRecord* floor = g_document->currentFloor;
        const uint32_t slabs = floor->slabs->count, walls = floor->walls->count;
        const bool slab = !c.contours.empty();
        const int32_t usersWall = static_cast<const WallRecord*>(floor->walls->head->item)->id;
        ASSERT_GT(SolidsOwnedBy(usersWall), 0u);
        const std::string made = slab ? SlabText(c.contours) + WallText("0", "10", "1", "10") : OpeningsText(usersWall, 40);
        ConsoleCapture console;
        ASSERT_TRUE(PeerText(session.relay, session.link, made + "(state (spin) (spin)) (spin)", true));
        std::wstring said;
        for (const std::wstring& line : ConsoleCapture::Lines()) said += line + L"\n";
        ASSERT_EQ(floor->slabs->count, slabs + slab) << wxString(said).utf8_string();
        ASSERT_EQ(floor->walls->count, walls + slab);
        const int32_t element = slab ? static_cast<const SlabRecord*>(floor->slabs->tail->item)->id : usersWall;
        ASSERT_EQ(SolidsOwnedBy(element), 0u) << "the text's account did not stop the element's solid";
        ASSERT_EQ(RefreshRequestsWaiting(), 1u);

        SolidsMadeFor madeFor(element);
        if (c.undo) {
            const size_t echoed = session.relay.Echoed().size();
            RunToolOnce(TOOL_UNDO);
            ASSERT_TRUE(RunEventsUntil([&] { return session.relay.Echoed().size() > echoed && floor->walls->count == walls; }, kBound));
        } else {
            UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
        }
        EXPECT_EQ(madeFor.made, 0u) << "the user's action made what waits for the peer's share";

        g_scriptOutsideLimits.work = c.share;
        NextSourceWindow();
        ASSERT_TRUE(RunEventsUntil([] { return RefreshRequestsWaiting() == 0 && !RefreshRequestsPosted(); }, kBound));
        const bool fits = c.share == SCRIPT_OUTSIDE_WORK_LIMIT;
        if (fits) {
            EXPECT_EQ(SolidsOwnedBy(element), 1u);
            EXPECT_EQ(madeFor.made, 1u);
        } else {
            EXPECT_EQ(SolidsOwnedBy(element), 0u);
            const size_t givenUp = MaquetteGivenUpCount();
            EXPECT_GE(givenUp, 1u);
            EXPECT_TRUE(PromptDrawn(session.d).EndsWith(GivenUpSaid(givenUp))) << PromptDrawn(session.d);
            // The peer's next share tries it no more.
            madeFor.made = 0;
            NextSourceWindow();
            EXPECT_TRUE(Responsive(session.d));
            EXPECT_EQ(RefreshRequestsWaiting(), 0u) << "the element is tried again";
            EXPECT_EQ(madeFor.made, 0u);
            // The user's refresh leaves it to the user's choice; Run makes it.
            UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
            EXPECT_EQ(madeFor.made, 0u) << "the user's refresh made what was given up";
            Choose(session.d, CMD_RUN);
            EXPECT_GT(SolidsOwnedBy(element), 0u) << "given up for good";
            EXPECT_EQ(MaquetteGivenUpCount(), 0u);
        }
        ExpectAFullBuildsSolidsThenDisconnect(session.d);
    }
}

// ---- A peer's texts that switch the views' refresh off.

// "(تجديد 0)": the views' refresh switched off.
const std::string kRefreshOff = "(\xD8\xAA\xD8\xAC\xD8\xAF\xD9\x8A\xD8\xAF 0)";

// "(حذف id)": the element of that id deleted.
std::string DeleteText(int32_t id) { return "(\xD8\xAD\xD8\xB0\xD9\x81 " + std::to_string(id) + ")"; }

// The user's Ctrl+Z, pressed on the plan and sent through the server, applied once `applied`.
void PressUndo(CollabRelay& relay, qoDesk* d, const std::function<bool()>& applied)
{
    const size_t echoed = relay.Echoed().size();
    EXPECT_EQ(PressKey(d->GetFloorCanvas(), wxACCEL_CTRL, 'Z'), KEY_RAN_COMMAND);
    ASSERT_TRUE(RunEventsUntil([&] { return relay.Echoed().size() > echoed && applied(); }, kBound));
}

// A peer's slab whose text's account stopped its solid, then a wall, each text switching the
// views' refresh off first: the slab is made within the peer's share, or given up and said
// when no share holds it, as with the refresh on; the wall is made with its text. The user's
// next Ctrl+Z (of the peer's wall) makes nothing of the peer's slab.
TEST_F(CollabRebuildTest, APeersTextsThatSwitchTheRefreshOffAreBuiltOnThePeersShare)
{
    const struct {
        const char* what;
        uint64_t share;  // the peer's work in a window once the slab's text has run
    } cases[] = {
        {"a share that holds the slab", SCRIPT_OUTSIDE_WORK_LIMIT},
        {"no share holds the slab", 3 * kWorkMeterBatch},
    };
    WorkClockInPlace clock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OwnSession session;
        ConnectWithUsersWalls(session);
        FloorRecord* floor = g_document->currentFloor;
        ASSERT_TRUE(PeerText(session.relay, session.link, kRefreshOff + SlabText(Holes(10)) + "(state (spin) (spin)) (spin)", true));
        const auto* slab = static_cast<const SlabRecord*>(floor->slabs->tail->item);
        ASSERT_EQ(SolidsOwnedBy(slab->id), 0u) << "the text's account did not stop the slab's solid";
        g_scriptOutsideLimits.work = c.share;
        NextSourceWindow();
        ASSERT_TRUE(RunEventsUntil([] { return RefreshRequestsWaiting() == 0 && !RefreshRequestsPosted(); }, kBound));
        if (c.share == SCRIPT_OUTSIDE_WORK_LIMIT) {
            EXPECT_EQ(SolidsOwnedBy(slab->id), 1u) << "the peer's slab was not made on its share";
        } else {
            EXPECT_EQ(SolidsOwnedBy(slab->id), 0u);
            EXPECT_EQ(MaquetteGivenUpCount(), 1u) << "the peer's slab was neither made nor given up";
            EXPECT_TRUE(PromptDrawn(session.d).EndsWith(GivenUpSaid(1))) << PromptDrawn(session.d);
        }

        g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
        NextSourceWindow();
        const uint32_t walls = floor->walls->count;
        ASSERT_TRUE(PeerText(session.relay, session.link, kRefreshOff + WallText("0", "10", "1", "10")));
        ASSERT_EQ(floor->walls->count, walls + 1);
        EXPECT_EQ(SolidsOwnedBy(static_cast<const WallRecord*>(floor->walls->tail->item)->id), 1u)
            << "the peer's wall is not drawn";

        SolidsMadeFor madeFor(slab->id);
        PressUndo(session.relay, session.d, [&] { return floor->walls->count == walls; });
        EXPECT_EQ(madeFor.made, 0u) << "the user's Ctrl+Z made the peer's slab";
        EXPECT_TRUE(Responsive(session.d));
        ExpectAFullBuildsSolidsThenDisconnect(session.d);
    }
}

// The window after a peer's texts with the views' refresh off: its wall drawn in every view,
// its slab that no share held said on the prompt line, in English and Arabic. They are
// looked at, not compared.
class ScreenshotCollabRefreshOff : public CollabRebuildTest {};

TEST_F(ScreenshotCollabRefreshOff, APeersWallDrawnAndItsSlabGivenUpInEnglishAndArabic)
{
    WorkClockInPlace clock;
    for (int language : {2, 1}) {
        SCOPED_TRACE(language);
        g_language = language;
        StillSourceClock();
        ScriptDocumentSourcesEnd();
        g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
        OwnSession session;
        session.d->SetSize(0, 0, 1280, 1000);
        session.d->Raise();
        ConnectAsAlice(session);
        FloorRecord* floor = g_document->currentFloor;
        ASSERT_TRUE(PeerText(session.relay, session.link, kRefreshOff + SlabText(Holes(10)) + "(state (spin) (spin)) (spin)", true));
        g_scriptOutsideLimits.work = 3 * kWorkMeterBatch;
        NextSourceWindow();
        ASSERT_TRUE(RunEventsUntil([] { return RefreshRequestsWaiting() == 0 && !RefreshRequestsPosted(); }, kBound));
        g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
        NextSourceWindow();
        ASSERT_TRUE(PeerText(session.relay, session.link, kRefreshOff + WallText("-6", "-4", "6", "-4")));
        EXPECT_EQ(SolidsOwnedBy(static_cast<const WallRecord*>(floor->walls->tail->item)->id), 1u);
        EXPECT_TRUE(RunEventsUntilSettled());
        EXPECT_TRUE(PromptDrawn(session.d).EndsWith(GivenUpSaid(MaquetteGivenUpCount()))) << PromptDrawn(session.d);
        EXPECT_FALSE(SaveScreenshot(session.d, language == 1 ? "collab_refresh_off_arabic" : "collab_refresh_off_english").empty());
        ScriptedPrompts prompts;
        prompts.answers = {ANSWER_NO};
        Choose(session.d, CMD_DISCONNECT);
    }
}

// Each file of an STL export, by the box of its vertices.
std::vector<std::pair<Vec4, Vec4>> ExportedBoxes(const wxString& folder)
{
    std::vector<std::pair<Vec4, Vec4>> boxes;
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, "*.stl");
    for (const wxString& file : files) {
        std::ifstream in(file.utf8_string());
        std::string line;
        Vec4 low{1e300, 1e300, 1e300, 1}, high{-1e300, -1e300, -1e300, 1};
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string word;
            double x, y, z;
            if (!(words >> word) || word != "vertex" || !(words >> x >> y >> z)) continue;
            low = Vec4{std::min(low.x, x), std::min(low.y, y), std::min(low.z, z), 1};
            high = Vec4{std::max(high.x, x), std::max(high.y, y), std::max(high.z, z), 1};
        }
        boxes.emplace_back(low, high);
    }
    return boxes;
}

// Whether the plan as it shows the document now is what it draws from the document anew.
bool PlanShowsTheDocument(qoDesk* d)
{
    auto* plan = dynamic_cast<qoFloorCanvas*>(d->GetFloorCanvas());
    std::unique_ptr<wxImage> shown(plan ? plan->Snapshot() : nullptr);
    PlanGeometryInvalidate();
    std::unique_ptr<wxImage> anew(plan ? plan->Snapshot() : nullptr);
    if (!shown || !anew || shown->GetSize() != anew->GetSize()) {
        ADD_FAILURE() << "the plan shows nothing";
        return false;
    }
    return std::memcmp(shown->GetData(), anew->GetData(), size_t(3) * shown->GetWidth() * shown->GetHeight()) == 0;
}

// A peer's wall, then its deletion with the views' refresh switched off, then a slab likewise:
// once each text is applied, the plan shows what the document holds, the solids that the 3D
// view, the elevation and the exports draw are what a full build makes, and an STL export
// writes the slab and not the deleted wall.
TEST_F(CollabRebuildTest, APeersDeletionWithTheRefreshOffLeavesNoViewOrExportWithTheWall)
{
    WorkClockInPlace clock;
    StillSourceClock();
    ScriptDocumentSourcesEnd();
    OwnSession session;
    qoDesk* d = session.d;
    ConnectAsAlice(session);
    FloorRecord* floor = g_document->currentFloor;
    ReturnedText(UsersWalls(2));
    UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
    ASSERT_TRUE(RunEventsUntilSettled());
    ASSERT_TRUE(PeerText(session.relay, session.link, WallText("0", "3", "4", "3")));
    const int32_t wall = static_cast<const WallRecord*>(floor->walls->tail->item)->id;
    ASSERT_EQ(SolidsOwnedBy(wall), 1u);
    ASSERT_TRUE(RunEventsUntilSettled());
    ASSERT_TRUE(PlanShowsTheDocument(d));

    // The plan, the 3D view and the elevation each paint again once the deletion is applied.
    wxWindow* const views[] = {d->GetFloorCanvas(), d->GetModelCanvas(), d->GetElevationCanvas()};
    int paints[3] = {};
    for (int k = 0; k < 3; ++k)
        views[k]->Bind(wxEVT_PAINT, [&paints, k](wxPaintEvent& event) {
            ++paints[k];
            event.Skip();
        });
    ASSERT_TRUE(PeerText(session.relay, session.link, kRefreshOff + DeleteText(wall)));
    ASSERT_EQ(floor->walls->count, 2u);
    std::fill(std::begin(paints), std::end(paints), 0);
    EXPECT_TRUE(RunEventsUntil([&] { return paints[0] && paints[1] && paints[2]; }, kBound))
        << "painted again: the plan " << paints[0] << ", the 3D view " << paints[1] << ", the elevation " << paints[2];
    EXPECT_EQ(SolidsOwnedBy(wall), 0u) << "the 3D view and the elevation draw the deleted wall";
    EXPECT_TRUE(PlanShowsTheDocument(d)) << "the plan draws the deleted wall";

    ASSERT_TRUE(PeerText(session.relay, session.link, kRefreshOff + SlabText("(_ 10 0 12 0 12 2 10 2)")));
    const int32_t slab = static_cast<const SlabRecord*>(floor->slabs->tail->item)->id;
    EXPECT_EQ(SolidsOwnedBy(slab), 1u) << "the peer's slab is not drawn";
    EXPECT_EQ(MaquetteGivenUpCount(), 0u);

    {
        ScriptedPrompts prompts;
        prompts.files.push_back(folder_.File("house.stl"));
        Choose(d, CMD_EXPORT);
    }
    const auto boxes = ExportedBoxes(folder_.Path());
    EXPECT_EQ(boxes.size(), g_document->solids->count);
    int slabs = 0;
    for (const auto& [low, high] : boxes) {
        EXPECT_FALSE(high.y > 2.5 && low.y < 3.5) << "the export wrote the deleted wall";
        slabs += low.x > 9.5 && high.x < 12.5;
    }
    EXPECT_EQ(slabs, 1) << "the export left out the peer's slab";
    ExpectAFullBuildsSolidsThenDisconnect(d);
}

// ---- What no share of the peer's could make, given up to the user.

// Escape as the user presses it once the build of what was given up shows in the gauge:
// not before, when the server's texts and the user's own change are still being applied.
struct EscapeOnceInTheGauge {
    int32_t (*const saved)(int32_t) = g_services.IsKeyDown;
    EscapeOnceInTheGauge()
    {
        g_services.IsKeyDown = [](int32_t which) {
            const auto& told = ProgressSeen::told;
            return which == 1 && std::any_of(told.begin(), told.end(), [](int32_t p) { return p > 0; }) ? 1 : 0;
        };
    }
    ~EscapeOnceInTheGauge() { g_services.IsKeyDown = saved; }
    EscapeOnceInTheGauge(const EscapeOnceInTheGauge&) = delete;
    EscapeOnceInTheGauge& operator=(const EscapeOnceInTheGauge&) = delete;
};

class CollabGivenUpTest : public CollabRebuildTest {
protected:
    WorkClockInPlace clock_;
    // Connected, with the user's two walls: the peer's slab of 100 holes and a wall, then a
    // loop that spends the text's account; then the user's refused command (Animation without
    // cameras), and the peer's next share, too small for the slab: it is given up. `slabText`: the
    // text of another slab in its place.
    SlabRecord* GiveUpAPeersSlab(OwnSession& session, const std::string& slabText = SlabText(Holes(10)))
    {
        ConnectWithUsersWalls(session);
        FloorRecord* floor = g_document->currentFloor;
        const std::string text = slabText + WallText("0", "10", "1", "10") + "(state (spin) (spin)) (spin)";
        EXPECT_TRUE(PeerText(session.relay, session.link, text, true));
        auto* slab = static_cast<SlabRecord*>(floor->slabs->tail->item);
        EXPECT_EQ(SolidsOwnedBy(slab->id), 0u) << "the text's account did not stop the slab's solid";
        Choose(session.d, CMD_ANIMATION);
        EXPECT_EQ(PromptLine(session.d), MessageText(1351) + " ");
        g_scriptOutsideLimits.work = 3 * kWorkMeterBatch;
        NextSourceWindow();
        EXPECT_TRUE(RunEventsUntil([] { return RefreshRequestsWaiting() == 0 && !RefreshRequestsPosted(); }, kBound));
        EXPECT_GE(MaquetteGivenUpCount(), 1u);
        return slab;
    }
};

// A peer's slab that no share can make waits for the user's choice. The user's other actions
// pass it over: Ctrl+Z of another thing (the peer's wall), a display switch and back, a
// refresh and repaint. The user's change to it (its deletion, with the user's own wall,
// undone by Ctrl+Z) makes it after the user's own wall, its progress in the gauge, and Escape
// stops that alone; then it waits again, and Run makes it. The prompt line says how many
// wait beside the user's own refusal, again after the stopped build, and no more once they
// are made.
TEST_F(CollabGivenUpTest, ItWaitsForTheUsersChangeToItOrRun)
{
    OwnSession session;
    qoDesk* d = session.d;
    SlabRecord* slab = GiveUpAPeersSlab(session);
    ASSERT_FALSE(HasFailure());
    FloorRecord* floor = g_document->currentFloor;
    auto* usersWall = static_cast<WallRecord*>(floor->walls->head->item);
    EXPECT_EQ(PromptLine(d), MessageText(1351) + " ") << "the notice replaced the user's refusal";
    EXPECT_EQ(PromptDrawn(d), MessageText(1351) + wxString(L" \u2014 ") + GivenUpSaid(MaquetteGivenUpCount()));

    SolidsMadeFor madeFor(slab->id);
    const auto pressed = [&](int key, const std::function<bool()>& applied) {
        const size_t echoed = session.relay.Echoed().size();
        EXPECT_EQ(PressKey(d->GetFloorCanvas(), wxACCEL_CTRL, key), KEY_RAN_COMMAND);
        ASSERT_TRUE(RunEventsUntil([&] { return session.relay.Echoed().size() > echoed && applied(); }, kBound));
    };
    const uint32_t walls = floor->walls->count, slabs = floor->slabs->count;
    const struct {
        const char* what;
        std::function<void()> act;
    } passes[] = {
        {"Ctrl+Z of the peer's wall", [&] { pressed('Z', [&] { return floor->walls->count == walls - 1; }); }},
        {"a display switch and back",
         [&] {
             Choose(d, CMD_SEQUENCE);
             Choose(d, CMD_SEQUENCE);
         }},
        {"a refresh and repaint",
         [&] {
             UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
             d->Refresh();
             EXPECT_TRUE(RunEventsUntilSettled());
         }},
    };
    for (const auto& p : passes) {
        SCOPED_TRACE(p.what);
        p.act();
        EXPECT_EQ(madeFor.made, 0u) << "made by an action that did not choose it";
        EXPECT_EQ(SolidsOwnedBy(slab->id), 0u);
        EXPECT_TRUE(Keeps(d, MSG_GIVEN_UP));
    }
    const size_t givenUp = MaquetteGivenUpCount();
    ASSERT_GE(givenUp, 1u);

    // The user deletes the slab with the user's own wall, then undoes that: both come back.
    SelectAlone(slab);
    usersWall->selected = 1;
    const size_t echoed = session.relay.Echoed().size();
    RunToolOnce(TOOL_DELETION);
    ASSERT_TRUE(RunEventsUntil([&] {
        return session.relay.Echoed().size() > echoed && floor->slabs->count == slabs - 1 && floor->walls->count == walls - 2;
    }, kBound));
    {
        ProgressSeen progress;
        EscapeOnceInTheGauge escape;
        pressed('Z', [&] { return floor->slabs->count == slabs && floor->walls->count == walls - 1; });
        EXPECT_GT(SolidsOwnedBy(usersWall->id), 0u) << "Escape stopped the user's own change";
        EXPECT_EQ(SolidsOwnedBy(slab->id), 0u) << "Escape did not stop the build of what was given up";
        ASSERT_FALSE(ProgressSeen::told.empty()) << "no progress shown";
        EXPECT_GT(*std::max_element(ProgressSeen::told.begin(), ProgressSeen::told.end()), 0);
        EXPECT_EQ(ProgressSeen::told.back(), 0);
    }
    EXPECT_EQ(MaquetteGivenUpCount(), givenUp);
    EXPECT_TRUE(RunEventsUntilSettled());
    EXPECT_TRUE(PromptDrawn(d).EndsWith(GivenUpSaid(givenUp))) << PromptDrawn(d);
    // Stopped, it waits for the user's next choice again, not the next action.
    madeFor.made = 0;
    UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
    EXPECT_EQ(madeFor.made, 0u);

    Choose(d, CMD_RUN);
    EXPECT_GT(SolidsOwnedBy(slab->id), 0u) << "Run did not make it";
    EXPECT_EQ(MaquetteGivenUpCount(), 0u);
    ASSERT_TRUE(RunEventsUntil([&] { return !Keeps(d, MSG_GIVEN_UP); }, kBound));
    EXPECT_FALSE(PromptDrawn(d).Contains(MessageText(MSG_GIVEN_UP))) << PromptDrawn(d);
    ExpectAFullBuildsSolidsThenDisconnect(d);
}

// "(تجديد 0) (مقبض slab 1 1 -20) (حذف_مقبض slab 1)": a vertex put into the slab's outline and
// taken out again, with the views' refresh switched off.
std::string TouchText(int32_t slab)
{
    const std::string id = std::to_string(slab);
    return kRefreshOff + "(\xD9\x85\xD9\x82\xD8\xA8\xD8\xB6 " + id + " 1 1 -20)" +
           "(\xD8\xAD\xD8\xB0\xD9\x81_\xD9\x85\xD9\x82\xD8\xA8\xD8\xB6 " + id + " 1)";
}

// A peer that touches the slab given up to the user after each of the user's actions builds
// it on its own share: made there when the share holds it, else given up again and said. The
// peer's next text, a wall far from everything, is made on the share that follows. The
// user's Ctrl+Z of that wall makes nothing of the slab, however often the peer comes back;
// the user's own choice (Run) still makes it.
TEST_F(CollabGivenUpTest, APeersTouchOfItIsBuiltOnThePeersShareNeverInTheUsersCtrlZ)
{
    const struct {
        const char* what;
        const char* after;  // what the peer's text does after the touch
        uint64_t share;     // the peer's work in a window after its text
    } cases[] = {
        {"a share that holds it", "", SCRIPT_OUTSIDE_WORK_LIMIT / 10},
        {"a share too small for it", "(state (spin) (spin)) (spin)", 3 * kWorkMeterBatch},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OwnSession session;
        qoDesk* d = session.d;
        SlabRecord* slab = GiveUpAPeersSlab(session);
        FloorRecord* floor = g_document->currentFloor;
        // The slab and the peer's wall that came with it.
        const size_t before = MaquetteGivenUpCount();
        ASSERT_EQ(SolidsOwnedBy(slab->id), 0u);
        ASSERT_GE(before, 1u);
        const bool holds = !*c.after;
        SolidsMadeFor madeFor(slab->id);
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
            NextSourceWindow();
            const uint32_t walls = floor->walls->count;
            ASSERT_TRUE(PeerText(session.relay, session.link, TouchText(slab->id) + c.after, true));
            g_scriptOutsideLimits.work = c.share;
            NextSourceWindow();
            ASSERT_TRUE(RunEventsUntil([] { return RefreshRequestsWaiting() == 0 && !RefreshRequestsPosted(); }, kBound));
            if (holds) {
                EXPECT_EQ(SolidsOwnedBy(slab->id), 1u) << "the peer's touch was not made on its share";
            } else {
                EXPECT_EQ(SolidsOwnedBy(slab->id), 0u);
                EXPECT_TRUE(PromptDrawn(d).EndsWith(GivenUpSaid(MaquetteGivenUpCount()))) << PromptDrawn(d);
            }
            EXPECT_EQ(MaquetteGivenUpCount(), holds ? before - 1 : before)
                << "the peer's touch left the slab neither made nor given up";
            // The peer's wall, on the share that follows: its own text's account makes it.
            g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
            NextSourceWindow();
            ASSERT_TRUE(PeerText(session.relay, session.link, kRefreshOff + WallText("50", "50", "52", "50"), true));
            ASSERT_EQ(floor->walls->count, walls + 1);
            ASSERT_TRUE(RunEventsUntil([] { return RefreshRequestsWaiting() == 0 && !RefreshRequestsPosted(); }, kBound));
            EXPECT_EQ(SolidsOwnedBy(static_cast<const WallRecord*>(floor->walls->tail->item)->id), 1u);
            EXPECT_EQ(MaquetteGivenUpCount(), holds ? before - 1 : before) << "the peer's wall was given up";
            madeFor.made = 0;
            PressUndo(session.relay, d, [&] { return floor->walls->count == walls; });
            EXPECT_EQ(madeFor.made, 0u) << "the user's Ctrl+Z made what the peer touched";
            EXPECT_TRUE(Responsive(d));
        }
        if (!holds) {
            Choose(d, CMD_RUN);
            EXPECT_GT(SolidsOwnedBy(slab->id), 0u) << "Run did not make it";
            EXPECT_EQ(MaquetteGivenUpCount(), 0u);
        }
        ExpectAFullBuildsSolidsThenDisconnect(d);
    }
}

// A peer that deletes the slab given up to the user leaves it given up, for whoever brings it
// back: the user's Ctrl+Z of that deletion is the user's own change to it, and makes it.
TEST_F(CollabGivenUpTest, APeersDeletionOfItLeavesItToWhoeverBringsItBack)
{
    OwnSession session;
    qoDesk* d = session.d;
    SlabRecord* slab = GiveUpAPeersSlab(session);
    FloorRecord* floor = g_document->currentFloor;
    const int32_t id = slab->id;
    const uint32_t slabs = floor->slabs->count;
    const size_t givenUp = MaquetteGivenUpCount();
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
    NextSourceWindow();
    ASSERT_TRUE(PeerText(session.relay, session.link, kRefreshOff + DeleteText(id), true));
    ASSERT_EQ(floor->slabs->count, slabs - 1);
    NextSourceWindow();
    ASSERT_TRUE(RunEventsUntil([] { return RefreshRequestsWaiting() == 0 && !RefreshRequestsPosted(); }, kBound));
    EXPECT_EQ(MaquetteGivenUpCount(), givenUp - 1);
    PressUndo(session.relay, d, [&] { return floor->slabs->count == slabs; });
    EXPECT_GT(SolidsOwnedBy(id), 0u) << "the slab the user brought back is left without 3D, unsaid";
    EXPECT_EQ(MaquetteGivenUpCount(), givenUp - 1);
    ExpectAFullBuildsSolidsThenDisconnect(d);
}

// A peer's wall, sent through the relay at each of the first `count` reports of progress above
// 0 while it lives: the texts reach the window while Run builds.
struct PeerWallsDuringTheBuild {
    static inline CollabRelay* relay = nullptr;
    static inline int left = 0, sent = 0;
    static inline void (*shown)(int32_t) = nullptr;
    PeerWallsDuringTheBuild(CollabRelay& r, int count)
    {
        relay = &r;
        left = count;
        sent = 0;
        shown = g_services.ShowProgress;
        g_services.ShowProgress = [](int32_t percent) {
            if (shown) shown(percent);
            if (percent <= 0 || left <= 0) return;
            --left;
            const std::string y = std::to_string(30 + 2 * sent++);
            relay->SendToAll(CollabCommandFrame(WallText("30", y, "31", y).c_str()));
        };
    }
    ~PeerWallsDuringTheBuild() { g_services.ShowProgress = shown; }
    PeerWallsDuringTheBuild(const PeerWallsDuringTheBuild&) = delete;
    PeerWallsDuringTheBuild& operator=(const PeerWallsDuringTheBuild&) = delete;
};

// Run, chosen from its menu, of a slab of crossing slits that the peer's share gave up, while
// the peer sends small walls: one already on its way when Run is chosen, the others as Run's
// build tells its progress. What Run makes is the user's: the slab's caps, more than the
// peer's memory share has left, spend none of it. The slab is built, every wall is applied
// and built after it in the server's order, and the line no longer says that anything is
// without 3D.
TEST_F(CollabGivenUpTest, RunBuildsItWhateverAPeerSendsMeanwhile)
{
    OwnSession session;
    qoDesk* d = session.d;
    SlabRecord* slab = GiveUpAPeersSlab(session, SlitSlab(80));
    ASSERT_FALSE(HasFailure());
    FloorRecord* floor = g_document->currentFloor;
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
    // A memory share that holds what the peer keeps and its walls, not the slab's caps.
    constexpr uint64_t kRoom = 512u << 10;
    g_scriptOutsideLimits.bytes = ScriptPeerDocumentBytes() + kRoom;
    NextSourceWindow();
    const uint32_t walls = floor->walls->count;
    session.relay.SendToAll(CollabCommandFrame(WallText("30", "28", "31", "28").c_str()));
    {
        PeerWallsDuringTheBuild peer(session.relay, 3);
        Choose(d, CMD_RUN);
        EXPECT_EQ(PeerWallsDuringTheBuild::sent, 3) << "Run told too little progress";
        ASSERT_TRUE(RunEventsUntil(
            [&] {
                return floor->walls->count == walls + 4 && session.link->Waiting() == 0 && !session.link->InFrame() &&
                       RefreshRequestsWaiting() == 0 && !RefreshRequestsPosted();
            },
            kBound));
    }
    EXPECT_GT(SolidsOwnedBy(slab->id), 0u) << "Run did not make it";
    EXPECT_GT(SlabCapsKeptBytes(slab), kRoom) << "the caps fit the peer's share: nothing shows who paid for them";
    EXPECT_EQ(MaquetteGivenUpCount(), 0u);
    double y = 28;
    for (const WallRecord* wall : ListItems<WallRecord>(floor->walls)) {
        EXPECT_GT(SolidsOwnedBy(wall->id), 0u) << wall->id;
        if (wall->start.x != 30) continue;
        EXPECT_EQ(wall->start.y, y) << "the peer's walls out of the server's order";
        y += 2;
    }
    EXPECT_EQ(y, 36) << "a peer's wall is missing";
    EXPECT_TRUE(RunEventsUntil([&] { return !Keeps(d, MSG_GIVEN_UP); }, kBound));
    EXPECT_FALSE(PromptDrawn(d).Contains(MessageText(MSG_GIVEN_UP))) << PromptDrawn(d);
    ExpectAFullBuildsSolidsThenDisconnect(d);
}

// A peer's slab of 400 crossing slits whose build its share gives up once the caps are cut
// and part of the solid made, in the application's heap, which keeps what it frees: what
// that build took is freed and no longer charged. The peer's share of memory is back to what
// it was but for the slab's own change, and the resident set to about what it was, far below
// the build's peak. Twenty small walls of the peer's, in a share of memory that holds them but
// not the slab's caps, are all applied and the session goes on; then Run builds the slab.
TEST_F(CollabGivenUpTest, WhatItsBuildTookIsFreedAndNoLongerCharged)
{
    MemoryKeepFreed();
    OwnSession session;
    qoDesk* d = session.d;
    ConnectWithUsersWalls(session);
    FloorRecord* floor = g_document->currentFloor;
    const uint64_t kept = ScriptPeerDocumentBytes();
    // What the earlier tests of this process freed would serve the build unseen.
    MemoryGiveBack();
    const size_t resident = ResidentBytes();
    ASSERT_TRUE(PeerText(session.relay, session.link, SlitSlab(200) + "(state (spin) (spin)) (spin)", true));
    auto* slab = static_cast<SlabRecord*>(floor->slabs->tail->item);
    ASSERT_EQ(SolidsOwnedBy(slab->id), 0u) << "the text's account did not stop the slab's build";
    uint64_t caps = 0;
    const uint64_t build = SlabBuildUnits(slab, &caps);
    ASSERT_LT(caps, build);
    g_scriptOutsideLimits.work = caps + (build - caps) / 2;
    NextSourceWindow();
    ResidentPeakReset();
    ASSERT_TRUE(RunEventsUntil([] { return RefreshRequestsWaiting() == 0 && !RefreshRequestsPosted(); }, kBound));
    const size_t peak = ResidentPeakBytes();
    ASSERT_EQ(MaquetteGivenUpCount(), 1u);
    ASSERT_EQ(SolidsOwnedBy(slab->id), 0u);

    std::printf("[ figures  ] given up: resident %.1f MB before, %.1f MB at the build's peak, %.1f MB after; the peer's "
                "share %.1f KB before, %.1f KB after\n",
                resident / 1048576.0, peak / 1048576.0, ResidentBytes() / 1048576.0, kept / 1024.0,
                ScriptPeerDocumentBytes() / 1024.0);
    EXPECT_EQ(SlabCapsKeptBytes(slab), 0u) << "the given-up slab's caps are kept";
    uint64_t points = 0;
    for (const PathRecord* path : ListItems<PathRecord>(slab->contours->contours)) points += path->points->count;
    const uint64_t own = SCRIPT_BYTES_PER_CHANGE + 2 * ScriptPathPointBytes() * points;
    EXPECT_LE(ScriptPeerDocumentBytes(), kept + own) << "the given-up build is still charged to the peer";
    ASSERT_GT(peak, resident + (64u << 20)) << "the build took too little to tell what it keeps";
    EXPECT_LT(ResidentBytes(), resident + (peak - resident) / 4) << "the given-up build's memory is kept";

    constexpr uint64_t kRoom = 1u << 20;
    g_scriptOutsideLimits.bytes = kept + own + kRoom;
    g_scriptOutsideLimits.work = SCRIPT_OUTSIDE_WORK_LIMIT / 10;
    NextSourceWindow();
    const uint32_t walls = floor->walls->count;
    for (int k = 0; k < 20; ++k) {
        const std::string y = std::to_string(30 + k);
        ASSERT_TRUE(PeerText(session.relay, session.link, WallText("30", y, "31", y)));
        ASSERT_TRUE(Connected()) << "the session ended at the peer's wall " << k << ": " << PromptLine(d);
        ASSERT_EQ(floor->walls->count, walls + k + 1);
    }
    Choose(d, CMD_RUN);
    EXPECT_GT(SolidsOwnedBy(slab->id), 0u) << "Run did not make it";
    EXPECT_EQ(MaquetteGivenUpCount(), 0u);
    ExpectAFullBuildsSolidsThenDisconnect(d);
}

// The prompt line with the user's refusal and, beside it, the elements a peer's text gave
// up, in English and Arabic. They are looked at, not compared.
class ScreenshotCollabGivenUp : public CollabGivenUpTest {};

TEST_F(ScreenshotCollabGivenUp, TheGivenUpStandBesideTheUsersRefusalInEnglishAndArabic)
{
    for (int language : {2, 1}) {
        SCOPED_TRACE(language);
        g_language = language;
        OwnSession session;
        session.d->SetSize(0, 0, 1280, 1000);
        session.d->Raise();
        GiveUpAPeersSlab(session);
        ASSERT_FALSE(HasFailure());
        EXPECT_TRUE(RunEventsUntilSettled());
        EXPECT_EQ(PromptDrawn(session.d), MessageText(1351) + wxString(L" \u2014 ") + GivenUpSaid(MaquetteGivenUpCount()));
        EXPECT_FALSE(SaveScreenshot(session.d, language == 1 ? "collab_given_up_arabic" : "collab_given_up_english").empty());
        ScriptedPrompts prompts;
        prompts.answers = {ANSWER_NO};
        Choose(session.d, CMD_DISCONNECT);
    }
}

}  // namespace

