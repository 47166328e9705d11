/*
 * Composes an HTML sheet for one selected task and hands it on. ShowElementReport collects the
 * selection of the view, ElementReportForSelection decides whether it calls for a report, and
 * ElementReport builds the page from the task and its direct children. The return value and the
 * page text have to be read together, because they separate three outcomes: no single selection, a
 * single object without a report, and a finished page.
 */
#include "reports/element_report.h"

#include "model/document.h"
#include "model/element.h"
#include "model/selection.h"
#include "model/task.h"
#include "model/text.h"
#include "widgets/ports.h"
#include "widgets/report_html.h"

namespace {

const wchar_t* const SPAN5_CENTRE = L"<TD ALIGN=CENTER VALIGN=TOP COLSPAN=5 NOSAVE>";
const wchar_t* const SPAN5_LEFT = L"<TD ALIGN=LEFT VALIGN=TOP COLSPAN=5 NOSAVE>";
const wchar_t* const SPAN4_LEFT = L"<TD ALIGN=LEFT VALIGN=TOP COLSPAN=4 NOSAVE>";
const wchar_t* const CELL_LEFT = L"<TD ALIGN=LEFT VALIGN=TOP NOSAVE>";

std::wstring Font(ReportColour colour, const std::wstring& content)
{
    return ReportFont(colour) + content + L"</FONT>";
}

// Taking the array by reference to exactly five elements makes the compiler refuse a longer list,
// which would overrun the five columns.
std::wstring LabelRow(const int32_t (&messages)[5])
{
    std::wstring row = REPORT_DATA_ROW;
    for (int32_t m : messages) row += CELL_LEFT + Font(REPORT_GREY, ReportEncodedMessage(m)) + L"</TD>";
    return row + L"</TR>";
}

// A sub-task's row: its tag, and its outline number to tell apart sub-tasks with one tag.
std::wstring ChildRow(const TaskRecord* child)
{
    // Zeroed, so the cell is simply empty if no outline number gets written.
    char number[256] = {};
    TaskOutlineNumber(child, number, sizeof number);
    return std::wstring(REPORT_DATA_ROW) + SPAN4_LEFT + Font(REPORT_BLACK, HtmlEncode(ReportTag(child))) + L"</TD>" +
           CELL_LEFT + Font(REPORT_BLACK, HtmlEncode(Utf8ToWide(number))) + L"</TD></TR>";
}

// The rows arrive as finished HTML, so the caller must count them. With no sub-tasks the table
// still appears, with [0] in its heading.
std::wstring ChildTable(int32_t heading, int count, const std::wstring& rows)
{
    return std::wstring(REPORT_TABLE) + REPORT_SECTION_ROW + SPAN5_LEFT + Font(REPORT_WHITE, ReportEncodedMessage(heading)) +
           ReportFixedFont(REPORT_WHITE) + ReportInteger(" [%ld]", count) + L"</FONT></TD></TR>" + REPORT_HEADER_ROW +
           SPAN4_LEFT + Font(REPORT_WHITE, ReportEncodedMessage(840)) + L"</TD>" + CELL_LEFT +
           Font(REPORT_WHITE, ReportEncodedMessage(672)) + L"</TD></TR>" + rows + L"</TABLE>";
}

}  // namespace

std::wstring ElementReport(const TaskRecord* task)
{
    std::wstring title = std::wstring(REPORT_TABLE) + REPORT_TITLE_ROW + SPAN5_CENTRE +
                         Font(REPORT_WHITE, ReportEncodedMessage(683) + L" [" + ReportEncodedMessage(343) + L"]") +
                         L"</TD></TR>" + REPORT_SECTION_ROW + SPAN5_LEFT + Font(REPORT_WHITE, ReportEncodedMessage(672)) +
                         L"</TD></TR>" + REPORT_DATA_ROW + SPAN4_LEFT +
                         Font(REPORT_GREY, ReportEncodedMessage(840) + L": ") +
                         Font(REPORT_BLACK, HtmlEncode(ReportTag(task))) + L"</TD>" + CELL_LEFT +
                         Font(REPORT_GREY, ReportEncodedMessage(690) + L": ") + ReportFixedFont(REPORT_BLACK) +
                         HtmlEncode(ReportNumber("%.2f", TaskExpense(task))) + L"</FONT></TD></TR>" +
                         LabelRow({761, 861, 739, 830, 939}) + LabelRow({529, 530, 532, 533, 695}) + L"</TABLE>";
    std::wstring operations, commitments;
    int operationCount = 0, commitmentCount = 0;
    // One pass over the direct children sorts them into two lists, each in the order of the task's
    // own list. Children of other types are left out, and deeper descendants are not visited.
    for (TaskRecord* child : ListItems<TaskRecord>(task->children)) {
        if (child->type == 5) {
            operations += ChildRow(child);
            ++operationCount;
        } else if (child->type == 6) {
            commitments += ChildRow(child);
            ++commitmentCount;
        }
    }
    return ReportPageOpening() + title + ChildTable(755, operationCount, operations) +
           ChildTable(650, commitmentCount, commitments) + L"</BODY></HTML>";
}

int ElementReportForSelection(const List* selection, std::wstring* page)
{
    // Cleared before any return, so a page left from an earlier call cannot be taken for this
    // selection's report.
    page->clear();
    if (!selection || selection->count != 1) return 0;
    const auto* header = static_cast<const ElementHeader*>(ListItemAt(selection, 0));
    // The kind must be checked before the cast: a selection can hold other elements, and the type
    // field belongs to TaskRecord.
    if (header->kind == KIND_TASK) {
        const auto* task = reinterpret_cast<const TaskRecord*>(header);
        if (task->type == 3) *page = ElementReport(task);
    }
    return 1;
}

void ShowElementReport()
{
    List* selection = ListCreate(nullptr, nullptr);
    SelectedObjectsInView(selection);
    std::wstring page;
    const int one = ElementReportForSelection(selection, &page);
    // The page holds its own text by now, so the list can go before publishing.
    ListDestroy(&selection);
    if (one && !page.empty()) {
        PublishReport(page);
        return;
    }
    // Not the one operation task the report is about: the page says what to select rather
    // than showing nothing. One object of another kind still leaves nothing to export.
    if (one) ReplyBufferSet("", 0);
    if (g_ports.showReportPage) g_ports.showReportPage(ReportBannerPage(MSG_SELECT_TASKS));
}
