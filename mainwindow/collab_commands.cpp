/*
 * Holds the collaboration client's decisions as functions free of window code: which commands may
 * run, which message number a lost link shows, and how the shared server is described.
 */
#include "mainwindow/collab_commands.h"

#include <wx/defs.h>

#include "mainwindow/command_ids.h"
#include "model/io/collab_frames.h"

const int32_t g_collabSwitchedCommands[COLLAB_SWITCHED_COUNT] = {wxID_NEW, wxID_OPEN, wxID_SAVE, CMD_CONNECT,
                                                                  CMD_IMPORT};

bool CollabCommandAllowed(int32_t id, int32_t connected)
{
    // Only the value 1 counts as connected.
    if (id == CMD_DISCONNECT) return connected == 1;
    if (connected != 1) return true;
    for (int32_t switched : g_collabSwitchedCommands)
        if (id == switched) return false;
    // A merge, too, would add another project's records to the shared document here alone.
    return id != CMD_MERGE;
}

int32_t CollabEndMessage(CollabLinkEnd why, bool wasConnected)
{
    // Once connected, a failed write gives 30 like other losses; before that it gives 31.
    if (wasConnected) return why == LINK_END_SHARE_FULL ? 1347 : 30;
    return why == LINK_END_WRITE_FAILED ? 31 : 29;
}

std::string CollabSharedWith(const char* hostSetting, const char* name, const std::string& asUser)
{
    std::string host;
    uint16_t port = 0;
    // A null setting is parsed as an empty one.
    if (!CollabParseHost(hostSetting ? hostSetting : "", &host, &port)) return std::string();
    // FIRST STRONG ISOLATE ... POP DIRECTIONAL ISOLATE, in UTF-8.
    const std::string open = "\xE2\x81\xA8", close = "\xE2\x81\xA9";
    return open + host + ":" + std::to_string(port) + close + " " + asUser + " " + open + (name ? name : "") + close;
}
