/*
 * Turns the document's lists into the labels, icons and ids that the project browser shows, and
 * finds the way back from an id to its record, without touching a widget. BrowserBranchRows picks
 * the builder for one kind; floors run from last to first with numbers counted from the ground
 * floor, the other kinds from first to last. BrowserRecord and BrowserMakeCurrentText serve the
 * opposite direction, when a chosen item is to become current.
 */
#include "mainwindow/browser_rows.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "base/list.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/element_id.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/shared_session.h"

namespace {

// The index of the floor nearest level 0; among floors as near, the one later in the list.
int32_t GroundIndex(const List* floors)
{
    // The walk runs backwards with a strict comparison, so the first of equals met, the later in
    // the list, is kept: levels -1.5 and 1.5 give index 1. An empty list gives 0.
    double nearest = DBL_MAX;
    int32_t ground = 0;
    for (int32_t i = static_cast<int32_t>(floors->count) - 1; i >= 0; --i) {
        const FloorRecord* floor = ListItemAs<const FloorRecord>(floors, static_cast<uint32_t>(i));
        if (std::fabs(floor->level) < nearest) {
            nearest = std::fabs(floor->level);
            ground = i;
        }
    }
    return ground;
}

std::vector<BrowserRow> FloorRows(const DocumentState* d)
{
    std::vector<BrowserRow> rows;
    if (!d->floors) return rows;
    // The origin shifts the printed level only; the ground floor is chosen by the stored one.
    // Levels -3, 0 and 3 with origin 1 are numbered 1, 0, -1 from the top row down and print 2.00,
    // -1.00 and -4.00.
    const double originZ = d->currentUser ? d->currentUser->origin.z : 0.0;
    const int32_t ground = GroundIndex(d->floors);
    for (int32_t i = static_cast<int32_t>(d->floors->count) - 1; i >= 0; --i) {
        const FloorRecord* floor = ListItemAs<const FloorRecord>(d->floors, static_cast<uint32_t>(i));
        rows.push_back({BrowserFloorLabel(BrowserElementName(floor), i - ground, floor->level - originZ),
                        floor == d->currentFloor ? BROWSER_ICON_FLOOR_CURRENT : BROWSER_ICON_FLOOR, BROWSER_FLOOR,
                        floor->id});
    }
    return rows;
}

// Elevations and cameras: first to last, numbered from 0.
std::vector<BrowserRow> NumberedRows(const List* list, const void* current, int32_t icon, int32_t kind)
{
    std::vector<BrowserRow> rows;
    int32_t number = 0;
    for (const ElementHeader* element : ListItems<const ElementHeader>(list)) {
        // The picture for the current element must directly follow the plain one in BrowserIcon.
        // An unnamed first element is labelled "_0".
        rows.push_back({std::string(BrowserElementName(element)) + "_" + std::to_string(number++),
                        element == current ? icon + 1 : icon, kind, element->id});
    }
    return rows;
}

std::vector<BrowserRow> UserRows(const DocumentState* d)
{
    std::vector<BrowserRow> rows;
    int32_t index = 0;
    for (const UserRecord* user : ListItems<const UserRecord>(d->users)) {
        // The id here is the place in the list, not an element id, so it must not be passed to
        // BrowserRecord.
        rows.push_back({user->name, user->status != 0 ? BROWSER_ICON_USER_ACTIVE : BROWSER_ICON_USER, BROWSER_USER,
                        index++});
    }
    return rows;
}

}  // namespace

std::vector<BrowserRow> BrowserBranchRows(const DocumentState* document, int32_t kind)
{
    if (!document) return {};
    switch (kind) {
    case BROWSER_FLOOR: return FloorRows(document);
    case BROWSER_ELEVATION:
        return NumberedRows(document->elevations, document->currentElevation, BROWSER_ICON_ELEVATION,
                            BROWSER_ELEVATION);
    case BROWSER_CAMERA:
        return NumberedRows(document->cameras, document->currentCamera, BROWSER_ICON_CAMERA, BROWSER_CAMERA);
    case BROWSER_USER: return UserRows(document);
    default: return {};
    }
}

std::string BrowserFloorLabel(const char* name, int32_t number, double level)
{
    char tail[64];
    // The comma is the Arabic one (U+060C) in every interface language.
    std::snprintf(tail, sizeof(tail), " [%d\xD8\x8C %3.2f]", number, level);
    // The name is joined outside the fixed buffer, so its length is not limited by it.
    return std::string(name ? name : "") + tail;
}

const char* BrowserElementName(const ElementHeader* element)
{
    if (!element || !element->attributes || element->attributes->count == 0) return "";
    // The first attribute serves as the name. The pointer returned belongs to the element, so copy
    // the text if it must outlive it.
    const char* name = ListItemAs<const char>(element->attributes, 0);
    return name ? name : "";
}

ElementHeader* BrowserRecord(int32_t kind, int32_t id)
{
    ElementHeader* element = ElementFromId(id);
    // An id that now belongs to an element of another kind counts as not found.
    if (!element || element->kind != static_cast<uint32_t>(kind)) return nullptr;
    return element;
}

ElementHeader* BrowserCurrentRecord(const DocumentState* document, int32_t kind)
{
    if (!document) return nullptr;
    switch (kind) {
    case BROWSER_FLOOR: return document->currentFloor;
    case BROWSER_ELEVATION: return document->currentElevation;
    case BROWSER_CAMERA: return document->currentCamera;
    default: return nullptr;
    }
}

std::string BrowserMakeCurrentText(const DocumentState* document, const ElementHeader* record)
{
    // While connected, the user is named by its place in the users' list, which is the same
    // on every copy; -1 (refused alike everywhere) while the session has not listed it.
    const int32_t user = document->connected ? SharedLocalUserIndex() : 0;
    const ElementHeader* current = BrowserCurrentRecord(document, static_cast<int32_t>(record->kind));
    char text[96];
    // The order is user, kind, new id, current id, with -1 when nothing is current. Four 32-bit
    // numbers and their spaces need at most 48 bytes with the terminator.
    std::snprintf(text, sizeof(text), "%d %d %d %d", user, static_cast<int>(record->kind), record->id,
                  current ? current->id : -1);
    return text;
}

std::string BrowserStripped(const std::string& text)
{
    const char* blanks = " \t\n\r\f\v";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(blanks);
    // For " a b " the first and last positions are 1 and 3, so three characters are kept and the
    // inner blank survives.
    return text.substr(first, last - first + 1);
}
