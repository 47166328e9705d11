// The knowledge-base page: its grids, the tool each edited cell posts or the refusal it
// meets, the conclusions drawn, and the page on screen.
#include <cstring>

#include <wx/frame.h>
#include <wx/grid.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "base/tool_ids.h"
#include "model/concept.h"
#include "model/fact.h"
#include "model/rule.h"
#include "tools/journal.h"
#include "pages/planning/expertise_page.h"
#include "tests/app/fake_keyboard.h"
#include "tests/gui_support/screen.h"
#include "tests/pages/planning/planning_page_fixture.h"

namespace {

// Checks the knowledge base on three levels: the grid models alone, the page under synthetic
// events, and the page under real mouse clicks. A cell's row, column and text go to
// ExpertiseGridEdit, which returns a GridEdit holding either a tool with its point and text, or a
// refusal. Nothing in the document changes until that GridEdit is run, after which a new
// ExpertiseGridFill or ExpertiseConclusions shows the result. The tests share g_document, which
// the base fixture creates anew for each of its tests. Row numbers such as 2 for "height" and 3
// for "class" hold only once the tall rule has been built.
class ExpertisePageTest : public PlanningPageTest {
protected:
    // The edit is worked out against the document as it stands and run at once, so the next call
    // must count rows afresh: adding "second" at rule row 2 moves the dots to row 3.
    static void Edit(ExpertiseGrid grid, int32_t row, int32_t column, const char* text)
    {
        Run(ExpertiseGridEdit(g_document, grid, row, column, text));
    }
    static void TallRule()
    {
        BuildTallRule();
        // BuildTallRule makes twelve edits of one step each (four on concepts, three on facts,
        // three on premises, two on consequences), so a lower count means one did not take. The
        // assertion leaves only this helper; the calling test still runs on.
        ASSERT_EQ(Steps(), 12u);
    }
};

TEST_F(ExpertisePageTest, NewDocument)
{
    const GridFill concepts = ExpertiseGridFill(g_document, EXPERTISE_CONCEPTS);
    // Three rows are the header, the one concept "-" and the row of dots where a new one is typed.
    // The bracketed number in the header counts records, not rows, hence "Concept [1]".
    ASSERT_EQ(concepts.rows, 3);
    const char* header[] = {"Concept [1]", "Type", "Request", "Display", "*"};
    const char* row[] = {"-", "Text", "", "", "0"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(concepts.At(0, c).text, header[c]);
        EXPECT_EQ(concepts.At(1, c).text, row[c]);
    }
    EXPECT_EQ(concepts.At(1, 2).look, GRID_CHECK);
    const GridFill rules = ExpertiseGridFill(g_document, EXPERTISE_RULES);
    ASSERT_EQ(rules.rows, 3);
    EXPECT_EQ(rules.At(0, 0).text, "Rule [1]");
    EXPECT_EQ(rules.At(1, 1).text, "0");
    // These grids have no records yet, so just the header and the dots row remain, and the fact
    // count in the header is 0.
    for (ExpertiseGrid g : {EXPERTISE_PREMISES, EXPERTISE_CONSEQUENCES, EXPERTISE_FACTS}) {
        const GridFill facts = ExpertiseGridFill(g_document, g);
        EXPECT_EQ(facts.rows, 2);
        EXPECT_EQ(facts.At(1, 0).text, "...");
    }
    EXPECT_EQ(ExpertiseGridFill(g_document, EXPERTISE_FACTS).At(0, 0).text, "Fact [0]");
    EXPECT_EQ(ExpertiseConclusions(), "");
}

TEST_F(ExpertisePageTest, InferenceTextAndTheReportKeptApart)
{
    TallRule();
    const char* report = "the last report";
    // The buffer is filled before the conclusions are drawn, so that an inference writing its text
    // there would be caught by the comparison below.
    ReplyBufferSet(report, std::strlen(report));
    EXPECT_NE(ExpertiseConclusions().find("class = tall"), std::string::npos) << ExpertiseConclusions();
    EXPECT_STREQ(g_replyBuffer, report);
    // A number concept's value shows with the decimals; the rule grid counts its facts.
    g_decimals = 2;
    EXPECT_EQ(ExpertiseGridFill(g_document, EXPERTISE_FACTS).At(1, 2).text, "10.00");
    EXPECT_EQ(ExpertiseGridFill(g_document, EXPERTISE_PREMISES).At(1, 1).text, ">=");
    // The rule has one premise and one consequence, so this 1 is not their sum.
    EXPECT_EQ(ExpertiseGridFill(g_document, EXPERTISE_RULES).At(1, 1).text, "1");
    // Height is used twice, by the known fact and by the rule's premise, and both count.
    EXPECT_EQ(ExpertiseGridFill(g_document, EXPERTISE_CONCEPTS).At(2, 4).text, "2");
}

TEST_F(ExpertisePageTest, EditedCellsPostOrRefuse)
{
    TallRule();
    // These edits are compared but never run, so every case meets the same document: "height" is
    // still at row 2 after the case that removes row 1. The y posted for a concept is its row less
    // one, so the dots at row 4 post 3. Where no tool is expected, ExpectEdit skips the point and
    // text, and the zeros there are only fillers.
    const EditCase concepts[] = {
        {"a new concept", 4, 0, " depth ", TOOL_CONCEPT_INSERTION, 0, 3, "depth", 0},
        {"a concept name taken", 4, 0, "height", 0, 0, 0, "", 1046},
        {"emptied dots add nothing", 4, 0, "", 0, 0, 0, "", 0},
        {"its own name with blanks", 2, 0, " height ", 0, 0, 0, "", 1049},
        {"a concept with facts is kept", 2, 0, "", 0, 0, 0, "", 1055},
        {"a concept without facts goes", 1, 0, "", TOOL_CONCEPT_REMOVE, 0, 0, "", 0},
        {"the request box", 2, 2, "1", TOOL_CONCEPT_UPDATE, 1, 1, "1", 0},
    };
    for (const EditCase& c : concepts) ExpectEdit(c, ExpertiseGridEdit(g_document, EXPERTISE_CONCEPTS, c.row, c.column, c.text));
    // Typing "-" meets two different refusals: 1069 over the dots, where it would be a second rule
    // of that name, and 1072 on the rule that already bears it.
    const EditCase rules[] = {
        {"a new rule", 2, 0, "second", TOOL_RULE_INSERTION, 0, 1, "second", 0},
        {"a rule name taken", 2, 0, "-", 0, 0, 0, "", 1069},
        {"emptied dots add no rule", 2, 0, "", 0, 0, 0, "", 0},
        {"a rename to its own name", 1, 0, "-", 0, 0, 0, "", 1072},
        {"an emptied name removes", 1, 0, "", TOOL_RULE_REMOVE, 0, 0, "", 0},
    };
    for (const EditCase& c : rules) ExpectEdit(c, ExpertiseGridEdit(g_document, EXPERTISE_RULES, c.row, c.column, c.text));
    // The column chooses the tool: concept, comparison, value and certainty post TOOL_FACT_TYPE
    // plus 0, 1, 2 and 3. Bad input here, such as "=>" or a certainty of 101, gives neither a tool
    // nor a refusal number.
    const EditCase premises[] = {
        {"a concept over the dots", 2, 0, "class", TOOL_FACT_INSERTION, FACT_PREMISE, 0, "class", 0},
        {"an unknown concept", 2, 0, "nothing", 0, 0, 0, "", 0},
        {"another concept", 1, 0, "class", TOOL_FACT_TYPE, FACT_PREMISE, 0, "class", 0},
        {"a comparison", 1, 1, "<>", TOOL_FACT_TYPE + 1, FACT_PREMISE, 0, "<>", 0},
        {"no comparison", 1, 1, "=>", 0, 0, 0, "", 0},
        {"a value", 1, 2, "11", TOOL_FACT_TYPE + 2, FACT_PREMISE, 0, "11", 0},
        {"a certainty", 1, 3, "55.9", TOOL_FACT_TYPE + 3, FACT_PREMISE, 0, "55.9", 0},
        {"a certainty above 100", 1, 3, "101", 0, 0, 0, "", 0},
        {"a negative certainty", 1, 3, "-5", 0, 0, 0, "", 0},
        {"an emptied certainty removes", 1, 3, "", TOOL_FACT_REMOVE, FACT_PREMISE, 0, "", 0},
    };
    for (const EditCase& c : premises) ExpectEdit(c, ExpertiseGridEdit(g_document, EXPERTISE_PREMISES, c.row, c.column, c.text));
    // ExpectEdit does not look at value, so the number that goes with the text is checked
    // separately: the comparison's code, the type's code, and 0 for a cleared box.
    EXPECT_EQ(ExpertiseGridEdit(g_document, EXPERTISE_PREMISES, 1, 1, ">=").value, 4);
    EXPECT_EQ(ExpertiseGridEdit(g_document, EXPERTISE_CONCEPTS, 2, 1, "Text").value, 0);
    EXPECT_EQ(ExpertiseGridEdit(g_document, EXPERTISE_CONCEPTS, 2, 3, "").value, 0);
}

TEST_F(ExpertisePageTest, RemovedCurrentRuleAndUndo)
{
    TallRule();
    Edit(EXPERTISE_RULES, 2, 0, "second");
    RuleRecord* first = static_cast<RuleRecord*>(g_document->rules->head->item);
    // With two rules the rows are header 0, rules 1 and 2, and dots 3; only rows 1 and 2 can be
    // selected.
    EXPECT_FALSE(ExpertiseRuleSelect(g_document, 0));
    EXPECT_FALSE(ExpertiseRuleSelect(g_document, 3));
    // The rule about to be removed must be the current one, whatever the insertion above left
    // selected.
    ASSERT_TRUE(ExpertiseRuleSelect(g_document, 1));
    ConceptRecord* height = static_cast<ConceptRecord*>(g_document->concepts->head->next->item);
    ASSERT_EQ(height->facts->count, 2u);
    Edit(EXPERTISE_RULES, 1, 0, "");
    EXPECT_NE(g_document->currentRule, first) << "never left on a removed rule";
    EXPECT_EQ(height->facts->count, 1u) << "the removed rule's premise is no fact of the concept";
    // Only the header and the dots are left, as no premise of the removed rule may still be
    // listed.
    EXPECT_EQ(ExpertiseGridFill(g_document, EXPERTISE_PREMISES).rows, 2);
    UndoTransaction();
    // The comparison is by pointer: undo has to bring back the same record, not an equal copy, and
    // its premise must again be among the concept's facts.
    EXPECT_EQ(g_document->currentRule, first);
    EXPECT_EQ(height->facts->count, 2u);
}

TEST(ExpertisePageLayout, ColumnWidths)
{
    // The first column takes what the fixed ones leave, less one pixel: 500 - 3 * 70 - 40 - 1 =
    // 249. At a width of 300 that would be 49, so the minimum of 60 applies.
    EXPECT_EQ(ExpertiseColumnWidths(EXPERTISE_CONCEPTS, 500), (std::vector<int32_t>{249, 70, 70, 70, 40}));
    EXPECT_EQ(ExpertiseColumnWidths(EXPERTISE_CONCEPTS, 300)[0], 60);
    EXPECT_EQ(ExpertiseColumnWidths(EXPERTISE_RULES, 141)[0], 60);
    EXPECT_EQ(ExpertiseColumnWidths(EXPERTISE_FACTS, 300)[0], 89);
}

// The conclusions box: nothing when no rule fires; the conclusions of displayed concepts;
// and when rules fired but none of their conclusions is on a displayed concept, a line
// under the title that says so, instead of a bare title.
TEST_F(ExpertisePageTest, ConclusionsSayWhenNothingFiredIsDisplayed)
{
    TallRule();
    const std::string note = GridMessage(1358);
    // An empty note would turn the second case into a title followed by a blank line, so the test
    // stops here instead.
    ASSERT_FALSE(note.empty());
    const struct {
        const char* what;
        const char* display;  // the Display box of "class"
        const char* known;    // the known height
        std::string conclusions;
    } cases[] = {
        {"displayed", "1", "10", "Conclusion:\nclass = tall\n"},
        {"fired, nothing displayed", "", "10", "Conclusion:\n" + note + "\n"},
        {"nothing fired", "", "5", ""},
    };
    g_decimals = 2;
    // The cases edit one document in turn, so each sets both cells. A known height of 5 fails the
    // premise >= 10, and the rule does not fire.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Edit(EXPERTISE_CONCEPTS, 3, 3, c.display);
        Edit(EXPERTISE_FACTS, 1, 2, c.known);
        EXPECT_EQ(ExpertiseConclusions(), c.conclusions);
    }
}

// A click on a cell of the concept grid, as the grid reports it.
void ClickCell(wxGrid* grid, int row, int column)
{
    // ProcessEvent runs the handlers before it returns, so the record can be checked straight
    // after a click, without a pointer or a display of its own.
    wxGridEvent event(grid->GetId(), wxEVT_GRID_CELL_LEFT_CLICK, grid, row, column);
    grid->GetEventHandler()->ProcessEvent(event);
}

// The Request and Display boxes toggle on the click that reaches them, each click one
// undoable step; other cells keep the grid's own handling.
TEST_F(ExpertisePageTest, ACheckBoxTogglesOnOneClick)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "expertise");
    auto* page = new qoExpertisePage(frame);
    frame->SetClientSize(1000, 420);
    frame->Show();
    page->Show(true);
    ASSERT_TRUE(RunEventsUntilSettled());
    wxGrid* grid = page->Grid(EXPERTISE_CONCEPTS);
    ConceptRecord* concept = static_cast<ConceptRecord*>(g_document->concepts->head->item);
    EXPECT_TRUE(ExpertiseCheckCell(g_document, EXPERTISE_CONCEPTS, 1, 3));
    EXPECT_FALSE(ExpertiseCheckCell(g_document, EXPERTISE_CONCEPTS, 2, 3)) << "the add row has none";
    EXPECT_FALSE(ExpertiseCheckCell(g_document, EXPERTISE_FACTS, 1, 3));

    ClickCell(grid, 1, 3);
    EXPECT_EQ(concept->display, 1);
    EXPECT_EQ(Steps(), 1u);
    // The record changes during the click, but the cell text is read only after pending events
    // have run.
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(grid->GetCellValue(1, 3), "1");
    ClickCell(grid, 1, 3);
    EXPECT_EQ(concept->display, 0);
    ClickCell(grid, 1, 2);
    EXPECT_EQ(concept->request, 1);
    ClickCell(grid, 1, 0);
    EXPECT_EQ(Steps(), 3u) << "a name cell is not toggled";
    UndoTransaction();
    EXPECT_EQ(concept->request, 0);
    // Destroy only queues a top-level window for deletion; running the events lets it go before
    // TearDown destroys the document.
    frame->Destroy();
    RunEventsUntilSettled();
}

}  // namespace

// The rule fires, but its conclusion's concept is not displayed: the box says so.
TEST(ScreenshotExpertisePage, FiredButNothingDisplayedInEnglishAndArabic)
{
    // A plain TEST is enough, as the helper creates and destroys a document for each language
    // itself.
    PictureInBothScripts(
        "expertise_hidden", wxSize(1000, 420),
        [] {
            BuildTallRule();
            GridEditRun(ExpertiseGridEdit(g_document, EXPERTISE_CONCEPTS, 3, 3, ""));
        },
        [](wxWindow* frame) -> wxWindow* { return new qoExpertisePage(frame); },
        [](wxWindow* page) {
            // The message is looked up while the check runs, so it is in the language of the
            // picture being taken.
            EXPECT_NE(static_cast<qoExpertisePage*>(page)->Conclusions()->GetValue().Find(
                          wxString::FromUTF8(GridMessage(1358))),
                      wxNOT_FOUND);
        });
}

TEST(ScreenshotExpertisePage, ConclusionsInEnglishAndArabic)
{
    PictureInBothScripts(
        "expertise", wxSize(1000, 420),
        BuildTallRule,
        [](wxWindow* frame) -> wxWindow* { return new qoExpertisePage(frame); },
        [](wxWindow* page) {
            // These words are typed data, not messages, so the same search holds in both
            // languages.
            EXPECT_NE(static_cast<qoExpertisePage*>(page)->Conclusions()->GetValue().Find("class = tall"), wxNOT_FOUND);
        });
}

namespace {

// Adds nothing to the fixture, but the separate suite name lets a gtest filter run or leave out
// the test that needs a private display.
class RealInputExpertisePage : public PlanningPageTest {};

// A real click on the Display box of a concept ticks it at once, not only on a second
// click, and the next click clears it; each is one step of the journal.
TEST_F(RealInputExpertisePage, OneClickTicksDisplay)
{
    ASSERT_TRUE(OnPrivateDisplay()) << "real clicks need a display of their own (xvfb-run)";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "expertise", wxPoint(0, 0), wxSize(1000, 420));
    auto* page = new qoExpertisePage(frame);
    frame->Show();
    frame->Raise();
    page->Show(true);
    ASSERT_TRUE(RunEventsUntilSettled());
    wxGrid* grid = page->Grid(EXPERTISE_CONCEPTS);
    // CellToRect gives grid coordinates, which match the window's only while the grid is not
    // scrolled. The header is row 0 of the grid's own cells, so it can be aimed at in the same
    // way.
    auto centre = [grid](int row, int column) {
        const wxRect cell = grid->CellToRect(row, column);
        return grid->GetGridWindow()->ClientToScreen(cell.GetPosition() + wxSize(cell.width / 2, cell.height / 2));
    };
    ConceptRecord* concept = static_cast<ConceptRecord*>(g_document->concepts->head->item);
    wxUIActionSimulator sim;
    // The header's Type cell first, until the grid takes clicks: it holds nothing to toggle.
    ASSERT_TRUE(ClickUntil(sim, centre(0, 1), [&] { return grid->GetGridCursorRow() == 0 && grid->GetGridCursorCol() == 1; }));
    // The warm-up clicks must leave no step behind, or the counts of 1 and 2 below would not
    // belong to the box alone.
    ASSERT_EQ(Steps(), 0u);

    sim.MouseMove(centre(1, 3));
    sim.MouseClick();
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(concept->display, 1) << "one click ticks the box";
    EXPECT_EQ(grid->GetCellValue(1, 3), "1");
    EXPECT_EQ(Steps(), 1u);
    // The pointer has not moved, so this click lands on the same cell; the first one has been
    // fully handled by then.
    sim.MouseClick();
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(concept->display, 0) << "and the next one clears it";
    EXPECT_EQ(grid->GetCellValue(1, 3), "");
    EXPECT_EQ(Steps(), 2u);
    frame->Destroy();
    RunEventsUntilSettled();
}

}  // namespace
