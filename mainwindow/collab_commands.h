#pragma once
// What the collaboration client decides apart from the windows: which commands a
// connection switches off and on, and the message each way of losing it shows.
#include <cstdint>
#include <string>

// Why the link to the server closed by itself.
enum CollabLinkEnd : int32_t {
    LINK_END_UNREACHED,     // the server refused or did not answer in time
    LINK_END_LOST,          // the server closed the connection
    LINK_END_TIMED_OUT,     // a frame stayed incomplete, or the server took nothing, too long
    LINK_END_BAD_FRAME,     // the server sent what is no frame (too long, no NUL)
    LINK_END_WRITE_FAILED,  // the socket refused what was written
    LINK_END_FLOODED,       // no longer given (a link reads no further than it can apply); its value stays
    LINK_END_SHARE_FULL,    // what the session's texts left in the document filled their share of memory
};

// New, Open, Save, Connection and Import: off while connected; Disconnection the other way.
constexpr int32_t COLLAB_SWITCHED_COUNT = 5;
extern const int32_t g_collabSwitchedCommands[COLLAB_SWITCHED_COUNT];

// Whether command `id` may run in this state: a document command that would replace or
// divert the shared document is refused while connected, however it was issued (menu,
// toolbar tool or key); Disconnection only while connected.
bool CollabCommandAllowed(int32_t id, int32_t connected);

// The prompt-line message when the link ends by itself (CollabLinkEnd): before the
// connection was made "Can't connect to the specified host" (29), or for a failed
// announcement "Unable to write authentification" (31); once connected "The connection
// was broken!" (30), which also says that the document stays as it is, no longer shared;
// for a session whose texts filled their share of memory, 1347, which says so and the same,
// and how to share again (a new document).
int32_t CollabEndMessage(CollabLinkEnd why, bool wasConnected);

// What follows "the document is now shared on the server" (1340): the server as
// "host:port" (the default port when the setting names none), `asUser` (1341) and the
// name announced. Host and name are each isolated, so that a name in another direction of
// writing keeps its place in the sentence. Empty for a host setting that names no server.
std::string CollabSharedWith(const char* hostSetting, const char* name, const std::string& asUser);
