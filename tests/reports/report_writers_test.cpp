/*
 * Builds small models, writes the element, tasks, thermal and components reports from them, and
 * searches the returned pages for exact pieces of HTML. Most pages also go through tidy, where an
 * empty result means it found no structural fault. Texts from the model and the message table are
 * written as numeric references, so they are encoded before they are searched for. The language,
 * the reply buffer and the port that shows a page are global. The fixtures set the language and
 * the port before each test and put them back afterwards, and tests without a fixture restore the
 * language themselves.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "model/composite.h"
#include "model/dependency.h"
#include "model/document.h"
#include "model/io/exchange.h"
#include "model/messages.h"
#include "model/resource.h"
#include "model/slab.h"
#include "model/task.h"
#include "model/text.h"
#include "model/wall.h"
#include "reports/components_report.h"
#include "reports/element_report.h"
#include "reports/tasks_report.h"
#include "reports/thermal_report.h"
#include "tests/model/model_fixture.h"
#include "tests/reports/report_check.h"
#include "widgets/ports.h"
#include "widgets/report_html.h"

namespace {

// Even plain letters are written as numbers, one reference for each UTF-16 unit. A character above
// U+FFFF becomes two: 0x1F600 less 0x10000 is 0xF600, whose upper ten bits give 0xD83D = 55357 and
// whose lower ten give 0xDE00 = 56832.
TEST(HtmlEncode, EveryUnitBecomesADecimalReference)
{
    const struct {
        std::wstring text;
        std::wstring encoded;
    } cases[] = {
        {L"", L""},
        {L"A<b", L"&#65;&#60;&#98;"},
        {L"\t", L"&#9;"},
        {L"\u0627", L"&#1575;"},
        {std::wstring(1, static_cast<wchar_t>(0x1F600)), L"&#55357;&#56832;"},
    };
    for (const auto& c : cases) EXPECT_EQ(HtmlEncode(c.text), c.encoded);
}

// Base of the fixtures below. It fixes the language and leaves the page port empty, so a test that
// wants to see the page installs its own handler.
class ReportTest : public ModelTest {
protected:
    // Read when the fixture is constructed, before SetUp changes the language.
    int32_t savedLanguage = g_language;
    std::wstring shown;

    void SetUp() override
    {
        ModelTest::SetUp();
        g_language = 2;
        g_ports.showReportPage = nullptr;
    }
    void TearDown() override
    {
        g_language = savedLanguage;
        g_ports.showReportPage = nullptr;
        ModelTest::TearDown();
    }
    // The parent is taken from the document's current task, so it is set before the copy is made
    // and linked. The tag comes last and goes in front of any attributes the copy already has.
    TaskRecord* Child(TaskRecord* parent, int32_t type, const char* tag, double start = 0, double end = 1)
    {
        DocumentSetCurrentTask(parent);
        TaskRecord* t = TaskCopy(g_document->taskTemplate);
        t->type = type;
        t->start.x = start;
        t->end.x = end;
        TaskLink(t);
        SetTag(t, tag);
        return t;
    }
    static void SetTag(TaskRecord* t, const char* tag)
    {
        // Without a tag the task keeps the attributes it got from the template.
        if (!tag) return;
        char* text = static_cast<char*>(calloc(256, 1));
        snprintf(text, 256, "%s", tag);
        ListPrepend(t->attributes, text);
    }
    static size_t Count(const std::wstring& page, const std::wstring& part)
    {
        size_t n = 0;
        // The search goes on one character after each hit, so overlapping occurrences would be
        // counted as well.
        for (size_t at = page.find(part); at != std::wstring::npos; at = page.find(part, at + 1)) ++n;
        return n;
    }
};

// Types 5 and 6 are the operations and commitments that are listed. Type 2 and the child of a
// child must stay out, which is why the counts read [2] and [1]. The control is linked between the
// two operations, so the order on the page cannot come from the order of linking alone.
TEST_F(ReportTest, ElementReportListsDirectOperationAndCommitmentChildren)
{
    TaskRecord* task = Child(root, 3, "T<script>");
    TaskRecord* first = Child(task, 5, "first");
    Child(task, 6, "control");
    Child(task, 5, "second");
    Child(task, 2, "skipped");
    Child(first, 5, "grandchild");
    std::wstring page = ElementReport(task);
    EXPECT_EQ(TidyErrors(page), "");
    const std::wstring white = ReportFixedFont(REPORT_WHITE);
    EXPECT_NE(page.find(white + L" [2]</FONT>"), std::wstring::npos);
    EXPECT_NE(page.find(white + L" [1]</FONT>"), std::wstring::npos);
    size_t a = page.find(HtmlEncode(L"first")), b = page.find(HtmlEncode(L"second")),
           c = page.find(HtmlEncode(L"control"));
    ASSERT_NE(a, std::wstring::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c) << "operations come before commitments";
    // A missing text gives npos, the largest value, which would pass the comparison above. Hence
    // this separate check.
    EXPECT_NE(c, std::wstring::npos);
    EXPECT_EQ(page.find(HtmlEncode(L"skipped")), std::wstring::npos);
    EXPECT_EQ(page.find(HtmlEncode(L"grandchild")), std::wstring::npos);
    // The task's own tag is model text: written as references, it opens no markup.
    EXPECT_EQ(page.find(L"<script>"), std::wstring::npos);
    EXPECT_NE(page.find(HtmlEncode(L"T<script>")), std::wstring::npos);
    // Searching backwards from position 0 can match only at the start, so this tests how the page
    // begins.
    EXPECT_EQ(page.rfind(L"<HTML><BODY>" + std::wstring(REPORT_CHARSET), 0), 0u);

    // Arabic: right to left, report fonts at 4, the count font kept at 2.
    g_language = 1;
    std::wstring arabic = ElementReport(task);
    EXPECT_EQ(arabic.rfind(L"<HTML DIR='RTL'><BODY>", 0), 0u);
    EXPECT_EQ(Count(arabic, L"SIZE=2"), 3u) << "expense and the two counts";
    EXPECT_EQ(TidyErrors(arabic), "");
}

// The return value says whether exactly one object was selected, not whether there is a report.
// With none or two it is 0; with one of the wrong type it is 1 and the page is empty.
TEST_F(ReportTest, ElementReportCommandNeedsExactlyOneObject)
{
    TaskRecord* task = Child(root, 3, "op");
    TaskRecord* other = Child(root, 2, "plain");
    ReplyBufferSet("before", 6);
    std::wstring page = L"stale";
    List* selection = ListCreate(nullptr, nullptr);
    EXPECT_EQ(ElementReportForSelection(selection, &page), 0);
    ListAppend(selection, task);
    EXPECT_EQ(ElementReportForSelection(selection, &page), 1);
    EXPECT_EQ(page, ElementReport(task));
    ListAppend(selection, other);
    EXPECT_EQ(ElementReportForSelection(selection, &page), 0);
    // Takes the operation task out and leaves the other one alone in the selection.
    ListRemoveAt(selection, 0);
    EXPECT_EQ(ElementReportForSelection(selection, &page), 1);
    // The page still held the earlier report, so an empty one shows that the call overwrites it.
    EXPECT_EQ(page, L"") << "a task of another type publishes an empty page";
    ListDestroy(&selection);
}

TEST_F(ReportTest, PublishStoresExactlyThePageShown)
{
    // The expectation sits inside the handler, so it compares the page at the moment it is shown.
    g_ports.showReportPage = [](const std::wstring& page) { EXPECT_EQ(page, L"<P>\u0627 long</P>"); };
    std::wstring long_page = L"<P>\u0627 long</P>";
    EXPECT_EQ(PublishReport(long_page), 1);
    EXPECT_STREQ(g_replyBuffer, Utf8FromWide(long_page).c_str());
    g_ports.showReportPage = [](const std::wstring&) {};
    // An empty page is published like another one and has to replace the longer text stored
    // before.
    EXPECT_EQ(PublishReport(L""), 1);
    EXPECT_STREQ(g_replyBuffer, "");
}

TEST_F(ReportTest, HtmlExportWritesThePublishedReportWellFormed)
{
    Child(root, 0, "Walls")->selected = 1;
    // A handler that does nothing: the test is about the stored text, not the display.
    g_ports.showReportPage = [](const std::wstring&) {};
    ASSERT_EQ(PublishReport(TasksReport()), 1);
    // The process number keeps test runs at the same time from writing to one file.
    const std::string path = "/tmp/okf-export-" + std::to_string(getpid()) + ".htm";
    // Widening the path character by character works because it is plain ASCII.
    ASSERT_EQ(ExportReport(std::wstring(path.begin(), path.end()).c_str()), 1);
    std::ifstream in(path, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Removed before the expectations, so a failing comparison leaves no file behind.
    std::remove(path.c_str());
    EXPECT_EQ(written, std::string(g_replyBuffer));
    EXPECT_EQ(TidyErrors(wxString::FromUTF8(written.c_str()).ToStdWstring()), "");
}

// The cost is price times rate, 40 * 5 = 200.00. The parent has no completion set here and shows
// the mean of its children, (50 + 100) / 2 = 75.00%.
TEST_F(ReportTest, TasksReportMoneyAndCompletion)
{
    TaskRecord* parent = Child(root, 0, "P");
    TaskRecord* half = Child(parent, 0, "H");
    TaskRecord* done = Child(parent, 0, "D");
    ResourceRecord* r = ResourceCreate();
    ListAppend(g_document->resources, r);
    r->prices[0] = 40;
    AssignmentRecord* a = AssignmentCreate();
    a->resource = r;
    a->task = half;
    a->rate = 5;
    // No linking call is made for an assignment, so it is entered by hand in the lists of both the
    // resource and the task.
    ListAppend(r->assignments, a);
    ListAppend(half->assignments, a);
    half->completion = 50;
    done->completion = 100;
    // The finished task is not selected, so its 100 can reach the page only through the parent's
    // mean.
    parent->selected = half->selected = 1;
    std::wstring page = TasksReport();
    const std::wstring fixed = L"<TD ALIGN=CENTER VALIGN=TOP NOSAVE>" + ReportFixedFont(REPORT_BLACK);
    for (const wchar_t* value : {L"200.00", L"50.00%", L"10000.00", L"75.00%"})
        EXPECT_NE(page.find(fixed + HtmlEncode(value) + L"</FONT>"), std::wstring::npos) << value;
}

TEST_F(ReportTest, TasksReportRowsFollowTheOutlineWithTheirMeasures)
{
    g_document->startDate = Vec4{2024, 3, 30, 0};
    root->selected = 1;
    // Start and end are days after the project's date, here fractional and in reverse order. Day
    // 2.9 counts as 2 and gives 2024-04-01, across the end of the month. The duration is |-0.5 -
    // 2.9| = 3.4, printed as 3.
    TaskRecord* a = Child(root, 0, "A&B", 2.9, -0.5);
    TaskRecord* c = Child(a, 0, "C");
    // Linked after C but under the root, so its number is 1.2 and its row must come after the
    // whole branch of A.
    TaskRecord* b = Child(root, 0, nullptr);
    (void)b;
    a->selected = c->selected = b->selected = 1;
    std::wstring page = TasksReport();
    EXPECT_EQ(TidyErrors(page), "");
    const std::wstring fixed = L"<TD ALIGN=CENTER VALIGN=TOP NOSAVE>" + ReportFixedFont(REPORT_BLACK);
    size_t r1 = page.find(fixed + L"1</FONT>"), r11 = page.find(fixed + L"1.1</FONT>"),
           r111 = page.find(fixed + L"1.1.1</FONT>"), r12 = page.find(fixed + L"1.2</FONT>");
    // Checking the last position is enough: each of the others must be smaller than the next, so
    // none of them can be npos.
    ASSERT_NE(r12, std::wstring::npos);
    EXPECT_LT(r1, r11);
    EXPECT_LT(r11, r111);
    EXPECT_LT(r111, r12);
    EXPECT_NE(page.find(fixed + HtmlEncode(L"2024-04-01") + L"</FONT>"), std::wstring::npos);
    EXPECT_NE(page.find(fixed + HtmlEncode(L"2024-03-30") + L"</FONT>"), std::wstring::npos);
    EXPECT_NE(page.find(fixed + L"3</FONT>"), std::wstring::npos) << "duration is positive and truncated";
    EXPECT_NE(page.find(HtmlEncode(L"A&B")), std::wstring::npos);
    EXPECT_NE(page.find(ReportFont(REPORT_BLACK) + L"</FONT>"), std::wstring::npos) << "empty tag of B";

    // Nothing selected: the three heading rows, one row saying what to select, a closed table.
    root->selected = a->selected = c->selected = b->selected = 0;
    std::wstring empty = TasksReport();
    EXPECT_EQ(Count(empty, L"<TR "), 4u);
    EXPECT_NE(empty.find(ReportEncodedMessage(1290)), std::wstring::npos);
    // The three closing tags are 22 characters long, so this compares the very end of the page.
    EXPECT_EQ(empty.substr(empty.size() - 22), L"</TABLE></BODY></HTML>");
    EXPECT_EQ(TidyErrors(empty), "");
}

}  // namespace

namespace {

// All four languages share one page layout. Only Arabic, language 1, gets the direction attribute
// and the larger font size.
TEST(ThermalReport, OneWellFormedPagePerLanguage)
{
    const int32_t saved = g_language;
    for (int32_t language : {1, 2, 3, 4}) {
        g_language = language;
        SCOPED_TRACE(language);
        std::wstring page = ThermalPerformanceReport();
        EXPECT_EQ(TidyErrors(page), "");
        EXPECT_EQ(page.rfind(language == 1 ? L"<HTML DIR='RTL'><HEAD>" : L"<HTML><HEAD>", 0), 0u);
        // Each language uses one font size throughout, so the size of the other group must not
        // occur at all.
        const std::wstring other = language == 1 ? L"SIZE=2" : L"SIZE=4";
        EXPECT_EQ(page.find(other), std::wstring::npos);
        EXPECT_NE(page.find(HtmlEncode(MessageString(879) + L"6 ") + L"</FONT></TD></TR></TABLE><TABLE"),
                  std::wstring::npos)
            << "the situation table closes without a break";
        const std::wstring marked = L"<TABLE BORDER=0 WIDTH='100%' NOSAVE>";
        // Both searches must give the same position, which makes the marked table the first one on
        // the page.
        EXPECT_EQ(page.find(marked), page.find(L"<TABLE"));
        EXPECT_EQ(page.find(marked, page.find(marked) + 1), std::wstring::npos) << "only the first table carries NOSAVE";
    }
    g_language = saved;
}

}  // namespace

namespace {

// Adds nothing to its base; it only groups the components tests under a name of their own.
class ComponentsTest : public ReportTest {};

TEST_F(ComponentsTest, WallWithAnOpeningGivesTheAreasAndTheSummary)
{
    WallRecord* wall = AddWall(0, 0, 4, 0, 0, 3.0);
    wall->selected = 1;
    OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
    o->startOffset = 1;
    o->endOffset = 2;
    o->height = 1.2;
    o->style = 0;
    // The opening is tied to its wall by this pointer, set before the opening is linked.
    o->wall = wall;
    OpeningLink(o);
    std::wstring page = ComponentsReport();
    EXPECT_EQ(TidyErrors(page), "");
    const std::wstring number = L"<TD ALIGN=CENTER VALIGN=TOP NOSAVE>" + ReportFixedFont(REPORT_BLACK);
    auto total = [&](const wchar_t* v) { return number + L"<B><I>" + v + L"</I></B></FONT></TD>"; };
    EXPECT_NE(page.find(number + L"10.80</FONT>"), std::wstring::npos) << "net wall area";
    // Four neighbouring cells are matched as one string, so the values must also stand in this
    // order: width, height, area and a zero.
    EXPECT_NE(page.find(number + L"1.00</FONT></TD>" + number + L"1.20</FONT></TD>" + number + L"1.20</FONT></TD>" +
                        number + L"0.00</FONT>"),
              std::wstring::npos);
    EXPECT_NE(page.find(total(L"0.00") + total(L"12.00") + total(L"10.00")), std::wstring::npos) << "V, S, H";
    EXPECT_NE(page.find(number + L"180.00</FONT>"), std::wstring::npos) << "azimuth of a wall drawn along +x";
    EXPECT_NE(page.find(L"COLOR='#FF0000'"), std::wstring::npos) << "no thermal zoning: U in red";
    // Each section that has rows ends in one subtotal row, so counting these rows counts the
    // sections.
    EXPECT_EQ(Count(page, REPORT_SUBTOTAL_ROW), 2u) << "walls and openings, no slab section";
}

TEST_F(ComponentsTest, DesignHeatLossAndModelTextsBeyondTheBmp)
{
    // A wall whose U x area is 10 W/K: with 18.5 and -5 degrees, Γ reads 235.00.
    const double u = CompositeTransmittance(g_document->wallTemplate->composite, 0);
    // The wall's length is found by dividing by this value, so the test cannot go on with zero.
    ASSERT_GT(u, 0);
    // At 3 high this length gives an area of 10 / u, so U times area is 10 whatever the template's
    // composite is. The temperature difference is 18.5 + 5 = 23.5, hence 235.00.
    WallRecord* wall = AddWall(0, 0, 10 / (3 * u), 0, 0, 3.0);
    wall->selected = 1;
    // A tag with a character beyond the BMP goes in as its two surrogate references.
    char* tag = static_cast<char*>(calloc(256, 1));
    snprintf(tag, 256, "W\xf0\x9f\x98\x80");
    ListPrepend(wall->attributes, tag);
    std::wstring page = ComponentsReport();
    const std::wstring number = L"<TD ALIGN=CENTER VALIGN=TOP NOSAVE>" + ReportFixedFont(REPORT_BLACK);
    EXPECT_NE(page.find(number + L"<B><I>10.00</I></B></FONT></TD>" + number + L"<B><I>235.00</I></B>"),
              std::wstring::npos);
    // The W is 87, and the character after it, U+1F600, is written as its high and low surrogate.
    EXPECT_NE(page.find(L"&#87;&#55357;&#56832;</FONT>"), std::wstring::npos);
    EXPECT_EQ(TidyErrors(page), "");
}

// The corners run clockwise, so the signed area of this 4 by 3 rectangle is -12. The report must
// give 12.00 and not drop the slab for having a negative area.
TEST_F(ComponentsTest, ClockwiseSlabKeepsItsSection)
{
    SlabRecord* slab = SlabCopy(g_document->slabTemplate);
    SlabLink(slab);
    PathRecord* path = PathCreate();
    for (auto [x, y] : {std::pair{0.0, 0.0}, {0.0, 3.0}, {4.0, 3.0}, {4.0, 0.0}}) {
        PointNode* n = PointNodeCreate();
        n->position = Vec4Make(x, y, 0);
        ListAppend(path->points, n);
    }
    ListAppend(slab->contours->contours, path);
    slab->selected = 1;
    std::wstring page = ComponentsReport();
    EXPECT_EQ(Count(page, REPORT_SUBTOTAL_ROW), 1u);
    EXPECT_NE(page.find(L"<B><I>12.00</I></B>"), std::wstring::npos);
    EXPECT_EQ(TidyErrors(page), "");
}

// The wall exists but is not selected, so it must add nothing. The page is still complete, with
// zeros in the summary and a row that says why.
TEST_F(ComponentsTest, NothingSelectedGivesZeroSummaryAndNoSections)
{
    AddWall(0, 0, 4, 0);
    g_language = 1;
    std::wstring page = ComponentsReport();
    EXPECT_EQ(TidyErrors(page), "");
    EXPECT_EQ(page.rfind(L"<HTML DIR='RTL'> <BODY>", 0), 0u);
    EXPECT_EQ(Count(page, L"<B><I>0.00</I></B>"), 5u);
    EXPECT_EQ(Count(page, REPORT_DATA_ROW), 2u) << "the summary's values and what it needs";
    EXPECT_NE(page.find(HtmlEncode(MessageString(64))), std::wstring::npos) << "no object is selected";
    EXPECT_EQ(Count(page, REPORT_SUBTOTAL_ROW), 0u);
}

}  // namespace

namespace {

// Needs no model: the fixed pages and the sorting of links depend only on the language and the
// text passed in.
TEST(ReportPage, BannerAndLinkKinds)
{
    EXPECT_EQ(TidyErrors(ReportConnectingPage()), "");
    const int32_t saved = g_language;
    for (int32_t language : {1, 2}) {
        g_language = language;
        EXPECT_EQ(TidyErrors(ReportBannerPage(29)), "");
        // This message is a complete HTML page in itself, so it goes to tidy without being
        // encoded.
        EXPECT_EQ(TidyErrors(MessageString(1199)), "") << "the no-report page";
    }
    g_language = saved;
    EXPECT_EQ(ReportConnectingPage().find(L"Connect"), std::wstring::npos) << "the message goes in encoded";
    // The name must match exactly. Empty means an ordinary page and lower-case "script" a script,
    // while other names, such as "Script" with a capital, are taken as form fields.
    EXPECT_EQ(ReportLinkActionOf(L""), LINK_PAGE);
    EXPECT_EQ(ReportLinkActionOf(L"script"), LINK_SCRIPT);
    EXPECT_EQ(ReportLinkActionOf(L"Script"), LINK_FORM);
    EXPECT_EQ(ReportLinkActionOf(L"name-size"), LINK_FORM);
}

}  // namespace

namespace {

// The project a new user draws first: two walls, a beam, and four tasks of which the
// second follows the first.
class SmallProjectTest : public ReportTest {
protected:
    WallRecord* walls[2] = {};
    BeamRecord* beam = nullptr;
    TaskRecord* tasks[4] = {};

    void SetUp() override
    {
        // Has to come first, because the base clears the page port that is set further down.
        ReportTest::SetUp();
        g_document->startDate = Vec4{2024, 3, 4, 0};
        // The walls are 5 and 3.5 long, meet at (5, 0) and are 3 high; the components test works
        // out its area from these numbers.
        walls[0] = AddWall(0, 0, 5, 0, 0, 3.0);
        walls[1] = AddWall(5, 0, 5, 3.5, 0, 3.0);
        beam = AddBeam(0, 0, 5, 0);
        const char* tags[4] = {"Footing", "Walls", "Beam", "Roof"};
        // Each task lasts two days and starts when the one before it ends: days 0, 2, 4 and 6.
        // Only the second gets type 3, the type the element report accepts.
        for (int k = 0; k < 4; ++k) tasks[k] = Child(root, k == 1 ? 3 : 0, tags[k], 2.0 * k, 2.0 * k + 2);
        DependencyRecord* d = DependencyCopy(g_document->dependencyTemplate);
        d->predecessor = tasks[0];
        d->successor = tasks[1];
        DependencyLink(d);
        g_ports.showReportPage = [](const std::wstring& page) { *Shown() = page; };
        // The stored page outlives a single test, so the text left by the previous one is cleared.
        Shown()->clear();
    }
    // Keeps the last page shown in a static variable, so that the port's handler can reach it
    // without a capture.
    static std::wstring* Shown()
    {
        static std::wstring shown;
        return &shown;
    }
    // Builds a whole cell with its closing tags, so that a search for 1.1 cannot match a longer
    // number such as 1.1.1.
    static std::wstring Fixed(const std::wstring& text)
    {
        return L"<TD ALIGN=CENTER VALIGN=TOP NOSAVE>" + ReportFixedFont(REPORT_BLACK) + text + L"</FONT></TD>";
    }
};

// The tasks report lists the selected tasks; with none selected it says how to select
// some instead of showing a bare header.
TEST_F(SmallProjectTest, TasksReportListsTheSelectedTasksOrSaysWhatToSelect)
{
    std::wstring page = TasksReport();
    EXPECT_NE(page.find(ReportEncodedMessage(1290)), std::wstring::npos);
    // The hint takes a data row itself, so the count is one and not zero.
    EXPECT_EQ(Count(page, REPORT_DATA_ROW), 1u);

    for (TaskRecord* t : tasks) t->selected = 1;
    page = TasksReport();
    EXPECT_EQ(TidyErrors(page), "");
    EXPECT_EQ(page.find(ReportEncodedMessage(1290)), std::wstring::npos);
    EXPECT_EQ(Count(page, REPORT_DATA_ROW), 4u);
    // The single link counts at both of its ends, so the first two tasks show 1 and the others 0.
    // The dates are 4 March plus 0, 2, 4 and 6 days.
    const struct {
        const wchar_t* reference;
        const wchar_t* tag;
        const wchar_t* start;
        long dependencies;
    } rows[] = {{L"1.1", L"Footing", L"2024-03-04", 1}, {L"1.2", L"Walls", L"2024-03-06", 1},
                {L"1.3", L"Beam", L"2024-03-08", 0},    {L"1.4", L"Roof", L"2024-03-10", 0}};
    // Each search starts where the last row ended, so the rows must appear in the order of the
    // table.
    size_t at = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << r.reference);
        size_t row = page.find(Fixed(r.reference), at);
        ASSERT_NE(row, std::wstring::npos);
        const size_t end = page.find(L"</TR>", row);
        // Cut at the end of the row, so that a value from a later task cannot satisfy the checks.
        const std::wstring cells = page.substr(row, end - row);
        EXPECT_NE(cells.find(HtmlEncode(r.tag)), std::wstring::npos);
        EXPECT_NE(cells.find(Fixed(HtmlEncode(r.start))), std::wstring::npos);
        // The number of dependencies has to be the last cell, so the tail of the row is compared
        // and not just searched.
        EXPECT_EQ(cells.substr(cells.size() - Fixed(std::to_wstring(r.dependencies)).size()),
                  Fixed(std::to_wstring(r.dependencies)));
        at = end;
    }
}

// The element report is about one operation task chosen in the schedule; walls picked in
// the plan get a page saying so rather than the bare no-report page.
TEST_F(SmallProjectTest, ElementReportSaysWhatItNeedsUntilOneOperationTaskIsChosen)
{
    ReplyBufferSet("kept", 4);
    // The order of the cases matters, because the reply buffer carries over from one to the next.
    // With none or two objects selected nothing is published and "kept" stays. The beam alone
    // publishes an empty page, so from then on the buffer is empty until the operation task fills
    // it.
    const struct {
        const char* what;
        int32_t viewKind;
        std::vector<ElementHeader*> selected;
        bool report;
        const char* buffer;  // what the HTML export would write afterwards
    } cases[] = {
        {"two walls in the plan", 1, {walls[0], walls[1]}, false, "kept"},
        {"nothing", 0x10, {}, false, "kept"},
        {"the beam alone", 1, {beam}, false, ""},
        {"a task that is no operation", 0x10, {tasks[0]}, false, ""},
        {"the operation task", 0x10, {tasks[1]}, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The selection lives in the elements themselves, so what the previous case selected is
        // cleared before the new choice is made.
        for (ElementHeader* e : {static_cast<ElementHeader*>(walls[0]), static_cast<ElementHeader*>(walls[1]),
                                 static_cast<ElementHeader*>(beam), static_cast<ElementHeader*>(tasks[0]),
                                 static_cast<ElementHeader*>(tasks[1])})
            e->selected = 0;
        for (ElementHeader* e : c.selected) e->selected = 1;
        g_document->activeViewKind = c.viewKind;
        Shown()->clear();
        ShowElementReport();
        if (c.report) {
            EXPECT_EQ(*Shown(), ElementReport(tasks[1]));
            EXPECT_STREQ(g_replyBuffer, Utf8FromWide(*Shown()).c_str());
        } else {
            // The hint is only shown. It must not get into the reply buffer, which the next check
            // looks at.
            EXPECT_NE(Shown()->find(ReportEncodedMessage(1290)), std::wstring::npos) << "says what to select";
            EXPECT_STREQ(g_replyBuffer, c.buffer);
        }
    }
}

// The components list totals the walls' material volume; the summary's volume is the
// heated volume over selected slabs, and with none the page says so beside the 0.00.
TEST_F(SmallProjectTest, ComponentsReportTotalsTheWallsAndNamesWhatTheSummaryVolumeNeeds)
{
    walls[0]->selected = walls[1]->selected = 1;
    beam->selected = 1;  // beams are no building component of this list
    std::wstring page = ComponentsReport();
    EXPECT_EQ(TidyErrors(page), "");
    const double thickness = CompositeThickness(composite);
    // 15 and 10.5 give 25.5 for the two walls. The volume is this area times the thickness of the
    // fixture's composite, so the test does not depend on a particular thickness.
    const double area = 5 * 3.0 + 3.5 * 3.0, volume = area * thickness;
    EXPECT_EQ(Count(page, HtmlEncode(MessageString(209))), 2u) << "one row per wall";
    // The selected beam opens no section, so the walls' subtotal is the only one.
    EXPECT_EQ(Count(page, REPORT_SUBTOTAL_ROW), 1u);
    EXPECT_NE(page.find(L"<B><I>" + ReportNumber("%.2f", area) + L"</I></B>"), std::wstring::npos);
    EXPECT_NE(page.find(L"<B><I>" + ReportNumber("%.2f", volume) + L"</I></B>"), std::wstring::npos);
    // The note is put together from messages in the same way as on the page and encoded as a
    // whole, signs and brackets included.
    const std::wstring note = HtmlEncode(MessageString(872) + L" = 0: " + MessageString(61) + L" [" +
                                         MessageString(317) + L", " + MessageString(720) + L" > 0]");
    EXPECT_NE(page.find(note), std::wstring::npos);
    const size_t summary = page.find(HtmlEncode(MessageString(837)));
    EXPECT_LT(summary, page.find(note));
    EXPECT_LT(page.find(note), page.find(HtmlEncode(MessageString(654)))) << "the note stands under the summary";
}

}  // namespace
