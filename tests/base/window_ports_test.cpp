// The table of the ports through which the kernel calls the window: every member of every
// record has its row, in the record's order, so that a port added without saying what the
// window does with it while a text from outside runs fails here.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/services.h"
#include "base/window_ports.h"
#include "script/script_ports.h"
#include "tools/interface_seams.h"
#include "tools/tool_views.h"

namespace {

using Port = void (*)();

struct RecordSize {
    WindowPortRecord record;
    const char* name;
    size_t bytes;
};

// Every member of these records is a function pointer: the count of members is the size.
const RecordSize kRecords[] = {
    {PORT_RECORD_SERVICES, "KernelServices", sizeof(KernelServices)},
    {PORT_RECORD_TOOLS, "ToolPorts", sizeof(ToolPorts)},
    {PORT_RECORD_TOOL_VIEWS, "ToolViewServices", sizeof(ToolViewServices)},
    {PORT_RECORD_SCRIPT, "ScriptPorts", sizeof(ScriptPorts)},
};

TEST(WindowPorts, EveryMemberOfEveryRecordHasItsRow)
{
    for (const RecordSize& r : kRecords) {
        ASSERT_EQ(r.bytes % sizeof(Port), 0u) << r.name << " holds something else than ports";
        size_t rows = 0;
        for (const WindowPortRow& row : kWindowPorts) rows += row.record == r.record ? 1 : 0;
        EXPECT_EQ(rows, r.bytes / sizeof(Port)) << r.name << ": a port without its row, or a row without its port";
    }
}

TEST(WindowPorts, RowsAreInTheirPortsOrderEachNamedOnceAndSaid)
{
    std::set<std::string> names;
    for (int32_t k = 0; k < WINDOW_PORT_COUNT; ++k) {
        const WindowPortRow& row = kWindowPorts[k];
        EXPECT_EQ(row.port, k) << "row " << k;
        ASSERT_NE(row.name, nullptr) << "row " << k;
        EXPECT_TRUE(names.insert(std::string(row.record == PORT_RECORD_SCRIPT ? "script." : "") + row.name).second)
            << row.name << " twice";
        ASSERT_NE(row.what, nullptr) << row.name;
        EXPECT_GT(std::string(row.what).size(), 6u) << row.name << " says nothing";
        EXPECT_EQ(WindowPortAtLoopPass(row.port), row.whileOutside == PORT_AT_LOOP_PASS) << row.name;
    }
    EXPECT_FALSE(WindowPortAtLoopPass(WINDOW_PORT_COUNT));
}

// What the window answers a primitive with, that a peer's text calls at each step, is kept for
// the loop's pass: the gauge, the pages, the prompt line, the browser, the views.
TEST(WindowPorts, WhatTheWindowShowsForAPrimitiveWaitsForTheLoop)
{
    for (WindowPort port : {WINDOW_PORT_SHOW_PROMPT, WINDOW_PORT_UPDATE_PARAMETER_PAGE, WINDOW_PORT_SHOW_PROGRESS,
                            WINDOW_PORT_UPDATE_VIEWS, WINDOW_PORT_REFRESH_BROWSER_BRANCHES, WINDOW_PORT_SHOW_VARIABLES,
                            WINDOW_PORT_REFRESH_BROWSER, WINDOW_PORT_VIEWS_REFRESH_BROWSER, WINDOW_PORT_SHOW_POSITION})
        EXPECT_TRUE(WindowPortAtLoopPass(port)) << kWindowPorts[port].name;
}

}  // namespace
