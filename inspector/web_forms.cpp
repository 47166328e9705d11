#include "inspector/web_forms.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <wx/string.h>

#include "base/list.h"
#include "base/tool_ids.h"
#include "model/document.h"
#include "model/messages.h"
#include "model/settings.h"
#include "model/text.h"
#include "web/plugin_exchanges.h"
#include "widgets/report_html.h"

namespace {

constexpr int32_t MSG_INFORMATION = 185, MSG_RECORD = 790;

InspectorRow TextRow(const std::wstring& label, const std::wstring& value)
{
    InspectorRow row;
    row.label = label;
    row.value = value;
    row.editor = EDITOR_TEXT;
    return row;
}

// Every "-" separates two names: a leading, doubled or trailing one gives an empty name;
// an empty text gives none.
std::vector<std::wstring> FieldNames(const std::wstring& text)
{
    std::vector<std::wstring> names;
    if (text.empty()) return names;
    size_t start = 0;
    for (size_t dash = text.find(L'-'); dash != std::wstring::npos; dash = text.find(L'-', start)) {
        names.push_back(text.substr(start, dash - start));
        start = dash + 1;
    }
    names.push_back(text.substr(start));
    return names;
}

std::vector<std::string> RecordItems()
{
    std::vector<std::string> items;
    if (!g_document || !g_document->webFormFields) return items;
    for (ListNode* n = g_document->webFormFields->head; n; n = n->next)
        items.emplace_back(n->item ? static_cast<const char*>(n->item) : "");
    return items;
}

std::wstring Trimmed(const std::wstring& s) { return wxString(s).Strip(wxString::both).ToStdWstring(); }

// Puts `text` in place of the list's item `index`, sized to the text.
void ReplaceItem(List* list, int32_t index, const std::string& text)
{
    ListNode* node = ListNodeAt(list, static_cast<uint32_t>(index));
    if (!node) return;
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (!copy) return;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    std::free(node->item);
    node->item = copy;
}

int32_t PostRecordForm(const InspectorForm& form, int32_t row, const std::wstring& typed)
{
    DocumentState* d = g_document;
    const std::vector<std::string> items = RecordItems();
    // The body carries the cell as the grid holds it; the kept value is trimmed, as the
    // refill will show it.
    std::vector<std::string> values;
    for (size_t k = 0; k < form.rows.size(); k++)
        values.push_back(Utf8FromWide(static_cast<int32_t>(k) + 1 == row ? typed : form.rows[k].value));
    std::string rewritten;
    const std::string body = PluginRecordBody(d->currentUser ? d->currentUser->name : "", items, values, g_language,
                                              row, Utf8FromWide(Trimmed(typed)), &rewritten);
    if (row >= 1 && row < static_cast<int32_t>(items.size())) ReplaceItem(d->webFormFields, row, rewritten);
    PostPluginForm(body);
    return 0;
}

}  // namespace

bool WebFormHas(int32_t editMode) { return editMode == TOOL_INFORMATION || editMode == TOOL_WEB_RECORD_FORM; }

bool WebFormFill(int32_t editMode, InspectorForm& form)
{
    if (!WebFormHas(editMode)) return false;
    form.rows.clear();
    if (editMode == TOOL_INFORMATION) {
        form.title = MSG_INFORMATION;
        for (const std::wstring& name : FieldNames(Utf8ToWide(g_informationFields.c_str())))
            form.rows.push_back(TextRow(name, L""));
        return true;
    }
    form.title = MSG_RECORD;
    // The first item names the record; the rows are the items after it.
    const std::vector<std::string> items = RecordItems();
    for (size_t k = 1; k < items.size(); k++) {
        const std::wstring item = Utf8ToWide(items[k].c_str());
        const size_t tab = item.find(L'\t');
        if (tab == std::wstring::npos) form.rows.push_back(TextRow(item, item));
        else form.rows.push_back(TextRow(item.substr(0, tab), item.substr(tab + 1)));
    }
    return true;
}

int32_t WebFormEdit(const InspectorForm& form, int32_t row, const std::wstring& typed)
{
    if (!g_document || row < 1 || row > static_cast<int32_t>(form.rows.size())) return 0;
    if (form.editMode == TOOL_INFORMATION) {
        // Only the edited value goes: the server knows its fields by the form's path.
        PluginQueryInformation(Utf8FromWide(Trimmed(typed)));
        return 0;
    }
    if (form.editMode == TOOL_WEB_RECORD_FORM) return PostRecordForm(form, row, typed);
    return 0;
}
