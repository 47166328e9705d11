// The bytes of a project holding every kind, in the newest version and in the older
// versions the fixture writes, against files checked in beside the tests: saved projects
// depend on the layout, so a change of the code that writes it must not move one byte.
// OKF_UPDATE_GOLDEN=1 rewrites the files when the format changes on purpose.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/random.h"
#include "model/document.h"
#include "model/io/project_file.h"
#include "model/io/project_versions.h"
#include "model/messages.h"
#include "tests/model/io/project_fixture.h"
#include "tests/support/fake_services.h"

namespace {

std::string GoldenPath(const char* name) { return std::string(OKF_TEST_DATA) + "/project-golden/" + name; }

bool Slurp(const std::string& path, std::vector<uint8_t>* bytes)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes->push_back(static_cast<uint8_t>(c));
    std::fclose(f);
    return true;
}

void Spill(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

// Where two files part, for a message that says more than "differ".
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; i++)
        if (a[i] != b[i]) return static_cast<long>(i);
    return a.size() == b.size() ? -1 : static_cast<long>(n);
}

void ExpectGolden(const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = GoldenPath(name);
    const char* update = std::getenv("OKF_UPDATE_GOLDEN");
    if (update && *update == '1') Spill(path, bytes);
    std::vector<uint8_t> golden;
    ASSERT_TRUE(Slurp(path, &golden)) << "missing golden file " << path;
    EXPECT_EQ(FirstDifference(bytes, golden), -1) << name << ": " << bytes.size() << " bytes written, "
                                                   << golden.size() << " in the golden file";
}

class ProjectGoldenTest : public ::testing::Test {
protected:
    FakeServices services;
    int32_t savedLanguage = g_language;

    void SetUp() override
    {
        // The skill's network takes its weights from the generator.
        RandomSeed(12345);
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
        ProjectFixturePopulate();
    }
    void TearDown() override
    {
        DocumentDestroy();
        g_language = savedLanguage;
    }
};

TEST_F(ProjectGoldenTest, NewestWriterKeepsItsBytes)
{
    ProjectOut out;
    ProjectFileEncode(&out);
    ExpectGolden("every-kind.okf", out.bytes);
}

TEST_F(ProjectGoldenTest, OlderVersionsKeepTheirBytes)
{
    for (double version : g_fixtureVersions) {
        // The newest version's fixture bytes are the writer's own (ProjectFileTest says so).
        if (version == ProjectVersionNewest()->number) continue;
        char name[64];
        std::snprintf(name, sizeof name, "every-kind-%g.okf", version);
        ExpectGolden(name, ProjectFixtureBytes(version));
    }
}

}  // namespace
