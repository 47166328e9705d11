#pragma once
// What the benchmarks of texts set up once: the interpreter's keywords and services, the
// journal that records the model's steps, and the console's lines, in English, going to
// `sink`.
#include "model/messages.h"
#include "script/script_cell.h"
#include "script/script_runner.h"
#include "tools/journal.h"

inline void BenchScriptSetUp(void (*sink)(const wchar_t*))
{
    ScriptInitKeywords();
    ScriptInstallServices();
    JournalInstall();
    g_scriptConsoleSink = sink;
    g_scriptPorts.messageSource = GetMessageRaw;
    g_language = 2;
}
