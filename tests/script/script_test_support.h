#pragma once
// A headless console for the interpreter tests: every console line is kept. The notes
// come from the real catalogue; the expected English texts below check it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "model/document.h"
#include "model/messages.h"
#include "base/services.h"
#include "script/script_cell.h"
#include "script/script_primitives.h"
#include "script/script_printer.h"
#include "script/script_runner.h"
#include "tests/support/work_clock.h"

namespace script_test {

inline const std::map<int32_t, std::wstring>& EnglishTexts()
{
    static const std::map<int32_t, std::wstring> texts = {
        {1098, L"New line"},
        {1099, L"Space"},
        {1100, L"Primitive function"},
        {1101, L"Compound function"},
        {1102, L"Input port"},
        {1103, L"Output port"},
        {1104, L"End of file"},
        {1105, L"[Note 1001] Symbol not followed by delimiter!"},
        {1106, L"[Note 1002] String too long!"},
        {1107, L"[Note 1003] Read illegal state!"},
        {1108, L"[Note 1004] Bad input!"},
        {1109, L"[Note 1005] Non-terminated string literal!"},
        {1110, L"[Note 1006] Symbol too long!"},
        {1111, L"[Note 1007] Number not followed by delimter!"},
        {1112, L"[Note 1008] Unknown boolean or character literal!"},
        {1113, L"[Note 1009] Trailing parenthese not found!"},
        {1114, L"[Note 1010] Dot not followed by delimiter!"},
        {1115, L"[Note 1011] Incomplete expression!"},
        {1116, L"[Note 1012] There is an unexpected character!"},
        {1117, L"[Note 1013] There is a character not followed by any delimiter!"},
        {1118, L"[Note 1014] There is an incomplete character literal!"},
        {1119, L"[Note 1015] The else clause doesn't end any condition!"},
        {1120, L"[Note 1016] There is an unknown procedure type!"},
        {1121, L"[Note 1017] Unable to evaluate unknown expression type!"},
        {1122, L"[Note 1018] Reading illegal state!"},
        {1123, L"[Note 1019] There is an unbound variable!"},
        {1124, L"[Note 1020] Unable to print unknown type!"},
        {1125, L"[Note 1021] Out of memory!"},
        {1126, L"True"},
        {1127, L"False"},
        {1129, L""},
        {1235, L"[Note 1022] Recursion too deep!"},
        {1236, L"[Note 1023] Division by zero!"},
        {1237, L"[Note 1024] Interrupted by the user!"},
        {1220, L"[Note 1025] Count too large!"},
        {1221, L"[Note 1025] Count too large! The copies of one call may hold at most this many vertices and faces: "},
        {1200, L"[Note 1026] A text from outside used up its share of steps and was stopped!"},
        {1201, L"[Note 1027] Not allowed in a text from outside: "},
        {1203, L"[Note 1029] A text from outside used up its share of memory and was stopped!"},
        {1213, L"[Note 1037] A text from outside ran far past the time its work should take and was stopped: this copy "
               L"of the shared document may now differ from the others!"},
        {1204, L"[Note 1030] A circular list: the walk stopped where the list comes back on itself!"},
        {1205, L"[Note 1031] A model procedure from outside used up its share and was switched off. Its source: "},
        {1206, L"a peer of the shared session"},
        {1207, L"an imported script file"},
        {1208, L"a script link"},
    };
    return texts;
}

inline std::vector<std::wstring>& Lines()
{
    static std::vector<std::wstring> lines;
    return lines;
}

// Console lines joined with "|".
inline std::wstring Joined()
{
    std::wstring all;
    for (size_t i = 0; i < Lines().size(); ++i) {
        if (i) all += L"|";
        all += Lines()[i];
    }
    return all;
}

// A fresh interpreter with the test console and catalogue, English interface, 2 decimals,
// whose clock runs by the work charged: a text from outside stops at the limit a test gives
// it, or does its work whole, on a machine of any speed, and Escape is read after the same
// work on every run.
class ScriptTest : public ::testing::Test {
protected:
    WorkClockInPlace clock;
    void SetUp() override
    {
        ServicesReset();
        g_language = 2;
        g_decimals = 2;
        g_viewRefreshEnabled = 1;
        g_scriptPorts.document = ScriptDocumentHooks{};
        g_scriptPorts.messageSource = GetMessageRaw;
        g_scriptConsoleSink = [](const wchar_t* line) { Lines().push_back(line); };
        g_scriptPorts.showPosition = [](int32_t offset) { Positions().push_back(offset); };
        Lines().clear();
        Positions().clear();
        ScriptInitKeywords();
        ScriptInstallServices();
    }
    void TearDown() override
    {
        g_scriptConsoleSink = nullptr;
        g_scriptPorts.showPosition = nullptr;
        g_scriptPorts.messageSource = GetMessageRaw;
        g_scriptPorts.document = ScriptDocumentHooks{};
        g_language = 1;
        ServicesReset();
    }
    static std::vector<int32_t>& Positions()
    {
        static std::vector<int32_t> positions;
        return positions;
    }
    // Evaluates a UTF-8 text with printing on and returns the console lines joined with "|".
    std::wstring Run(const char* text, int32_t print = 1)
    {
        Lines().clear();
        ScriptEvaluateScript(text, print);
        return Joined();
    }
};

// The interpreter over a new document whose solid list starts empty.
class ScriptSolidsTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        DocumentCreate(0);
        ListClear(g_document->solids);
    }
    void TearDown() override
    {
        DocumentDestroy();
        ScriptTest::TearDown();
    }
};

}  // namespace script_test
