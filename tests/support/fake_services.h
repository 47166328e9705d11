#pragma once
// A recording stand-in for the interface services: installed for the lifetime of the
// object, it keeps every call for the test to inspect and restores the defaults after.
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "base/services.h"

struct FakeServices {
    struct Prompt { int message; std::string text; };
    std::vector<Prompt> prompts;
    std::vector<int> progress;
    std::vector<std::pair<int, int>> updates;  // (viewMask, what)
    std::vector<std::pair<std::string, int>> scripts;  // (text, printResults)
    int modelProcedureRuns = 0;
    int projectScriptRuns = 0;
    int fitnessRuns = 0;
    int thumbnails = 0;
    int parameterPageUpdates = 0;
    bool keys[3] = {false, false, false};  // Ctrl, Escape, Shift
    int escapeAfterPolls = -1;  // when >= 0, Escape reads as held from that poll on
    int escapePolls = 0;
    time_t now = 1700000000;  // 2023-11-14, a fixed "today"

    FakeServices();
    ~FakeServices();
    FakeServices(const FakeServices&) = delete;
    FakeServices& operator=(const FakeServices&) = delete;

    static FakeServices* current;
};
