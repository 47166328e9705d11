#pragma once
// The project browser's rows apart from the tree control: which items each branch lists,
// in which order, with which label and icon, and the text with which choosing one asks
// the tools to make its record current.
#include <cstdint>
#include <string>
#include <vector>

struct DocumentState;
struct ElementHeader;

// The browser's 23 icons, by index in its image list.
enum BrowserIcon : int32_t {
    BROWSER_ICON_ROOT = 0,
    BROWSER_ICON_GEOMETRAL_OPEN = 1,
    BROWSER_ICON_FLOOR_NODE = 2,
    BROWSER_ICON_FLOOR_NODE_OPEN = 3,
    BROWSER_ICON_FLOOR = 4,
    BROWSER_ICON_FLOOR_CURRENT = 5,
    BROWSER_ICON_ELEVATION_NODE = 6,
    BROWSER_ICON_ELEVATION_NODE_OPEN = 7,
    BROWSER_ICON_ELEVATION = 8,
    BROWSER_ICON_ELEVATION_CURRENT = 9,
    BROWSER_ICON_PERSPECTIVE_NODE = 10,
    BROWSER_ICON_PERSPECTIVE_NODE_OPEN = 11,
    BROWSER_ICON_CAMERA = 12,
    BROWSER_ICON_CAMERA_CURRENT = 13,
    BROWSER_ICON_TOPIC_NODE = 14,
    BROWSER_ICON_TOPIC_NODE_OPEN = 15,
    BROWSER_ICON_TOPIC = 16,
    BROWSER_ICON_TOPIC_OPEN = 17,
    BROWSER_ICON_SUBTOPIC = 18,
    BROWSER_ICON_USERS_NODE = 19,
    BROWSER_ICON_USERS_NODE_OPEN = 20,
    BROWSER_ICON_USER = 21,
    BROWSER_ICON_USER_ACTIVE = 22,
    BROWSER_ICON_COUNT = 23,
};

// What an item stands for: the element kind bits of floors, elevations and cameras, and
// two kinds of the browser's own.
enum BrowserKind : int32_t {
    BROWSER_CAMERA = 0x4,
    BROWSER_ELEVATION = 0x40,
    BROWSER_FLOOR = 0x80,
    BROWSER_TOPIC = 0x800000,
    BROWSER_USER = 0x1000000,
};

// The kinds of FillBranches' mask, all together.
constexpr int32_t BROWSER_ALL_BRANCHES = BROWSER_FLOOR | BROWSER_ELEVATION | BROWSER_CAMERA | BROWSER_USER;

struct BrowserRow {
    std::string label;  // UTF-8
    int32_t icon;
    int32_t kind;
    // The record's element id; for a user, its index in the user list. Items keep this
    // and look the record up when chosen, so a record freed since is simply not found.
    int32_t id;
};

// The rows of one branch (BROWSER_FLOOR, BROWSER_ELEVATION, BROWSER_CAMERA or
// BROWSER_USER), in tree order. Floors come from the highest down, numbered from the
// floor nearest level 0, with their levels relative to the current user's origin.
std::vector<BrowserRow> BrowserBranchRows(const DocumentState* document, int32_t kind);

// A floor's label: its name, then " [number، level]" with the level to two decimals.
std::string BrowserFloorLabel(const char* name, int32_t number, double level);
// The name the browser shows for an element: its first attribute text, or "".
const char* BrowserElementName(const ElementHeader* element);

// The record an item of `kind` stands for, found from its id; null when that element is
// gone or is now of another kind.
ElementHeader* BrowserRecord(int32_t kind, int32_t id);
// The current record of a kind (floor, elevation or camera); null when there is none.
ElementHeader* BrowserCurrentRecord(const DocumentState* document, int32_t kind);
// The "user kind id currentId" text that the make-current tool reads; the user is counted
// only while connected. A kind without a current record gives -1 for its id.
std::string BrowserMakeCurrentText(const DocumentState* document, const ElementHeader* record);

// Blanks stripped at both ends; what decides whether a topic or subtopic is empty.
std::string BrowserStripped(const std::string& text);
