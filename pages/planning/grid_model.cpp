/*
 * Builds the cell tables and edits that grid pages exchange with the document, and carries an edit
 * out through the tool dispatcher. An edit built by GridPost or GridRefuse is plain data and
 * changes nothing until GridEditRun takes it. The dispatched tool gets its text and number through
 * the shared g_toolText and g_toolValue, so both are set before the dispatch.
 */
#include "pages/planning/grid_model.h"

#include <cstdio>
#include <cwchar>
#include <cstdlib>
#include <cmath>

#include "base/services.h"
#include "base/list.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/text.h"
#include "model/selection.h"
#include "tools/tool_dispatcher.h"

void GridFill::Resize(int32_t r, int32_t c)
{
    rows = r;
    columns = c;
    cells.assign(static_cast<size_t>(r) * c, GridCell{});
    columnWidths.assign(c, 0);
}

// A position outside the table is skipped, so a page may write a heading for a column its fill
// turned out not to have. Old choices are cleared, so SetChoice has to add its own after this
// call.
void GridFill::Set(int32_t r, int32_t c, const std::string& text, GridCellLook look)
{
    if (r < 0 || c < 0 || r >= rows || c >= columns) return;
    GridCell& cell = At(r, c);
    cell.text = text;
    cell.look = look;
    cell.choices.clear();
}

void GridFill::SetChoice(int32_t r, int32_t c, const std::string& text, const std::vector<std::string>& choices)
{
    Set(r, c, text, GRID_CHOICE);
    if (r >= 0 && c >= 0 && r < rows && c < columns) At(r, c).choices = choices;
}

std::string GridTrim(const std::string& text)
{
    const char* blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

double GridNumber(const std::string& text)
{
    // strtod reads the leading number; the numeric locale stays "C" whatever the language.
    const double v = std::strtod(text.c_str(), nullptr);
    // Infinity and NaN become 0, and so does an overflowing text such as "1e999", which strtod
    // reads as infinity.
    return std::isfinite(v) ? v : 0;
}

// Strictly less, since the terminating null takes the last byte of the buffer.
bool GridTextFits(const std::string& text) { return text.size() < static_cast<size_t>(TOOL_TEXT_SIZE); }

GridEdit GridPost(int32_t tool, int32_t x, int32_t y, const std::string& text)
{
    GridEdit edit;
    edit.tool = tool;
    edit.x = x;
    edit.y = y;
    edit.text = GridTrim(text);
    edit.value = GridNumber(edit.text);
    return edit;
}

GridEdit GridRefuse(int32_t message)
{
    GridEdit edit;
    edit.refusal = message;
    return edit;
}

void GridEditRun(const GridEdit& edit)
{
    if (edit.refusal) {
        ShowPrompt(edit.refusal, "");
        return;
    }
    if (!edit.tool || !g_document) return;
    std::snprintf(g_toolText, sizeof g_toolText, "%s", edit.text.c_str());
    g_toolValue = edit.value;
    // An index past the end of the list leaves the current task as it was, and the tool still
    // runs.
    if (edit.task >= 0) {
        ListNode* n = (g_document->tasks ? g_document->tasks->head : nullptr);
        for (int32_t i = 0; n && i < edit.task; ++i) n = n->next;
        if (n) DocumentSetCurrentTask(static_cast<TaskRecord*>(n->item));
    }
    const int32_t saved = g_document->currentTool;
    g_document->currentTool = edit.tool;
    ToolDispatcher(edit.x, edit.y, 2);
    // Tested again in case the tool left no document open.
    if (g_document) g_document->currentTool = saved;
}

std::string GridMessage(int32_t k)
{
    const wchar_t* text = GetMessageRaw(k);
    if (!text) return "";
    return Utf8FromWide(text);
}

void* GridListItem(const List* list, int32_t index)
{
    if (!list || index < 0) return nullptr;
    ListNode* n = list->head;
    for (int32_t i = 0; n && i < index; ++i) n = n->next;
    return n ? n->item : nullptr;
}
