// Two copies of a shared document: the window (alice) and a second client (bob) of the same
// relay, each with a document, project variables and site date of its own. While connected,
// what the user of one copy does to the document without the session is refused and said,
// and changes nothing on either copy; the peer's texts read the project's variables and date
// alike on both. Connecting replaces what the window held, also without a journal step.
// Pictures of the refusal on the prompt line, in English and Arabic.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include <GL/glu.h>

#include "collab_client_fixture.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "geometry/solar.h"
#include "inspector/qoParameterPage.h"
#include "inspector/settings_forms.h"
#include "mainwindow/printing.h"
#include "model/selection.h"
#include "model/settings.h"
#include "model/shared_session.h"
#include "script_windows/qoVariationPage.h"
#include "tests/app/app_test_support.h"
#include "tests/inspector/grid_typing.h"
#include "views/plan_view_state.h"

namespace {

// What the copies share of the document: every floor's walls and slabs, the project's
// variables, the site's date, and the shape of the journal.
std::string Fingerprint()
{
    std::ostringstream print;
    for (FloorRecord* f : ListItems<FloorRecord>(g_document->floors)) {
        print << "floor " << f->level << ":";
        for (WallRecord* w : ListItems<WallRecord>(f->walls))
            print << " wall " << w->start.x << "," << w->start.y << " " << w->end.x << "," << w->end.y << " " << w->height;
        for (SlabRecord* slab : ListItems<SlabRecord>(f->slabs)) {
            print << " slab";
            for (PathRecord* path : ListItems<PathRecord>(slab->contours ? slab->contours->contours : nullptr))
                for (PointNode* p : ListItems<PointNode>(path->points)) print << " " << p->position.x << "," << p->position.y;
        }
    }
    print << " variables";
    for (int32_t k = 0; k < g_variableCount && g_variables; k++) print << " " << g_variables[k];
    print << " date " << g_siteSun.year << "-" << g_siteSun.month << "-" << g_siteSun.day << " journal";
    for (Transaction* t : ListItems<Transaction>(g_document->journal)) print << " " << t->type << ":" << t->applied;
    return print.str();
}

// The second copy: a link of its own and a document held apart with its project variables
// and site record, exchanged into place while it applies what the server sends.
struct SecondCopy {
    CollabLink link;
    DocumentState* away = DocumentSpareCreate();
    double* variables = static_cast<double*>(std::malloc(sizeof(double) * 12));
    int32_t variableCount = 12;
    SpaData sun = g_siteSun;
    ScriptState* script = ScriptSourceBegin(SCRIPT_SOURCE_PEER);
    size_t applied = 0;

    SecondCopy()
    {
        for (int k = 0; k < 12; k++) variables[k] = 1.0;
        away->connected = 1;
    }
    ~SecondCopy()
    {
        link.SetListener({});
        link.Close();
        ScriptSourceEnd(script);
        DocumentSpareDestroy(&away);
        std::free(variables);
    }
    void Exchange()
    {
        DocumentSwap(g_document, away);
        // The journal's search starts afresh in the records now in place.
        static List* const standIn = ListCreate(ListComparePointer, nullptr);
        List* journal = g_document->journal;
        g_document->journal = standIn;
        JournalFindLastApplied();
        g_document->journal = journal;
        std::swap(g_variables, variables);
        std::swap(g_variableCount, variableCount);
        std::swap(g_siteSun, sun);
    }
    template <typename F>
    auto Act(F f)
    {
        Exchange();
        auto result = f();
        Exchange();
        return result;
    }
};

// Where the plan shows a model point of the ground, in the plan's own pixels.
wxPoint InPlan(double x, double y)
{
    double wx = 0, wy = 0, wz = 0;
    gluProject(x, y, 0.0, g_planModelview, g_planProjection, g_planViewport, &wx, &wy, &wz);
    return wxPoint(static_cast<int>(std::floor(wx)), g_planViewport[3] - 1 - static_cast<int>(std::floor(wy)));
}

class SharedChangesTest : public CollabClientTest {
protected:
    // Connects the window as alice and the second copy as bob.
    void ConnectBoth(qoDesk* d, CollabRelay& relay, SecondCopy& bob)
    {
        d->SetSize(0, 0, 1280, 1000);
        d->Raise();
        SetUserName("alice");
        Connect(d, relay);
        bob.sun = g_siteSun;
        bob.link.SetListener({[] {},
                              [&bob](const std::string& text) {
                                  bob.Act([&] {
                                      const SessionTextApplied session;
                                      ScriptEvaluateFrom(bob.script, text.c_str(), 0);
                                      return 0;
                                  });
                                  ++bob.applied;
                              },
                              [](CollabLinkEnd why) { ADD_FAILURE() << "bob's link ended " << why; }});
        ASSERT_TRUE(bob.link.Open(relay.HostSetting()));
        ASSERT_TRUE(RunEventsUntil([&] { return bob.link.IsOpen() && relay.Clients().size() == 2; }, kBound));
        bob.link.Send(CollabAnnouncementFrame("bob"));
    }
    // A peer's text, applied by both copies.
    static bool PeerTextOnBoth(CollabRelay& relay, qoDesk* d, SecondCopy& bob, const std::string& text)
    {
        const size_t applied = bob.applied;
        const bool window = PeerText(relay, d->GetCollabLink(), text);
        return window && RunEventsUntil([&] { return bob.applied == applied + 1; }, kBound);
    }
    static uint32_t Slabs() { return g_document->currentFloor->slabs->count; }
    static const WallRecord* LastWall() { return ListItemAs<WallRecord>(g_document->currentFloor->walls, g_document->currentFloor->walls->count - 1); }
};

class ScreenshotSharedChanges : public SharedChangesTest {};

// "(بلاطة 0 0 0 0 0.2 (_ ...))": two slabs that overlap.
const char kSlabA[] = "(\xD8\xA8\xD9\x84\xD8\xA7\xD8\xB7\xD8\xA9 0 0 0 0 0.2 (_ 1 1 4 1 4 4 1 4))";
const char kSlabB[] = "(\xD8\xA8\xD9\x84\xD8\xA7\xD8\xB7\xD8\xA9 0 0 0 0 0.2 (_ 3 3 7 3 7 7 3 7))";
// "(بدول 1 5)", then walls at y = (بدول 1) and at y = the site's year less 1990.
const char kVariable[] = "(\xD8\xA8\xD8\xAF\xD9\x88\xD9\x84 1 5)";
const char kWallAtVariable[] =
    "(\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 1 0 3 0 (\xD8\xA8\xD8\xAF\xD9\x88\xD9\x84 1) 4 (\xD8\xA8\xD8\xAF\xD9\x88\xD9\x84 1))";
const char kWallAtYear[] = "(state y (- (\xD9\x82\xD8\xA8\xD9\x84 (\xD8\xA2\xD9\x86)) 1990)) "
                           "(\xD8\xAC\xD8\xAF\xD8\xA7\xD8\xB1 0 0 1 0 3 0 y 4 y)";

TEST_F(ScreenshotSharedChanges, ChangesOfOneCopyAloneAreRefusedAndThePeersVariablesAndDateReadAlike)
{
    for (int language : {2, 1}) {
        SCOPED_TRACE(language);
        g_language = language;
        CollabRelay relay;
        TestDesk desk;
        qoDesk* d = desk.desk;
        SecondCopy bob;
        ConnectBoth(d, relay, bob);
        ASSERT_TRUE(PeerTextOnBoth(relay, d, bob, kSlabA));
        ASSERT_TRUE(PeerTextOnBoth(relay, d, bob, kSlabB));
        ASSERT_EQ(Slabs(), 2u);
        ASSERT_TRUE(RunEventsUntilSettled());
        const std::string shared = Fingerprint();
        ASSERT_EQ(bob.Act(Fingerprint), shared);
        const size_t echoed = relay.Echoed().size();

        // The boolean tool on the two slabs: the press asks to disconnect first.
        SelectAlone(ListItemAs<ElementHeader>(g_document->currentFloor->slabs, 0));
        Choose(d, TOOL_BOOLEAN);
        ASSERT_TRUE(RunEventsUntilSettled());
        const wxPoint onB = InPlan(6, 6);
        PressPlan(d, onB.x, onB.y);
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_EQ(PromptLine(d), MessageText(SHARED_CHANGE_REFUSED) + " ");
        EXPECT_EQ(Slabs(), 2u);
        EXPECT_EQ(Fingerprint(), shared);
        EXPECT_EQ(bob.Act(Fingerprint), shared);
        EXPECT_FALSE(SaveScreenshot(d, language == 1 ? "shared_boolean_refused_arabic" : "shared_boolean_refused_english")
                         .empty());

        // The optimal tool, and the site's date and the number of variables in the inspector.
        d->WriteStatusField(1, "");
        Choose(d, TOOL_OPTIMAL);
        EXPECT_EQ(PromptLine(d), MessageText(SHARED_CHANGE_REFUSED) + " ");
        const SpaData sun = g_siteSun;
        const struct {
            int32_t editMode, row;
        } settings[] = {{TOOL_COMPASS, 4}, {TOOL_COMPASS, 5}, {TOOL_COMPASS, 6}, {TOOL_OPTION, 1}};
        for (const auto& s : settings) {
            d->WriteStatusField(1, "");
            InspectorForm form;
            form.editMode = s.editMode;
            ASSERT_TRUE(SettingsFormFill(s.editMode, form));
            EXPECT_EQ(SettingsFormEdit(form, s.row, L"3"), 0);
            EXPECT_EQ(PromptLine(d), MessageText(SHARED_CHANGE_REFUSED) + " ") << s.editMode << " " << s.row;
        }
        EXPECT_EQ(g_siteSun.year, sun.year);
        EXPECT_EQ(g_siteSun.day, sun.day);
        EXPECT_EQ(g_variableCount, 12);
        // The site's hour and the climate's outside temperature typed into the inspector: no
        // text every copy applies reads them, so this copy takes them and the other keeps its own.
        const int32_t bobsHour = bob.Act([] { return g_siteSun.hour; });
        const double outside = g_outsideTemp;
        qoParameterPage* inspector = d->GetParameterPage();
        for (const auto& [tool, row] : {std::make_pair(TOOL_COMPASS, 7), std::make_pair(TOOL_CLIMATE, 1)}) {
            Choose(d, tool);
            ASSERT_TRUE(RunEventsUntilSettled());
            const wxString shown = inspector->GetGrid()->GetCellValue(row, 1);
            ASSERT_FALSE(shown.empty());
            d->WriteStatusField(1, "");
            TypeIntoRow(inspector, row, shown == "9" ? "8" : "9");
            EXPECT_NE(PromptLine(d), MessageText(SHARED_CHANGE_REFUSED) + " ") << tool;
            EXPECT_NE(inspector->GetGrid()->GetCellValue(row, 1), shown) << tool;
        }
        EXPECT_NE(g_siteSun.hour, sun.hour);
        EXPECT_EQ(bob.Act([] { return g_siteSun.hour; }), bobsHour);
        EXPECT_NE(g_outsideTemp, outside);
        EXPECT_FALSE(SaveScreenshot(d, language == 1 ? "shared_climate_own_arabic" : "shared_climate_own_english")
                         .empty());
        g_outsideTemp = outside;
        // The project's script typed into its page is kept, and the page setup opens: only
        // this copy's own Run reads the one, nothing every copy computes the other.
        Choose(d, CMD_SCRIPT_PAGE);
        ASSERT_TRUE(RunEventsUntilSettled());
        qoScriptCtrl* editor = d->GetScriptPage()->GetEditor();
        const std::string script = g_document->scriptText;
        d->WriteStatusField(1, "");
        editor->SetInsertionPoint(0);
        editor->WriteText("(x)");
        wxCommandEvent typed(wxEVT_TEXT, editor->GetId());
        typed.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(typed);
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_NE(PromptLine(d), MessageText(SHARED_CHANGE_REFUSED) + " ");
        EXPECT_EQ(std::string(g_document->scriptText), "(x)" + script);
        EXPECT_FALSE(SaveScreenshot(d, language == 1 ? "shared_script_own_arabic" : "shared_script_own_english")
                         .empty());
        const DeskPrinting printing = g_deskPrinting;
        static bool opened;
        opened = false;
        g_deskPrinting.pageSetup = [](wxWindow*, wxPageSetupDialogData*) {
            opened = true;
            return false;
        };
        d->WriteStatusField(1, "");
        Choose(d, wxID_PRINT_SETUP);
        g_deskPrinting = printing;
        EXPECT_TRUE(opened) << "the page setup opens";
        EXPECT_NE(PromptLine(d), MessageText(SHARED_CHANGE_REFUSED) + " ");
        // The variables page: a value typed, and a slider's step, leave the variable and its row.
        qoVariationPage* page = d->GetVariationPage();
        ASSERT_NE(page, nullptr);
        page->Show(true);
        d->WriteStatusField(1, "");
        page->GetEntry(0)->SetValue("3");
        EXPECT_EQ(PromptLine(d), MessageText(SHARED_CHANGE_REFUSED) + " ");
        EXPECT_EQ(page->GetEntry(0)->GetValue(), "1.00");
        wxSlider* slider = page->GetSlider(1);
        slider->SetValue(40);
        wxScrollEvent step(wxEVT_SCROLL_THUMBTRACK, slider->GetId(), 40, wxHORIZONTAL);
        step.SetEventObject(slider);
        slider->GetEventHandler()->ProcessEvent(step);
        EXPECT_EQ(slider->GetValue(), 100);
        EXPECT_EQ(g_variables[0], 1.0);
        EXPECT_EQ(g_variables[1], 1.0);
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_EQ(Fingerprint(), shared);
        EXPECT_EQ(bob.Act(Fingerprint), shared);
        EXPECT_EQ(relay.Echoed().size(), echoed) << "nothing was sent";

        // A peer's variable and the site's date, read alike on both copies.
        ASSERT_TRUE(PeerTextOnBoth(relay, d, bob, kVariable));
        ASSERT_TRUE(PeerTextOnBoth(relay, d, bob, kWallAtVariable));
        EXPECT_DOUBLE_EQ(LastWall()->start.y, 5.0);
        EXPECT_DOUBLE_EQ(bob.Act([] { return LastWall()->start.y; }), 5.0);
        ASSERT_TRUE(PeerTextOnBoth(relay, d, bob, kWallAtYear));
        EXPECT_DOUBLE_EQ(LastWall()->start.y, SHARED_SESSION_DATE[0] - 1990.0);
        EXPECT_DOUBLE_EQ(bob.Act([] { return LastWall()->start.y; }), SHARED_SESSION_DATE[0] - 1990.0);
        EXPECT_EQ(Fingerprint(), bob.Act(Fingerprint));

        ScriptedPrompts prompts;
        if (JournalIsModified()) prompts.answers = {ANSWER_NO};
        Choose(d, CMD_DISCONNECT);
    }
}

// What the window held before connecting goes whatever its journal holds: a project opened
// (its walls outside the journal), the steps and variables set since, this copy's date. The
// session starts from the new document every copy starts from.
TEST_F(SharedChangesTest, ConnectingReplacesTheDocumentWithAnEmptyJournal)
{
    CollabRelay relay;
    TestDesk desk;
    qoDesk* d = desk.desk;
    // As an opened project holds it: linked, no journal step.
    WallRecord* wall = WallCopy(g_document->wallTemplate);
    const Vec4 a = Vec4Make(0, 0, 0), b = Vec4Make(5, 0, 0);
    WallSetEnds(wall, &a, &b);
    WallLink(wall);
    JournalMarkSaved();
    g_document->grid = Vec4Make(1, 1, 1, 1);
    g_variables[0] = 7;
    g_siteSun.year = 2031;
    ASSERT_EQ(g_document->journal->count, 0u);
    ASSERT_FALSE(JournalIsModified());
    SetUserName("alice");
    Connect(d, relay);
    EXPECT_EQ(g_document->currentFloor->walls->count, 0u);
    EXPECT_EQ(g_document->grid.w, 0.01);
    EXPECT_EQ(g_variables[0], 1.0);
    EXPECT_EQ(g_siteSun.year, SHARED_SESSION_DATE[0]);
    EXPECT_EQ(g_siteSun.month, SHARED_SESSION_DATE[1]);
    EXPECT_EQ(g_siteSun.day, SHARED_SESSION_DATE[2]);
    EXPECT_STREQ(g_document->currentUser->name, "alice");
    ScriptedPrompts prompts;
    Choose(d, CMD_DISCONNECT);
}

}  // namespace
