/*
 * Gives the interpreter's ports working defaults before any module installs its own.
 */
#include "script/script_ports.h"

#include "model/messages.h"

namespace {

const char* NoProjectText() { return ""; }

}  // namespace

ScriptPorts g_scriptPorts = {GetMessageRaw, NoProjectText, nullptr, nullptr, nullptr, ScriptDocumentHooks{}};
