/*
 * Makes another camera, elevation or floor current as a journal step. The tool parses and checks
 * four integers, then either sends them as a script command while connected or stores them as
 * one-int blocks in a transaction. The handler reads those blocks back, picks the new or the
 * previous id by the applied flag, and looks the record up again by id. Holding ids instead of
 * pointers lets it cope with a record that has since left the model.
 */
#include "tools/geometral_tool.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>

#include "base/services.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_id.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/selection.h"
#include "model/shared_session.h"
#include "tools/commit.h"
#include "tools/interface_seams.h"
#include "tools/tool_dispatcher.h"

namespace {

// A null result for any other kind makes GeometralRecord fail, which is how the tool refuses
// unknown kinds.
List* ListOfKind(int32_t kind)
{
    switch (kind) {
    case KIND_CAMERA: return g_document->cameras;
    case KIND_ELEVATION: return g_document->elevations;
    case KIND_FLOOR: return g_document->floors;
    default: return nullptr;
    }
}

void MakeCurrent(int32_t kind, void* record)
{
    if (!record) return;
    switch (kind) {
    case KIND_CAMERA: DocumentSetCurrentCamera(static_cast<CameraRecord*>(record)); break;
    case KIND_ELEVATION: DocumentSetCurrentElevation(static_cast<ElevationRecord*>(record)); break;
    case KIND_FLOOR: DocumentSetCurrentFloor(static_cast<FloorRecord*>(record)); break;
    default: break;
    }
}

int32_t* UserField(UserRecord* user, int32_t kind)
{
    switch (kind) {
    case KIND_CAMERA: return &user->cameraId;
    case KIND_ELEVATION: return &user->elevationId;
    case KIND_FLOOR: return &user->floorId;
    default: return nullptr;
    }
}

// Returns 0 and leaves out untouched when there is no block at that index.
int32_t BlockValue(const List* list, uint32_t index, int32_t* out)
{
    const int32_t* block = static_cast<const int32_t*>(ListItemAt(list, index));
    if (!block) return 0;
    *out = *block;
    return 1;
}

// A block the list does not take is freed here, so a failure leaves nothing behind for the caller.
int32_t AppendBlock(List* list, int32_t value)
{
    int32_t* block = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    if (!block) return 0;
    *block = value;
    if (ListAppend(list, block)) return 1;
    std::free(block);
    return 0;
}

// The sign is tested first, so the later cast to unsigned is exact. Both ids must name linked
// records of the kind, because the undo needs the previous one as much as the apply needs the new
// one.
bool Acceptable(const int32_t v[4])
{
    const DocumentState* d = g_document;
    if (v[0] < 0) return false;
    if (d->connected == 1 ? static_cast<uint32_t>(v[0]) >= d->users->count : v[0] != 0) return false;
    return GeometralRecord(v[1], v[2]) && GeometralRecord(v[1], v[3]);
}

}  // namespace

void* GeometralRecord(int32_t kind, int32_t id)
{
    List* list = g_document ? ListOfKind(kind) : nullptr;
    if (!list) return nullptr;
    ElementHeader* e = ElementFromId(id);
    // The id table also holds records kept by the journal out of the model.
    if (!e || e->kind != static_cast<uint32_t>(kind) || !ListFind(list, e)) return nullptr;
    return e;
}

// "0 128 7 5" gives 0, 128, 7 and 5, while "0 128 7" fails at the fourth number and "0,128 7 5" at
// the comma. Values may be partly filled when 0 is returned.
int32_t GeometralParse(const char* text, int32_t values[4])
{
    if (!text) return 0;
    const char* p = text;
    for (int32_t k = 0; k < 4; k++) {
        while (*p == ' ') p++;
        // strtol would also skip tabs and line breaks; this test lets only blanks stand before a
        // number.
        if (!std::isdigit(static_cast<unsigned char>(*p)) && *p != '-' && *p != '+') return 0;
        char* end = nullptr;
        errno = 0;
        long v = std::strtol(p, &end, 10);
        if (end == p || errno == ERANGE || v < INT_MIN || v > INT_MAX) return 0;
        if (k < 3 && *end != ' ') return 0;
        values[k] = static_cast<int32_t>(v);
        p = end;
    }
    while (*p == ' ') p++;
    // Trailing blanks are allowed, but anything else after the fourth number refuses the text.
    return *p == '\0' ? 1 : 0;
}

void ToolGeometral()
{
    DocumentState* d = g_document;
    if (d->toolPhase != 2) return;
    int32_t v[4];
    if (!GeometralParse(g_toolText, v) || !Acceptable(v)) {
        ShowPrompt(64, "");
        return;
    }
    if (d->connected == 1) {
        wchar_t text[TOOL_TEXT_SIZE];
        std::swprintf(text, TOOL_TEXT_SIZE, L"(هندسي %d %d %d %d)", v[0], v[1], v[2], v[3]);
        g_toolPorts.sendRemoteCommand(text);
        return;
    }
    Transaction* t = CommitBegin(TOOL_GEOMETRAL);
    if (!t) return;
    // The chain stops at the first failure, and the transaction is then destroyed together with
    // the blocks it already took.
    if (!AppendBlock(t->objects, v[0]) || !AppendBlock(t->objects, v[1]) || !AppendBlock(t->values, v[2]) ||
        !AppendBlock(t->values, v[3])) {
        TransactionDestroy(&t);
        return;
    }
    CommitPush(t);
}

void GeometralHandler(Transaction* t)
{
    DocumentState* d = g_document;
    int32_t user, kind, id;
    // With new id 7 and previous id 5, the apply reads block 0 and gets 7, and the undo reads
    // block 1 and gets 5.
    if (!BlockValue(t->objects, 0, &user) || !BlockValue(t->objects, 1, &kind) ||
        !BlockValue(t->values, t->applied ? 0 : 1, &id))
        return;
    void* record = GeometralRecord(kind, id);
    // A record that cannot be found leaves the current one as it is; the refreshes still run.
    if (d->connected != 1) {
        MakeCurrent(kind, record);
        g_toolPorts.refreshBrowserBranches(kind, 0);
        UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE);
        return;
    }
    UserRecord* u = user >= 0 ? static_cast<UserRecord*>(ListItemAt(d->users, static_cast<uint32_t>(user))) : nullptr;
    if (!u) return;
    // The users' list is the same on every copy; this copy's own user is the one of its name.
    if (SharedUserIsLocal(u)) {
        MakeCurrent(kind, record);
        g_toolPorts.refreshBrowserBranches(kind, 0);
        if (d->activeViewKind == VIEW_PLAN || d->activeViewKind == VIEW_FACADE) g_toolPorts.refreshActiveView();
    }
    // Done for other users' choices too, so each copy knows what every user has current. The id is
    // stored only if its record was found.
    int32_t* field = UserField(u, kind);
    if (field && record) *field = id;
}
