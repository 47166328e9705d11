/*
 * Points each tool port at an empty function, so none starts null.
 */
#include "tools/interface_seams.h"

namespace {

void NoRemote(const wchar_t*) {}
void NoBrowserRefresh(int32_t, int32_t) {}
void NoViewRefresh() {}
void NoPost(const char*) {}

}  // namespace

ToolPorts g_toolPorts = {NoRemote, NoBrowserRefresh, NoViewRefresh, NoPost};
