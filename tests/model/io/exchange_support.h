#pragma once
// Files and outside programs for the exchange tests.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

#include "base/list.h"
#include "model/io/exchange.h"
#include "model/settings.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"

inline std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void Spill(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A 256-byte attribute or field text, as the group module keeps them.
inline char* Text(const char* s)
{
    char* t = static_cast<char*>(std::calloc(256, 1));
    std::strncpy(t, s, 255);
    return t;
}

inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Runs a command and returns what it printed (stdout and stderr) with its exit status.
inline std::string RunCommand(const std::string& command, int* status)
{
    std::string out;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        *status = -1;
        return out;
    }
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    *status = pclose(pipe);
    return out;
}

// The default project, a fresh folder of the test's own, the services recorded and the list
// an import fills (its elements are freed after the test).
class ExchangeFileTest : public ModelTest {
protected:
    FakeServices fake;
    std::string dir;
    List* made = nullptr;

    void SetUp() override
    {
        ModelTest::SetUp();
        // A folder of this process's own: two test runs on one machine never share it.
        dir = ::testing::TempDir() + "exchange_" + std::to_string(getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
        dir += "/";
        made = ListCreate(ListComparePointer, nullptr);
    }
    void TearDown() override
    {
        ExchangeDestroyMade(made);
        ListDestroy(&made);
        g_siteHeading = 0;
        ModelTest::TearDown();
    }
};
