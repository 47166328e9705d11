#pragma once
// The project browser: a tree of the floors, elevations and cameras of the document, the
// topics that scripts add and the users of the collaboration. Choosing a floor, elevation
// or camera makes it current through the tools, so that the change is undoable; choosing
// a topic runs the script procedure of that name.
#include <cstdint>

#include <wx/panel.h>
#include <wx/treectrl.h>

#include "mainwindow/loop_pass.h"

class wxImageList;

// What a tree item stands for. Fixed nodes carry none.
class qoBrowserItem : public wxTreeItemData {
public:
    qoBrowserItem(int32_t kind, int32_t id) : m_kind(kind), m_id(id) {}
    int32_t GetKind() const { return m_kind; }
    // The element id of the floor, elevation or camera; a user's index; -1 for a topic.
    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }

private:
    int32_t m_kind;
    int32_t m_id;
};

class qoBrowserPage : public wxPanel {
public:
    qoBrowserPage(wxWindow* parent, wxWindowID id);

    // Every item anew: the fixed nodes, then the four branches.
    void RefreshBrowser();
    // Deletes every item and adds the fixed nodes.
    void BuildRoots();
    // The branches named in kindMask (BrowserKind bits): listed again (rebuild 1), or only
    // their labels and icons renewed (0). The users' branch is always listed again.
    void FillBranches(int32_t kindMask, int32_t rebuild);
    // The branches named in kindMask listed when the loop comes round, once for the records
    // then held, however many times they are asked for meanwhile: the kinds asked gathered,
    // listed again where any asked it.
    void FillBranchesLater(int32_t kindMask, int32_t rebuild);
    // A subtopic under a topic (both UTF-8), or under the Topic node itself when the topic
    // is blank; each added once. A blank subtopic adds nothing.
    void AddTopic(const char* topic, const char* subtopic);

    wxTreeCtrl* GetTree() const { return m_tree; }

private:
    void OnTreeSelect(wxTreeEvent& event);
    // The fixed node at `index` below `parent`; invalid when the tree has no such node.
    wxTreeItemId FixedNode(const wxTreeItemId& parent, size_t index) const;
    void FillBranch(const wxTreeItemId& node, int32_t kind, bool rebuild);
    // The child of `parent` whose label is exactly `label`; invalid when there is none.
    wxTreeItemId ChildLabelled(const wxTreeItemId& parent, const wxString& label) const;

    wxTreeCtrl* m_tree = nullptr;
    // Items are deleted and inserted while the branches are filled; the selection events
    // that raises are no user's choice.
    bool m_filling = false;
    // A text from outside that adds a user (or a floor, a camera) at each step, each asking
    // for its branch, does not return to the loop meanwhile: listed at each step, the branch
    // was made anew for every record, many times what the step costs. Nobody sees a listing
    // the next replaces before the loop comes round: it is made then, once.
    LoopPassOnce m_laterListing;
    int32_t m_laterKinds = 0;
    int32_t m_laterRebuild = 0;

    wxDECLARE_EVENT_TABLE();
};

// The browser's image list: 23 pictures of 16 x 16 pixels with masks, in BrowserIcon order.
wxImageList* MakeBrowserImages();
