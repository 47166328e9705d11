/*
 * Shows the document's floors, elevations, cameras and users, with the topics that scripts add, as
 * a tree, and turns a choice in it into tool runs or a script call. BuildRoots lays down the fixed
 * nodes, which are later found by position, so it has to run before a branch can be filled.
 * BrowserBranchRows then supplies the rows, and FillBranch makes them items that hold a kind and
 * an id rather than a pointer. OnTreeSelect goes the other way: it looks the record up by that id,
 * puts a text in g_toolText and runs a tool. m_filling keeps that handler quiet while nodes and
 * branches are rebuilt.
 */
#include "mainwindow/browser_page.h"

#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>

#include "base/services.h"
#include "base/tool_ids.h"
#include "base/window_ports.h"
#include "mainwindow/browser_rows.h"
#include "mainwindow/display_commands.h"
#include "model/document.h"
#include "model/element.h"
#include "tools/tool_dispatcher.h"
#include "widgets/texts.h"

namespace {

// The event table below is keyed on this id, so the tree has to be created with it for its events
// to reach OnTreeSelect.
constexpr wxWindowID TREE_ID = 1101;

// The fixed nodes: their places below their parents, labels and icons.
enum FixedPlace : size_t { PLACE_GEOMETRAL = 0, PLACE_TOPIC = 1, PLACE_COLLABORATION = 2 };
// The values are child positions in the order in which BuildRoots appends the nodes. Reordering
// the appends without changing these would put rows under the wrong node.
enum GeometralPlace : size_t { PLACE_FLOOR = 0, PLACE_ELEVATION = 1, PLACE_PERSPECTIVE = 2 };

}  // namespace

// Selection and activation share one handler, which looks at the event type only to give an
// activated floor its extra step.
wxBEGIN_EVENT_TABLE(qoBrowserPage, wxPanel)
    EVT_TREE_SEL_CHANGED(TREE_ID, qoBrowserPage::OnTreeSelect)
    EVT_TREE_ITEM_ACTIVATED(TREE_ID, qoBrowserPage::OnTreeSelect)
wxEND_EVENT_TABLE()

qoBrowserPage::qoBrowserPage(wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel")
{
    m_tree = new wxTreeCtrl(this, TREE_ID, wxDefaultPosition, wxDefaultSize,
                            wxTR_HAS_BUTTONS | wxTR_NO_LINES | wxTR_LINES_AT_ROOT | wxTR_HAS_VARIABLE_ROW_HEIGHT |
                                wxTR_HIDE_ROOT,
                            wxDefaultValidator, "treeCtrl");
    m_tree->SetBackgroundColour(*wxLIGHT_GREY);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tree, 1, wxEXPAND);
    SetSizer(sizer);
    // AssignImageList passes ownership to the tree, which deletes the list with itself;
    // SetImageList would leave that to the page.
    m_tree->AssignImageList(MakeBrowserImages());
}

void qoBrowserPage::RefreshBrowser()
{
    // The roots come first because FillBranches looks for its parent nodes by position and skips
    // those it does not find.
    BuildRoots();
    FillBranches(BROWSER_ALL_BRANCHES, 1);
}

void qoBrowserPage::BuildRoots()
{
    m_filling = true;
    m_tree->DeleteAllItems();
    wxTreeItemId root = m_tree->AddRoot("", BROWSER_ICON_ROOT);
    // The second icon shows while the node is expanded. No item data is attached, and by that
    // OnTreeSelect knows a fixed node and passes it over.
    auto node = [&](const wxTreeItemId& parent, int32_t label, int32_t icon, int32_t openIcon) {
        wxTreeItemId item = m_tree->AppendItem(parent, MessageText(label), icon);
        m_tree->SetItemImage(item, openIcon, wxTreeItemIcon_Expanded);
        return item;
    };
    wxTreeItemId geometral = node(root, 697, BROWSER_ICON_ROOT, BROWSER_ICON_GEOMETRAL_OPEN);
    node(geometral, 152, BROWSER_ICON_FLOOR_NODE, BROWSER_ICON_FLOOR_NODE_OPEN);
    node(geometral, 154, BROWSER_ICON_ELEVATION_NODE, BROWSER_ICON_ELEVATION_NODE_OPEN);
    node(geometral, 156, BROWSER_ICON_PERSPECTIVE_NODE, BROWSER_ICON_PERSPECTIVE_NODE_OPEN);
    wxTreeItemId topic = node(root, 858, BROWSER_ICON_TOPIC_NODE, BROWSER_ICON_TOPIC_NODE_OPEN);
    wxTreeItemId users = node(root, 649, BROWSER_ICON_USERS_NODE, BROWSER_ICON_USERS_NODE_OPEN);
    m_tree->Expand(geometral);
    m_tree->Expand(topic);
    m_tree->Expand(users);
    m_filling = false;
}

wxTreeItemId qoBrowserPage::FixedNode(const wxTreeItemId& parent, size_t index) const
{
    // An invalid parent gives an invalid result, so lookups can be chained without a test between
    // them. Index 2 takes the first child and steps on twice; running out of children ends in an
    // invalid item too.
    if (!parent.IsOk()) return wxTreeItemId();
    wxTreeItemIdValue cookie;
    wxTreeItemId child = m_tree->GetFirstChild(parent, cookie);
    for (size_t i = 0; i < index && child.IsOk(); ++i) child = m_tree->GetNextChild(parent, cookie);
    return child;
}

void qoBrowserPage::FillBranches(int32_t kindMask, int32_t rebuild)
{
    // Kept so that the document's current tool is the same after the listing as before it.
    const int32_t savedTool = g_document ? g_document->currentTool : 0;
    wxTreeItemId root = m_tree->GetRootItem();
    wxTreeItemId geometral = FixedNode(root, PLACE_GEOMETRAL);
    const struct {
        int32_t kind;
        wxTreeItemId node;
    } branches[] = {
        {BROWSER_FLOOR, FixedNode(geometral, PLACE_FLOOR)},
        {BROWSER_ELEVATION, FixedNode(geometral, PLACE_ELEVATION)},
        {BROWSER_CAMERA, FixedNode(geometral, PLACE_PERSPECTIVE)},
        {BROWSER_USER, FixedNode(root, PLACE_COLLABORATION)},
    };
    m_filling = true;
    for (const auto& branch : branches) {
        // The mask may name several branches, but FillBranch takes one kind at a time, because
        // BrowserBranchRows answers a combination of bits with no rows.
        if (!(kindMask & branch.kind) || !branch.node.IsOk()) continue;
        FillBranch(branch.node, branch.kind, rebuild != 0 || branch.kind == BROWSER_USER);
    }
    m_filling = false;
    if (g_document) g_document->currentTool = savedTool;
}

void qoBrowserPage::FillBranchesLater(int32_t kindMask, int32_t rebuild)
{
    // Requests add up until the listing runs: floors with rebuild 0 and then cameras with rebuild
    // 1 end as both kinds with rebuild 1, so the floors are listed again as well.
    m_laterKinds |= kindMask;
    m_laterRebuild |= rebuild;
    m_laterListing.Ask(this, [this] {
        // The gathered request is copied and cleared before the branches are filled, so that one
        // arriving during the filling starts a new gathering instead of being wiped out
        // afterwards.
        const int32_t kinds = m_laterKinds, again = m_laterRebuild;
        m_laterKinds = m_laterRebuild = 0;
        WindowPortAnswered(WINDOW_PORT_REFRESH_BROWSER_BRANCHES);
        FillBranches(kinds, again);
    });
}

void qoBrowserPage::FillBranch(const wxTreeItemId& node, int32_t kind, bool rebuild)
{
    // Rows and items are matched by position, not by id. Renewing in place therefore rewrites the
    // id along with the label and icon, which keeps items right even when the records changed
    // order but not number.
    const std::vector<BrowserRow> rows = BrowserBranchRows(g_document, kind);
    // Renewing in place needs one item per row; a branch whose records came or went since
    // is listed again instead, so that no item names a record that is gone.
    if (!rebuild && m_tree->GetChildrenCount(node, false) == rows.size()) {
        wxTreeItemIdValue cookie;
        wxTreeItemId child = m_tree->GetFirstChild(node, cookie);
        for (const BrowserRow& row : rows) {
            // The equal counts checked above guarantee a valid child for each row. An item without
            // browser data would keep its old text.
            if (auto* data = dynamic_cast<qoBrowserItem*>(m_tree->GetItemData(child))) {
                data->SetId(row.id);
                m_tree->SetItemText(child, TextFromUtf8(row.label));
                m_tree->SetItemImage(child, row.icon, wxTreeItemIcon_Normal);
                m_tree->SetItemImage(child, row.icon, wxTreeItemIcon_Selected);
            }
            child = m_tree->GetNextChild(node, cookie);
        }
        return;
    }
    if (kind != BROWSER_USER) m_tree->Collapse(node);
    // Deleting the items also deletes their qoBrowserItem data, so a data pointer taken before
    // this call must not be used after it.
    m_tree->DeleteChildren(node);
    for (const BrowserRow& row : rows)
        m_tree->AppendItem(node, TextFromUtf8(row.label), row.icon, -1, new qoBrowserItem(row.kind, row.id));
    m_tree->Expand(node);
}

wxTreeItemId qoBrowserPage::ChildLabelled(const wxTreeItemId& parent, const wxString& label) const
{
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = m_tree->GetFirstChild(parent, cookie); child.IsOk();
         child = m_tree->GetNextChild(parent, cookie)) {
        // Only direct children are compared, by exact text: case and surrounding blanks count.
        if (m_tree->GetItemText(child) == label) return child;
    }
    return wxTreeItemId();
}

void qoBrowserPage::AddTopic(const char* topic, const char* subtopic)
{
    const std::string topicText = topic ? topic : "";
    const std::string subtopicText = subtopic ? subtopic : "";
    // Tested before the topic is looked up, so a blank subtopic does not leave an empty topic
    // behind. Stripping serves the blank test alone; the labels keep the text as given, so "Walls"
    // and " Walls" become two items.
    if (BrowserStripped(subtopicText).empty()) return;
    wxTreeItemId topics = FixedNode(m_tree->GetRootItem(), PLACE_TOPIC);
    if (!topics.IsOk()) return;
    const wxString subtopicLabel = TextFromUtf8(subtopicText);
    m_tree->Expand(topics);
    wxTreeItemId parent = topics;
    if (!BrowserStripped(topicText).empty()) {
        const wxString topicLabel = TextFromUtf8(topicText);
        parent = ChildLabelled(topics, topicLabel);
        if (!parent.IsOk()) {
            // The topic item carries data of its own, so choosing the folder evaluates its label
            // just as choosing a subtopic does.
            parent = m_tree->AppendItem(topics, topicLabel, BROWSER_ICON_TOPIC, -1, new qoBrowserItem(BROWSER_TOPIC, -1));
            m_tree->SetItemImage(parent, BROWSER_ICON_TOPIC_OPEN, wxTreeItemIcon_Expanded);
        }
    }
    // With a blank topic the parent is the Topic node itself, whose children include the topics. A
    // subtopic labelled like one of them then counts as present and is not added.
    if (!ChildLabelled(parent, subtopicLabel).IsOk())
        m_tree->AppendItem(parent, subtopicLabel, BROWSER_ICON_SUBTOPIC, -1, new qoBrowserItem(BROWSER_TOPIC, -1));
    m_tree->Expand(parent);
    // Expanded once more now that it has a child; the first call may have met it empty.
    m_tree->Expand(topics);
}

void qoBrowserPage::OnTreeSelect(wxTreeEvent& event)
{
    if (m_filling) return;
    const wxTreeItemId item = event.GetItem();
    auto* data = item.IsOk() ? dynamic_cast<qoBrowserItem*>(m_tree->GetItemData(item)) : nullptr;
    if (!data) return;
    event.Skip();
    DocumentState* d = g_document;
    if (!d) return;
    // The tools may list the branch again, deleting this item with its data.
    const int32_t kind = data->GetKind();
    const int32_t id = data->GetId();

    if (kind == BROWSER_TOPIC) {
        // The label is the script: " walls " is evaluated as "(walls)". Renaming a topic item
        // would thus change what it runs.
        const std::string label = BrowserStripped(std::string(m_tree->GetItemText(item).utf8_str()));
        EvaluateScript(("(" + label + ")").c_str(), 0);
        return;
    }
    if (kind == BROWSER_USER) return;

    // The item keeps an id: a record deleted since (and not yet relisted) is passed over.
    ElementHeader* record = BrowserRecord(kind, id);
    if (!record) return;
    // The text names the record to make current and the one current now, so it has to be composed
    // before the tool runs and changes the latter.
    std::string text = BrowserMakeCurrentText(d, record);
    std::snprintf(g_toolText, TOOL_TEXT_SIZE, "%s", text.c_str());
    if (kind == BROWSER_CAMERA) UpdateViews(VIEW_3D, REFRESH_PLAIN | REFRESH_RESET_3D);
    // A record that is already current needs no tool run, so activating an item that its selection
    // has just made current does not repeat the change.
    if (record != BrowserCurrentRecord(d, kind)) RunToolOnce(TOOL_GEOMETRAL);
    if (event.GetEventType() == wxEVT_TREE_ITEM_ACTIVATED && kind == BROWSER_FLOOR) RunToolOnce(TOOL_MOVE_TO_FLOOR);

    // The inspector shows the record as the selection tool shows the object under the
    // pointer; the record's selection and the current tool stay as they were.
    record = BrowserRecord(kind, id);
    // The lookup is repeated because the tools have run since: the earlier pointer may be stale,
    // and the document is tested again for the same reason.
    if (!record || !g_document) return;
    const int32_t savedTool = g_document->currentTool;
    const int32_t savedSelected = record->selected;
    // The page has to be updated between these assignments and the two that restore them. The
    // pointed object is not put back: it stays this record.
    record->selected = 1;
    g_document->pointed = record;
    g_document->currentTool = TOOL_SELECTION;
    UpdateParameterPage();
    record->selected = savedSelected;
    g_document->currentTool = savedTool;
}

// ---- The pictures -------------------------------------------------------------------

namespace {

// The 16 x 16 pictures: black outlines filled white, or light grey for the open node,
// the current item and the active user.
void DrawBrowserIcon(wxDC& dc, int32_t index)
{
    // The parity test relies on the order of BrowserIcon, where an odd index below
    // BROWSER_ICON_SUBTOPIC is the second picture of a pair. Inserting a single picture there
    // would swap white and grey for the ones after it.
    const bool grey = index == BROWSER_ICON_GEOMETRAL_OPEN || index == BROWSER_ICON_USER_ACTIVE ||
                      (index < BROWSER_ICON_SUBTOPIC && index % 2 == 1);
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(grey ? wxBrush(wxColour(0xC8, 0xC8, 0xC8)) : *wxWHITE_BRUSH);
    switch (index) {
    case BROWSER_ICON_ROOT:
    case BROWSER_ICON_GEOMETRAL_OPEN: {  // two axes meeting in a corner
        dc.DrawRectangle(2, 2, 3, 12);
        dc.DrawRectangle(2, 11, 12, 3);
        break;
    }
    case BROWSER_ICON_FLOOR_NODE:
    case BROWSER_ICON_FLOOR_NODE_OPEN:  // a plan of blocks
        dc.DrawRectangle(1, 1, 14, 14);
        // The blocks share outlines instead of doubling them: this one covers x 1 to 8 and y 1 to
        // 7, and the next starts at pixel (8, 7).
        dc.DrawRectangle(1, 1, 8, 7);
        dc.DrawRectangle(8, 7, 7, 8);
        break;
    case BROWSER_ICON_FLOOR:
    case BROWSER_ICON_FLOOR_CURRENT:  // a circle with cross hairs
        dc.DrawCircle(8, 8, 6);
        // The hairs follow the circle because its fill would cover them.
        dc.DrawLine(8, 0, 8, 16);
        dc.DrawLine(0, 8, 16, 8);
        break;
    case BROWSER_ICON_ELEVATION_NODE:
    case BROWSER_ICON_ELEVATION_NODE_OPEN: {  // a house
        wxPoint house[] = {{2, 7}, {8, 1}, {14, 7}, {13, 7}, {13, 14}, {3, 14}, {3, 7}};
        dc.DrawPolygon(7, house);
        dc.DrawRectangle(7, 9, 3, 5);
        break;
    }
    case BROWSER_ICON_ELEVATION:
    case BROWSER_ICON_ELEVATION_CURRENT:  // a lens over a corner
        dc.DrawLine(1, 14, 14, 14);
        dc.DrawLine(1, 14, 1, 1);
        dc.DrawCircle(8, 7, 4);
        dc.DrawLine(11, 10, 14, 13);
        break;
    case BROWSER_ICON_PERSPECTIVE_NODE:
    case BROWSER_ICON_PERSPECTIVE_NODE_OPEN: {  // a heart-like chevron
        wxPoint chevron[] = {{1, 5}, {4, 2}, {8, 5}, {12, 2}, {15, 5}, {8, 14}};
        dc.DrawPolygon(6, chevron);
        break;
    }
    case BROWSER_ICON_CAMERA:
    case BROWSER_ICON_CAMERA_CURRENT:  // a camera on a tripod
        dc.DrawRectangle(2, 2, 10, 7);
        dc.DrawRectangle(12, 4, 3, 3);
        dc.DrawLine(7, 9, 3, 15);
        dc.DrawLine(7, 9, 7, 15);
        dc.DrawLine(7, 9, 11, 15);
        break;
    case BROWSER_ICON_TOPIC_NODE:
    case BROWSER_ICON_TOPIC_NODE_OPEN: {  // a sheet with a triangle
        dc.DrawRectangle(2, 1, 12, 14);
        wxPoint triangle[] = {{5, 11}, {8, 5}, {11, 11}};
        dc.DrawPolygon(3, triangle);
        break;
    }
    case BROWSER_ICON_TOPIC: {  // a closed folder
        wxPoint folder[] = {{1, 3}, {6, 3}, {7, 5}, {15, 5}, {15, 14}, {1, 14}};
        dc.DrawPolygon(6, folder);
        break;
    }
    case BROWSER_ICON_TOPIC_OPEN: {  // an open folder
        wxPoint back[] = {{1, 3}, {6, 3}, {7, 5}, {13, 5}, {13, 14}, {1, 14}};
        dc.DrawPolygon(6, back);
        // Drawn after the back so that its fill hides the back's lower part.
        wxPoint front[] = {{3, 8}, {15, 8}, {13, 14}, {1, 14}};
        dc.DrawPolygon(4, front);
        break;
    }
    case BROWSER_ICON_SUBTOPIC:  // a written page
        dc.DrawRectangle(3, 1, 10, 14);
        // Gives three lines of writing, at y 4, 7 and 10; the next step, 13, is past the limit.
        for (int y = 4; y <= 12; y += 3) dc.DrawLine(5, y, 11, y);
        break;
    case BROWSER_ICON_USERS_NODE:
    case BROWSER_ICON_USERS_NODE_OPEN:  // a group of people
        dc.DrawCircle(5, 5, 2);
        dc.DrawCircle(11, 5, 2);
        dc.DrawRectangle(2, 9, 6, 6);
        dc.DrawRectangle(8, 9, 6, 6);
        break;
    // Both user pictures end here, the active one differing by its grey fill alone.
    default:  // a monitor
        dc.DrawRectangle(1, 2, 14, 9);
        dc.DrawRectangle(6, 11, 4, 2);
        dc.DrawLine(3, 14, 13, 14);
        break;
    }
}

}  // namespace

wxImageList* MakeBrowserImages()
{
    auto* images = new wxImageList(16, 16, true, BROWSER_ICON_COUNT);
    // Pixels of this colour become transparent, so no picture may draw with it; the pens and
    // brushes above use black, white and grey.
    const wxColour key(0xFF, 0x00, 0xFF);
    for (int32_t i = 0; i < BROWSER_ICON_COUNT; ++i) {
        wxBitmap bitmap(16, 16, 24);
        {
            // The inner block ends the drawing context before the bitmap is added, since a bitmap
            // should not be used elsewhere while it is still selected into one.
            wxMemoryDC dc(bitmap);
            // Smoothed edges would blend the outlines into the masked colour.
            if (wxGraphicsContext* gc = dc.GetGraphicsContext()) gc->SetAntialiasMode(wxANTIALIAS_NONE);
            dc.SetBackground(wxBrush(key));
            dc.Clear();
            DrawBrowserIcon(dc, i);
        }
        // Pictures are added in index order, which makes a BrowserIcon value usable directly as
        // the tree's image number.
        images->Add(bitmap, key);
    }
    return images;
}
