/*
 * Exercises the camera animation export from its arithmetic up to the files on disk. The Animation
 * tests check samples per span, file names and the eye and target paths, with no document. The
 * AnimationExportTest tests then call RayPictureRefresh, which takes its orders from globals: the
 * display flags choose a still picture or an animation, the document supplies the cameras, and
 * g_animationFrames and g_animationFolder set the length and the destination. Results come back as
 * the returned frame count, g_rayPicture, the PNG files, and the prompts and gauge steps sent
 * through g_services.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <wx/dir.h>
#include <wx/filename.h>

#include "model/camera.h"
#include "model/document.h"
#include "model/ray_trace.h"
#include "model/selection.h"
#include "base/list.h"
#include "base/services.h"
#include "tests/support/fake_services.h"
#include "views/ray_picture.h"
#include "widgets/ports.h"

namespace {

TEST(Animation, SamplesPerSpan)
{
    // Frames are shared among the spans between cameras: 250 over 3 cameras is 250 / 2 = 125.
    // Where the share is small the camera count is expected instead: 2 / 4 gives 0 but the result
    // is 5, and 10 / 10 gives 1 but the result is 11. Fewer than two cameras have no span, hence
    // 0.
    const struct {
        int32_t frames, cameras, samples;
    } cases[] = {{250, 2, 250}, {250, 3, 125}, {2, 5, 5}, {250, 1, 0}, {250, 0, 0}, {10, 11, 11}};
    for (const auto& c : cases) EXPECT_EQ(AnimationSpanSamples(c.frames, c.cameras), c.samples) << c.cameras;
    // Frames are numbered from 1 and padded to eight digits, so that sorting by name is also
    // sorting by time.
    EXPECT_EQ(AnimationFrameFileName(1), "00000001.png");
    EXPECT_EQ(AnimationFrameFileName(250), "00000250.png");
}

TEST(Animation, FramesRunAlongBothPathsAlike)
{
    const std::vector<Vec4> eyes = {Vec4Make(0, 0, 1), Vec4Make(10, 0, 1)};
    const std::vector<Vec4> targets = {Vec4Make(0, 5, 0), Vec4Make(10, 5, 0)};
    const std::vector<AnimationFrame> two = AnimationFrames(eyes, targets, 250);
    ASSERT_EQ(two.size(), 251u);  // 250 steps along the straight line, both ends included
    EXPECT_NEAR(two.front().eye.x, 0.0, 1e-12);
    EXPECT_NEAR(two.back().eye.x, 10.0, 1e-12);
    // Frame 125 of 250 steps is halfway, so x is 10 * 125 / 250 = 5.
    EXPECT_NEAR(two[125].target.x, 5.0, 1e-12);
    EXPECT_TRUE(AnimationFrames({eyes[0]}, {targets[0]}, 250).empty());

    // Four cameras aimed at one point: the target path collapses to that point while the
    // eyes travel; every frame still has an eye and the common target.
    const std::vector<Vec4> around = {Vec4Make(5, 0, 1), Vec4Make(0, 5, 1), Vec4Make(-5, 0, 1), Vec4Make(0, -5, 1)};
    const std::vector<Vec4> centre(4, Vec4Make(0, 0, 0));
    const std::vector<AnimationFrame> orbit = AnimationFrames(around, centre, 30);
    ASSERT_GT(orbit.size(), 20u);
    EXPECT_NEAR(orbit.back().eye.y, -5.0, 1e-12);
    // Compared exactly: a NaN from dividing by the zero length of the target path would fail here
    // too.
    for (const AnimationFrame& f : orbit) EXPECT_EQ(f.target.x, 0.0);
}

// Gives each test a new document with a single camera, the render flag on and an export folder
// that does not exist yet, so that the export has to make it. A test for an animation adds a
// second camera and sets the animation flag itself.
class AnimationExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
        DisplayFlagsReset();
        g_displayFlags.render = 1;
        // The process id keeps test processes running at the same time out of each other's folder.
        folder_ = wxFileName::GetTempDir() + wxString::Format("/okf-animation-%d", static_cast<int>(getpid()));
        wxFileName::Rmdir(folder_, wxPATH_RMDIR_RECURSIVE);
        g_animationFolder = folder_;
        g_renderThreads = 1;
        g_rayPicture = RayPicture();
    }
    void TearDown() override
    {
        wxFileName::Rmdir(folder_, wxPATH_RMDIR_RECURSIVE);
        g_animationFolder.clear();
        g_animationFrames = 250;
        g_rayPicture = RayPicture();
        DisplayFlagsReset();
        DocumentDestroy();
    }
    // Works on a copy, so the current camera keeps its own eye and target.
    void AddCamera(Vec4 eye, Vec4 target)
    {
        CameraRecord* c = CameraCopy(g_document->currentCamera);
        CameraLookAt(c, &eye, &target);
        ListAppend(g_document->cameras, c);
    }
    size_t FrameFiles() const
    {
        wxArrayString files;
        // A folder that was never made counts as no files, without asking wxDir to open it.
        if (!wxDirExists(AnimationFrameFolder())) return 0;
        return wxDir::GetAllFiles(AnimationFrameFolder(), &files, "*.png");
    }
    wxString folder_;
};

TEST_F(AnimationExportTest, OnePictureOfTheCurrentView)
{
    // The return value counts animation frames, so 0 is right for a still picture and is no sign
    // of failure.
    EXPECT_EQ(RayPictureRefresh(32, 24), 0);
    ASSERT_TRUE(g_rayPicture.Valid());
    EXPECT_EQ(g_rayPicture.width, 32);
    EXPECT_EQ(g_rayPicture.height, 24);
    // A copy: the image outlives the picture.
    wxImage image = RayPictureImage(g_rayPicture);
    g_rayPicture = RayPicture();
    ASSERT_TRUE(image.IsOk());
    EXPECT_EQ(image.GetWidth(), 32);
    EXPECT_FALSE(RayPictureImage(g_rayPicture).IsOk());
    // A picture without width makes nothing: g_rayPicture was emptied above and must still be
    // empty.
    EXPECT_EQ(RayPictureRefresh(0, 24), 0);
    EXPECT_FALSE(g_rayPicture.Valid());
}

TEST_F(AnimationExportTest, FramesAlongTheCamerasIntoTheChosenFolder)
{
    g_displayFlags.animation = 1;
    ASSERT_EQ(g_document->cameras->count, 1u);
    EXPECT_EQ(RayPictureRefresh(16, 12), 0);  // one camera: nothing, no folder
    EXPECT_FALSE(g_rayPicture.Valid());
    EXPECT_FALSE(wxDirExists(AnimationFrameFolder()));

    CameraRecord* current = g_document->currentCamera;
    // Copied by value: the pointer stays the same even if the run moves the camera, so it could
    // not show a change.
    const Vec4 eye = current->eye, target = current->target;
    const double fov = current->fieldOfView;
    AddCamera(Vec4Make(0, 6, 3), Vec4Make(0, 0, 1));
    g_animationFrames = 4;  // 4 / 1 = 4 samples: 5 frames
    EXPECT_EQ(RayPictureRefresh(16, 12), 5);
    EXPECT_EQ(FrameFiles(), 5u);
    EXPECT_TRUE(wxFileExists(AnimationFrameFolder() + "00000001.png"));
    EXPECT_TRUE(wxFileExists(AnimationFrameFolder() + "00000005.png"));
    EXPECT_TRUE(AnimationFrameFolder().StartsWith(folder_));
    EXPECT_TRUE(g_rayPicture.Valid());
    // The camera is back where it was.
    EXPECT_EQ(current->eye.x, eye.x);
    EXPECT_EQ(current->target.z, target.z);
    EXPECT_EQ(current->fieldOfView, fov);
    // Again into the same folder: the files are overwritten.
    EXPECT_EQ(RayPictureRefresh(16, 12), 5);
    EXPECT_EQ(FrameFiles(), 5u);
}

int32_t s_failures = 0;
// Counts only message 26, since a run may send other notes through the same function.
void CountPrompt(int32_t message, const char*)
{
    if (message == 26) ++s_failures;
}
// Reports key 1, Escape, as down at every read, so a run is stopped at its first look.
int32_t EscapeHeld(int32_t which) { return which == 1; }

TEST_F(AnimationExportTest, FailuresAreReportedAndEscapeSavesNoPartialFrame)
{
    g_displayFlags.animation = 1;
    AddCamera(Vec4Make(0, 6, 3), Vec4Make(0, 0, 1));
    g_animationFrames = 2;
    // The whole table is kept, because two of its entries are replaced below.
    KernelServices saved = g_services;
    g_services.ShowPrompt = CountPrompt;
    // A folder under a plain file cannot be made.
    const wxString file = folder_ + ".file";
    FILE* f = fopen(file.fn_str(), "wb");
    ASSERT_NE(f, nullptr);
    fclose(f);
    g_animationFolder = file;
    s_failures = 0;
    EXPECT_EQ(RayPictureRefresh(16, 12), 0);
    // Two samples over one span would be 3 frames, yet the failure is told once for the run, not
    // once per frame.
    EXPECT_EQ(s_failures, 1);
    wxRemoveFile(file);

    g_animationFolder = folder_;
    g_services.IsKeyDown = EscapeHeld;
    // The folder can be made this time, so the 0 comes from Escape.
    EXPECT_EQ(RayPictureRefresh(16, 12), 0);
    EXPECT_EQ(FrameFiles(), 0u);
    g_services = saved;
}

// s_nested adds up what the nested calls return, so one that wrote frames would show as a count
// above 0.
int s_paints = 0, s_nested = 0;
void CountPaint()
{
    ++s_paints;
    // A resize painted while the animation runs must not start another one.
    s_nested += RayPictureRefresh(16, 12);
}

// The animation is long work: the status line names Escape before it starts and then how
// many frames were written, naming the first and the last file (or that Escape stopped
// it, with the same), the gauge moves over all frames and ends empty, the windows are let
// paint all along, and a run that cannot start says why.
TEST_F(AnimationExportTest, SaysHowToStopItWhereTheFramesWentAndWhyItCannotStart)
{
    g_displayFlags.animation = 1;
    g_animationFrames = 4;  // two cameras: 5 frames
    void (*painter)() = g_ports.animationPainter;
    g_ports.animationPainter = CountPaint;
    s_paints = s_nested = 0;
    {
        FakeServices fake;
        EXPECT_EQ(RayPictureRefresh(16, 12), 0);
        ASSERT_EQ(fake.prompts.size(), 1u);
        EXPECT_EQ(fake.prompts[0].message, 1351) << "one camera: the note says two are needed";
        EXPECT_TRUE(fake.progress.empty());
        EXPECT_EQ(s_paints, 0);
    }
    AddCamera(Vec4Make(0, 6, 3), Vec4Make(0, 0, 1));
    // If each of a frame's 12 rows polls once, poll 30 falls in the third frame, between 24 and
    // 36. The checks below follow the number saved, so a stopped run only has to end short of 5.
    const struct {
        const char* what;
        int escapeAfterPolls;
        int32_t lastMessage;
        bool complete;
    } cases[] = {
        {"every frame", -1, 1270, true},
        {"Escape during the third frame", 30, 1272, false},
        {"Escape before the first frame", 0, 1272, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Frames left by the case before would be counted as this run's.
        wxFileName::Rmdir(folder_, wxPATH_RMDIR_RECURSIVE);
        FakeServices fake;
        fake.escapeAfterPolls = c.escapeAfterPolls;
        // Noted once the fake exists and before the run, which must leave the same functions in
        // place when it returns.
        int32_t (*keys)(int32_t) = g_services.IsKeyDown;
        void (*progress)(int32_t) = g_services.ShowProgress;
        s_paints = s_nested = 0;
        const int32_t saved = RayPictureRefresh(16, 12);
        EXPECT_EQ(saved == 5, c.complete) << saved;
        EXPECT_EQ(FrameFiles(), static_cast<size_t>(saved));
        ASSERT_GE(fake.prompts.size(), 2u);
        EXPECT_EQ(fake.prompts.front().message, 1350) << "Escape is named before the work starts";
        EXPECT_EQ(fake.prompts.back().message, c.lastMessage);
        // The first and the last frame written, by name.
        const std::string folder = AnimationFrameFolder().utf8_string();
        char last[16];
        std::snprintf(last, sizeof last, "%08d.png", saved);
        // The note has three forms: the folder alone for no frames, one name for a single frame,
        // and first and last for more, so 2 frames read "00000001.png … 00000002.png" after the
        // folder.
        const std::string where = saved == 0   ? folder
                                  : saved == 1 ? folder + "00000001.png"
                                               : folder + "00000001.png \u2026 " + last;
        EXPECT_EQ(fake.prompts.back().text, std::to_string(saved) + ", " + where);
        ASSERT_FALSE(fake.progress.empty());
        EXPECT_EQ(fake.progress.back(), 0) << "the gauge is empty afterwards";
        // The last step is left out of the sorted range, because the final return to 0 would break
        // the order.
        EXPECT_TRUE(std::is_sorted(fake.progress.begin(), fake.progress.end() - 1)) << "the gauge never moves back";
        if (c.complete) {
            EXPECT_EQ(fake.progress.end()[-2], 100);
        }
        // With no frame written, the closing 0 may be the only step.
        if (saved > 0) {
            EXPECT_GT(fake.progress.front(), 0);
        }
        EXPECT_GE(s_paints, saved > 0 ? 2 : 1) << "the windows were let paint during the run";
        EXPECT_EQ(s_nested, 0);
        // The start note comes once per run: neither a later frame nor a refresh nested in
        // CountPaint may repeat it.
        EXPECT_EQ(std::count_if(fake.prompts.begin(), fake.prompts.end(), [](const FakeServices::Prompt& p) { return p.message == 1350; }), 1);
        EXPECT_EQ(g_services.IsKeyDown, keys) << "the key state is the services' own again";
        EXPECT_EQ(g_services.ShowProgress, progress);
    }
    g_ports.animationPainter = painter;
}

}  // namespace
