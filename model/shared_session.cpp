#include "model/shared_session.h"

#include <cstring>
#include <iterator>

#include "base/services.h"
#include "model/document.h"
#include "geometry/solar.h"

namespace {

// What runs now: nothing marked, a text every copy applies, or this copy's own run. The
// innermost mark holds.
enum Source : int32_t { SOURCE_NONE, SOURCE_EVERY_COPY, SOURCE_OWN };
int32_t s_source = SOURCE_NONE;

const SharedWriterEntry kWriters[] = {
    {SHARED_WRITER_JOURNAL_PUSH, SHARED_RECORD_JOURNAL, "JournalPush"},
    {SHARED_WRITER_JOURNAL_REDO, SHARED_RECORD_JOURNAL, "ApplyTransaction"},
    {SHARED_WRITER_JOURNAL_UNDO, SHARED_RECORD_JOURNAL, "UndoTransaction"},
    {SHARED_WRITER_JOURNAL_DROP, SHARED_RECORD_JOURNAL, "CommitDrop"},
    {SHARED_WRITER_USER_APPEND, SHARED_RECORD_USERS, "UserAppend"},
    {SHARED_WRITER_USER_STATUS, SHARED_RECORD_USERS, "UserSetStatus"},
    {SHARED_WRITER_VARIABLE, SHARED_RECORD_SETTINGS, "PrimVariable"},
    {SHARED_WRITER_PAGE, SHARED_RECORD_SETTINGS, "SharedChangeRefused"},
    {SHARED_WRITER_SOLID_MOVE, SHARED_RECORD_SOLIDS, "Transform"},
    {SHARED_WRITER_SOLID_COMBINE, SHARED_RECORD_SOLIDS, "Combine"},
    {SHARED_WRITER_SOLID_ATTRIBUTE, SHARED_RECORD_SOLIDS, "PrimDesignate, PrimTexture, PrimColour"},
    {SHARED_WRITER_SOLID_SMASH, SHARED_RECORD_SOLIDS, "PrimSmash"},
    {SHARED_WRITER_SOLID_REMOVE, SHARED_RECORD_SOLIDS, "PrimMirror"},
    {SHARED_WRITER_RANDOM_DRAW, SHARED_RECORD_RANDOM, "PrimRandom"},
};
static_assert(std::size(kWriters) == SHARED_WRITER_COUNT, "one row per writer");

uint64_t s_asked[SHARED_WRITER_COUNT] = {};
uint64_t s_refused[SHARED_WRITER_COUNT] = {};

// The local user while the session's users' list does not hold it.
UserRecord* s_localUser = nullptr;

void DropLocalUser()
{
    if (s_localUser && g_document && g_document->currentUser == s_localUser) g_document->currentUser = nullptr;
    UserDestroy(&s_localUser);
}

}  // namespace

bool SharedChangeWouldPart()
{
    return g_document && g_document->connected == 1 && s_source != SOURCE_EVERY_COPY;
}

const SharedWriterEntry* SharedWriterTable(size_t* count)
{
    *count = std::size(kWriters);
    return kWriters;
}

bool SharedGateRefuses(SharedWriter writer)
{
    if (writer >= SHARED_WRITER_COUNT) return true;
    ++s_asked[writer];
    if (!SharedChangeWouldPart()) return false;
    ++s_refused[writer];
    ShowPrompt(SHARED_CHANGE_REFUSED, "");
    return true;
}

uint64_t SharedGateAsked(SharedWriter writer) { return writer < SHARED_WRITER_COUNT ? s_asked[writer] : 0; }
uint64_t SharedGateRefused(SharedWriter writer) { return writer < SHARED_WRITER_COUNT ? s_refused[writer] : 0; }

bool SharedChangeRefused() { return SharedGateRefuses(SHARED_WRITER_PAGE); }

SessionTextApplied::SessionTextApplied() : outer_(s_source) { s_source = SOURCE_EVERY_COPY; }
SessionTextApplied::~SessionTextApplied() { s_source = outer_; }

SharedOwnRun::SharedOwnRun() : outer_(s_source) { s_source = SOURCE_OWN; }
SharedOwnRun::~SharedOwnRun() { s_source = outer_; }

void SharedSessionDocumentBegins()
{
    if (!g_document) return;
    g_siteSun.year = SHARED_SESSION_DATE[0];
    g_siteSun.month = SHARED_SESSION_DATE[1];
    g_siteSun.day = SHARED_SESSION_DATE[2];
    g_document->startDate = Vec4Make(SHARED_SESSION_DATE[0], SHARED_SESSION_DATE[1], SHARED_SESSION_DATE[2], 1);
    SolarFillSunTable();
    // Each copy's own user would stand first in its list, and a user named by its place
    // would be another one on another copy: the list starts empty everywhere.
    DocumentState* d = g_document;
    if (!d->users || !d->currentUser) return;
    if (s_localUser && s_localUser != d->currentUser) DropLocalUser();
    if (!ListFind(d->users, d->currentUser)) return;
    UserRecord* local = d->currentUser;
    ListRemoveItem(d->users, local);
    ListClear(d->users);
    s_localUser = local;
}

void SharedSessionDocumentEnds()
{
    DocumentState* d = g_document;
    if (!d || !d->users || !s_localUser || d->currentUser != s_localUser) {
        s_localUser = nullptr;
        return;
    }
    UserRecord* local = s_localUser;
    s_localUser = nullptr;
    UserRecord* named = nullptr;
    for (UserRecord* u : ListItems<UserRecord>(d->users))
        if (std::strcmp(u->name, local->name) == 0) {
            named = u;
            break;
        }
    if (named) {
        ListRemoveItem(d->users, named);
        named->origin = local->origin;
        UserDestroy(&local);
        local = named;
    }
    if (!ListPrepend(d->users, local)) {
        d->currentUser = nullptr;
        UserDestroy(&local);
        return;
    }
    d->currentUser = local;
}

namespace {

// The local user is a record of the list (alone, or before the session began), or stands
// beside the session's list, whose record of its name is then the one that stands for it.
bool IsLocal(const UserRecord* user, const UserRecord* local, bool listed)
{
    if (!user || !local) return false;
    if (listed) return user == local;
    return g_document->connected == 1 && std::strcmp(user->name, local->name) == 0;
}

bool LocalListed(const UserRecord* local) { return local && ListFind(g_document->users, local); }

}  // namespace

bool SharedUserIsLocal(const UserRecord* user)
{
    const UserRecord* local = g_document ? g_document->currentUser : nullptr;
    return local && IsLocal(user, local, LocalListed(local));
}

int32_t SharedLocalUserIndex()
{
    if (!g_document || !g_document->users) return -1;
    const UserRecord* local = g_document->currentUser;
    const bool listed = LocalListed(local);
    int32_t index = 0;
    for (const UserRecord* u : ListItems<const UserRecord>(g_document->users)) {
        if (IsLocal(u, local, listed)) return index;
        ++index;
    }
    return -1;
}
