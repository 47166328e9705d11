#include "model/flow_experiment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "geometry/solid.h"
#include "model/document.h"
#include "tests/support/fake_services.h"
#include "tests/support/scene_builders.h"

namespace {

class FlowTest : public ::testing::Test {
protected:
    FakeServices services;
    std::string folder;

    void SetUp() override
    {
        char pattern[] = "/tmp/okf_flow_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        for (const char* name : {"UVP.plt", "Central_U.plt", "test1.png", "test2.png"})
            std::remove((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }

    std::vector<std::string> Lines(const char* name, size_t count)
    {
        std::ifstream in(folder + "/" + name);
        std::vector<std::string> lines;
        std::string line;
        while (lines.size() < count && std::getline(in, line)) lines.push_back(line);
        return lines;
    }
    bool Exists(const std::string& path)
    {
        struct stat st;
        return stat(path.c_str(), &st) == 0;
    }
};

TEST_F(FlowTest, TheSolverKeepsItsConstants)
{
    EXPECT_EQ(FLOW_GRID_STEP, 0.007874015748031496);
    EXPECT_EQ(FLOW_TIME_STEP, 0.001);
    EXPECT_EQ(FLOW_VISCOSITY, 0.01);
    EXPECT_DOUBLE_EQ(FLOW_TIME_STEP * FLOW_VISCOSITY, 0.00001);
    EXPECT_EQ(FLOW_RELAXATION, 0.0045);
    EXPECT_EQ(FLOW_THRESHOLD, 1e-8);
}

// The files go into the folder given, with their headers, and nowhere else; the run is
// bounded and shows its progress while it goes.
TEST_F(FlowTest, BoundedRunWritesItsFilesIntoTheChosenFolderWithProgress)
{
    const int32_t w = 12, h = 9;
    uint8_t* picture = FlowSolver::Solve(w, h, folder.c_str(), 40);
    ASSERT_NE(picture, nullptr);
    std::vector<std::string> uvp = Lines("UVP.plt", 4);
    ASSERT_EQ(uvp.size(), 4u);
    EXPECT_EQ(uvp[0], "VARIABLES=\"X\",\"Y\",\"U\",\"V\",\"P\",\"A\"");
    EXPECT_EQ(uvp[1], "ZONE  F=POINT");
    EXPECT_EQ(uvp[2], "I=13, J=10");
    EXPECT_EQ(uvp[3].substr(0, 22), "0.00000000\t0.00000000\t");
    std::vector<std::string> central = Lines("Central_U.plt", 4);
    ASSERT_EQ(central.size(), 4u);
    EXPECT_EQ(central[0], "VARIABLES=\"U\",\"Y\"");
    EXPECT_EQ(central[1], "ZONE F=POINT");
    EXPECT_EQ(central[2], "I=10");
    EXPECT_EQ(central[3].substr(central[3].size() - 11), "\t0.00000000");
    EXPECT_FALSE(Exists("UVP.plt"));
    EXPECT_FALSE(Exists("Central_U.plt"));
    // 40 steps of 40: progress climbs to 100 and goes back to 0.
    ASSERT_GE(services.progress.size(), 3u);
    EXPECT_TRUE(std::is_sorted(services.progress.begin(), services.progress.end() - 1));
    EXPECT_EQ(services.progress[services.progress.size() - 2], 100);
    EXPECT_EQ(services.progress.back(), 0);
    // Red where the pressure is lowest, blue where it is highest: the pixel of the least
    // pressure in the file is the reddest, that of the greatest the bluest.
    std::ifstream in(folder + "/UVP.plt");
    std::string line;
    for (int k = 0; k < 3; k++) std::getline(in, line);
    double lowest = 1e300, highest = -1e300;
    int32_t low = -1, high = -1, reddest = 0, bluest = 0;
    for (int32_t i = 0; i <= h; i++)
        for (int32_t j = 0; j <= w + 1; j++) {
            double x, y, u, v, p;
            ASSERT_TRUE(std::getline(in, line));
            if (j == w + 1) continue;  // the blank line after each row
            ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf", &x, &y, &u, &v, &p), 5);
            if (i == h || j == w) continue;  // beyond the picture
            if (p < lowest) lowest = p, low = i * w + j;
            if (p > highest) highest = p, high = i * w + j;
        }
    ASSERT_LT(lowest, highest);
    for (int32_t k = 0; k < w * h; k++) {
        if (picture[3 * k] > picture[3 * reddest]) reddest = k;
        if (picture[3 * k + 2] > picture[3 * bluest + 2]) bluest = k;
    }
    EXPECT_EQ(picture[3 * low], picture[3 * reddest]);
    EXPECT_EQ(picture[3 * high + 2], picture[3 * bluest + 2]);
    EXPECT_GT(picture[3 * low], picture[3 * high]);
    std::free(picture);
}

TEST_F(FlowTest, EscapeEndsTheIterationsAndTheFieldIsStillWritten)
{
    services.escapeAfterPolls = 3;
    uint8_t* picture = FlowSolver::Solve(6, 5, folder.c_str(), 1000000);
    ASSERT_NE(picture, nullptr);
    std::free(picture);
    EXPECT_EQ(services.escapePolls, 4);
    EXPECT_EQ(Lines("UVP.plt", 3).size(), 3u);
}

TEST_F(FlowTest, NoFolderNoFilesAndNoSizeNoPicture)
{
    uint8_t* picture = FlowSolver::Solve(4, 4, nullptr, 5);
    EXPECT_NE(picture, nullptr);
    std::free(picture);
    EXPECT_FALSE(Exists("UVP.plt"));
    EXPECT_EQ(FlowSolver::Solve(0, 4, folder.c_str(), 5), nullptr);
    EXPECT_EQ(FlowSolver::Solve(4, 0, folder.c_str(), 5), nullptr);
    EXPECT_EQ(FlowExperimentRun(4, 4, nullptr, 5), 0);
}

int s_paints = 0;
void CountPaint() { ++s_paints; }

// The run the facade view starts: the status line tells how to stop it and then where the
// files went, the gauge moves, the windows are let paint all along without the keys
// being stolen, and a run cut short by Escape has the facade drawn again.
TEST_F(FlowTest, AWatchedRunSaysHowToStopItAndWhereItsFilesWent)
{
    const std::string unwritable = folder + "/missing/deeper";
    const struct {
        const char* what;
        int escapeAfterPolls;
        const std::string* into;
        int32_t saved, interrupted, lastMessage;
    } cases[] = {
        {"runs to its bound", -1, &folder, 1, 0, 24},
        {"Escape after three steps", 3, &folder, 1, 1, 1237},
        {"a folder that cannot be written", -1, &unwritable, 0, 0, 26},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeServices& fake = services;
        fake.prompts.clear();
        fake.progress.clear();
        fake.updates.clear();
        fake.escapePolls = 0;
        fake.escapeAfterPolls = c.escapeAfterPolls;
        int32_t (*keys)(int32_t) = g_services.IsKeyDown;
        void (*progress)(int32_t) = g_services.ShowProgress;
        s_paints = 0;
        const FlowRunOutcome outcome = FlowExperimentRunShown(20, 16, c.into->c_str(), CountPaint, 40);
        EXPECT_EQ(outcome.saved, c.saved);
        EXPECT_EQ(outcome.interrupted, c.interrupted);
        ASSERT_GE(fake.prompts.size(), 2u);
        EXPECT_EQ(fake.prompts.front().message, 1291) << "Escape is named before the work starts";
        EXPECT_EQ(fake.prompts.back().message, c.lastMessage);
        EXPECT_EQ(fake.prompts.back().text.rfind(*c.into + " (UVP.plt", 0), 0u) << fake.prompts.back().text;
        ASSERT_FALSE(fake.progress.empty());
        EXPECT_GT(*std::max_element(fake.progress.begin(), fake.progress.end()), 0) << "the gauge moved";
        EXPECT_EQ(fake.progress.back(), 0) << "and is empty afterwards";
        EXPECT_GT(s_paints, 1) << "the windows were let paint during the run";
        const bool facadeRedrawn =
            std::find(fake.updates.begin(), fake.updates.end(), std::make_pair(2, 0)) != fake.updates.end();
        EXPECT_EQ(facadeRedrawn, c.interrupted == 1);
        EXPECT_EQ(g_services.IsKeyDown, keys) << "the key state is the services' own again";
        EXPECT_EQ(g_services.ShowProgress, progress);
        if (c.escapeAfterPolls >= 0) {
            EXPECT_EQ(fake.escapePolls, c.escapeAfterPolls + 1) << "Escape is honoured at the next step";
        }
    }
}

// The faces lying in the current elevation's plane are drawn black on white, the others not.
TEST_F(FlowTest, FacadeFacesInTheElevationPlaneAreDrawnAndBothPicturesSaved)
{
    DocumentCreate(0);
    ASSERT_NE(g_document, nullptr);
    // The default elevation runs along y = -1; the facade view maps x 0..10 and z 0..5
    // onto -1..1 across and up.
    Matrix4& m = g_document->transforms[1].view;
    Mat4Identity(&m);
    m.m[0] = 0.2;
    m.m[5] = 0;
    m.m[9] = 0.2;
    m.m[10] = 0;
    m.m[12] = -1;
    m.m[13] = -0.5;
    ListAppend(g_document->solids, SceneBox(2, -1, 0, 4, 1, 2.5));  // its -y face in the plane
    ListAppend(g_document->solids, SceneBox(6, 0, 0, 8, 1, 2.5));   // nothing in the plane
    const int32_t w = 40, h = 20;
    uint8_t* facade = FlowRasteriseFacade(w, h);
    ASSERT_NE(facade, nullptr);
    auto black = [&](int32_t x, int32_t y) { return facade[3 * (y * w + x)] == 0; };
    // x = 3 and z = 1 land at pixel (12, 14); x = 7 at column 28.
    EXPECT_TRUE(black(12, 14));
    EXPECT_FALSE(black(28, 14));
    EXPECT_FALSE(black(2, 2));
    std::free(facade);
    EXPECT_EQ(FlowExperimentRun(w, h, folder.c_str(), 3), 1);
    DocumentDestroy();
    EXPECT_TRUE(Exists(folder + "/test1.png"));
    EXPECT_TRUE(Exists(folder + "/test2.png"));
    EXPECT_TRUE(Exists(folder + "/UVP.plt"));
    EXPECT_FALSE(Exists("test1.png"));
}

}  // namespace
