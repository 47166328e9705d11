/*
 * Builds one HTML page as a string: the opening, two title rows, a header row and the data rows.
 * TasksReport starts from the first item of the document's task list, and TasksReportRows walks
 * down from there through the children. An empty result of that walk is what tells TasksReport
 * that nothing was selected.
 */
#include "reports/tasks_report.h"

#include <cmath>

#include "base/list.h"
#include "model/document.h"
#include "model/task.h"
#include "model/text.h"
#include "widgets/report_html.h"

namespace {

// The content goes into the markup as it stands, so text that may hold markup characters is
// encoded by the caller. The font argument has to open the FONT tag that is closed here.
std::wstring Cell(const std::wstring& font, const std::wstring& content)
{
    return L"<TD ALIGN=CENTER VALIGN=TOP NOSAVE>" + font + content + L"</FONT></TD>";
}

std::wstring Wide(int32_t message)
{
    return L"<TR BGCOLOR='#" + std::wstring(message == 843 ? L"717071" : L"919191") +
           L"' NOSAVE><TD ALIGN=CENTER VALIGN=TOP COLSPAN=14 NOSAVE>" + ReportFont(REPORT_WHITE) +
           ReportEncodedMessage(message) + L"</FONT></TD></TR>";
}

// The order must match the cells that TasksReportRows writes one by one. A column added or removed
// here also changes those cells and the two COLSPAN=14 values.
constexpr int32_t COLUMNS[14] = {792, 840, 664, 653, 864, 528, 531, 681, 774, 933, 934, 935, 936, 361};

// A missing list counts as an empty one, so the cell shows 0.
long Count(const List* list) { return list ? static_cast<long>(list->count) : 0; }

}  // namespace

std::wstring TasksReportRows(const TaskRecord* task)
{
    std::wstring rows;
    // An unselected task adds no row of its own, but its children are still visited below.
    if (task->selected) {
        const std::wstring fixed = ReportFixedFont(REPORT_BLACK);
        char number[256] = {};
        TaskOutlineNumber(task, number, sizeof number);
        rows += REPORT_DATA_ROW;
        rows += Cell(fixed, Utf8ToWide(number));  // digits and dots only
        rows += Cell(ReportFont(REPORT_BLACK), HtmlEncode(ReportTag(task)));
        rows += Cell(fixed, HtmlEncode(ReportNumber("%.2f", TaskCost(task))));
        rows += Cell(fixed, HtmlEncode(ReportNumber("%.2f%%", TaskCompletion(task))));
        rows += Cell(fixed, HtmlEncode(ReportNumber("%.2f", TaskEarnedValue(task))));
        rows += Cell(fixed, HtmlEncode(ReportDate(task->start.x)));
        rows += Cell(fixed, HtmlEncode(ReportDate(task->end.x)));
        // The cast drops the fraction and fabs the sign: a start of 10.0 and an end of 12.75 give
        // 2, and so do the same dates swapped.
        rows += Cell(fixed, ReportInteger("%ld", static_cast<long>(std::fabs(task->end.x - task->start.x))));
        rows += Cell(fixed, ReportInteger("%ld", Count(task->elements)));
        rows += Cell(fixed, HtmlEncode(ReportDate(TaskEarlyStart(task))));
        rows += Cell(fixed, HtmlEncode(ReportDate(TaskLateStart(task))));
        rows += Cell(fixed, HtmlEncode(ReportDate(TaskEarlyFinish(task))));
        rows += Cell(fixed, HtmlEncode(ReportDate(TaskLateFinish(task))));
        rows += Cell(fixed, ReportInteger("%ld", Count(task->dependencies)));
        rows += L"</TR>";
    }
    // Children follow their parent's row, which gives outline order; the recursion goes as deep as
    // the task tree.
    if (task->children)
        for (const TaskRecord* child : ListItems<TaskRecord>(task->children)) rows += TasksReportRows(child);
    return rows;
}

std::wstring TasksReport()
{
    std::wstring page = ReportPageOpening() + REPORT_TABLE + Wide(843) + Wide(842) + REPORT_HEADER_ROW;
    for (int32_t m : COLUMNS) page += Cell(ReportFont(REPORT_WHITE), ReportEncodedMessage(m));
    page += L"</TR>";
    std::wstring rows;
    if (g_document->tasks && g_document->tasks->count > 0)
        rows = TasksReportRows(ListItemAs<TaskRecord>(g_document->tasks, 0));
    // Rows are for selected tasks only: without any, the page says how to get some.
    if (rows.empty())
        rows = std::wstring(REPORT_DATA_ROW) + L"<TD ALIGN=CENTER VALIGN=TOP COLSPAN=14 NOSAVE>" +
               ReportFont(REPORT_BLACK) + ReportEncodedMessage(MSG_SELECT_TASKS) + L"</FONT></TD></TR>";
    return page + rows + L"</TABLE></BODY></HTML>";
}
