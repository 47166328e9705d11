#include "views/ray_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <wx/filename.h>
#include <wx/imagpng.h>
#include <wx/stdpaths.h>

#include "base/list.h"
#include "base/services.h"
#include "geometry/path.h"
#include "geometry/path_smoothing.h"
#include "model/camera.h"
#include "model/document.h"
#include "model/io/exchange.h"
#include "model/messages.h"
#include "model/ray_trace.h"
#include "widgets/ports.h"
#include "widgets/texts.h"

RayPicture g_rayPicture;
wxString g_animationFolder;

namespace {

std::vector<Vec4> Smoothed(const std::vector<Vec4>& points, int32_t samples)
{
    std::vector<Vec4> out;
    PathRecord* path = PathCreate();
    if (!path) return out;
    for (const Vec4& p : points) {
        PointNode* node = PointNodeCreate();
        if (!node) break;
        node->position = p;
        ListAppend(path->points, node);
    }
    PathRecord* smooth = PathSmooth(path, samples);
    if (smooth)
        for (PointNode* n : ListItems<PointNode>(smooth->points)) out.push_back(n->position);
    PathDestroy(&smooth);
    PathDestroy(&path);
    return out;
}

// Point i of n spread evenly over a path of another length.
const Vec4& Sample(const std::vector<Vec4>& path, size_t i, size_t n)
{
    if (path.size() == n || n < 2) return path[std::min(i, path.size() - 1)];
    const size_t j = static_cast<size_t>(std::llround(static_cast<double>(i) * (path.size() - 1) / (n - 1)));
    return path[std::min(j, path.size() - 1)];
}

}  // namespace

RayPicture RayPictureMake(int32_t width, int32_t height)
{
    RayPicture picture;
    if (width < 1 || height < 1) return picture;
    uint8_t* traced = RayTraceModel(width, height);
    if (!traced) return picture;
    picture.width = width;
    picture.height = height;
    // The renderer's buffer has an extra row; the picture keeps only its own pixels.
    picture.rgb.assign(traced, traced + static_cast<size_t>(width) * height * 3);
    std::free(traced);
    if (g_renderInfluence > 0.0) RayPictureSoften(&picture);
    return picture;
}

void RayPictureSoften(RayPicture* picture)
{
    if (!picture->Valid()) return;
    wxImage image(picture->width, picture->height, picture->rgb.data(), true);
    wxImage blurred = image.Blur(1);
    if (blurred.IsOk())
        std::memcpy(picture->rgb.data(), blurred.GetData(), picture->rgb.size());
}

wxImage RayPictureImage(const RayPicture& picture)
{
    if (!picture.Valid()) return wxImage();
    wxImage image(picture.width, picture.height, false);
    std::memcpy(image.GetData(), picture.rgb.data(), picture.rgb.size());
    return image;
}

int32_t AnimationSpanSamples(int32_t frames, int32_t cameras)
{
    if (cameras <= 1) return 0;
    int32_t k = frames / (cameras - 1);
    return k < cameras ? cameras : k;
}

wxString AnimationFrameFileName(int32_t frame) { return wxString::Format("%08d.png", frame); }

std::vector<AnimationFrame> AnimationFrames(const std::vector<Vec4>& eyes, const std::vector<Vec4>& targets,
                                            int32_t frames)
{
    std::vector<AnimationFrame> out;
    const int32_t k = AnimationSpanSamples(frames, static_cast<int32_t>(std::min(eyes.size(), targets.size())));
    if (k == 0) return out;
    const std::vector<Vec4> e = Smoothed(eyes, k), t = Smoothed(targets, k);
    if (e.empty() || t.empty()) return out;
    const size_t n = std::max(e.size(), t.size());
    for (size_t i = 0; i < n; ++i) out.push_back({Sample(e, i, n), Sample(t, i, n)});
    return out;
}

wxString AnimationFrameFolder()
{
    wxString base = g_animationFolder;
    if (base.empty() && g_document) {
        const wchar_t* path = DocumentPath(g_document);
        if (path && *path) base = wxFileName(wxString(path)).GetPath(wxPATH_GET_VOLUME);
    }
    if (base.empty()) base = wxStandardPaths::Get().GetDocumentsDir();
    wxFileName folder = wxFileName::DirName(base);
    folder.AppendDir(MessageText(632).empty() ? wxString("Animation") : MessageText(632));
    return folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

namespace {

// "Animation running: press Escape to stop it."
constexpr int32_t MSG_ANIMATION_RUNNING = 1350;
// "Alert! The animation needs at least two cameras: ..."
constexpr int32_t MSG_ANIMATION_CAMERAS = 1351;
// "Files written (how many, first, last):"
constexpr int32_t MSG_ANIMATION_SAVED = MSG_FILES_WRITTEN;
// "Animation stopped with Escape; files written (how many, first, last):"
constexpr int32_t MSG_ANIMATION_STOPPED = 1272;
// Key polls between two repaints: the renderer polls once a row.
constexpr int32_t POLLS_PER_REPAINT = 8;

// The run under way: the real services it stands between, and how far it got.
struct AnimationWatch {
    int32_t (*isKeyDown)(int32_t) = nullptr;
    void (*showProgress)(int32_t) = nullptr;
    int32_t frame = 0, frames = 1, shown = 0, polls = 0;
    bool interrupted = false;
};
AnimationWatch* s_watch = nullptr;

int32_t WatchedIsKeyDown(int32_t which)
{
    AnimationWatch& w = *s_watch;
    if (g_ports.animationPainter && ++w.polls % POLLS_PER_REPAINT == 0) g_ports.animationPainter();
    const int32_t down = w.isKeyDown ? w.isKeyDown(which) : 0;
    if (which == 1 && down) w.interrupted = true;
    return down;
}

// The gauge over the whole animation: the renderer's percent of one frame becomes its
// share of all frames, and never moves back between the passes of a frame.
void ShowOverall(int32_t overall)
{
    AnimationWatch& w = *s_watch;
    if (overall <= w.shown) return;
    w.shown = overall;
    if (w.showProgress) w.showProgress(overall);
    if (g_ports.animationPainter) g_ports.animationPainter();
}

void WatchedShowProgress(int32_t percent)
{
    const AnimationWatch& w = *s_watch;
    if (percent <= 0) return;  // the renderer's own end of a frame
    ShowOverall(static_cast<int32_t>((100LL * w.frame + std::min(percent, 100)) / w.frames));
}

// "5, /home/user/Animation/00000001.png … 00000005.png": how many frames, the first and
// the last; the folder when there is none.
std::string SavedWhere(int32_t saved, const wxString& folder)
{
    if (saved < 1) return "0, " + std::string(folder.utf8_str());
    return WrittenFilesText(saved, std::string((folder + AnimationFrameFileName(1)).utf8_str()),
                            std::string((folder + AnimationFrameFileName(saved)).utf8_str()));
}

}  // namespace

namespace {

int32_t RayPictureRefreshOnce(int32_t width, int32_t height);

}  // namespace

int32_t RayPictureRefresh(int32_t width, int32_t height)
{
    // A resize or a refresh painted while the animation runs starts nothing of its own.
    if (s_watch) return 0;
    const int32_t saved = RayPictureRefreshOnce(width, height);
    // A press after the tracing's last read of the key (in the animation's last repaint)
    // was meant for it.
    if (g_ports.escapeWorkEnds) g_ports.escapeWorkEnds();
    return saved;
}

namespace {

int32_t RayPictureRefreshOnce(int32_t width, int32_t height)
{
    if (!g_displayFlags.animation) {
        RayPicture picture = RayPictureMake(width, height);
        if (picture.Valid()) g_rayPicture = std::move(picture);
        return 0;
    }
    if (!g_document || !g_document->cameras || !g_document->currentCamera) return 0;
    std::vector<Vec4> eyes, targets;
    for (CameraRecord* c : ListItems<CameraRecord>(g_document->cameras)) {
        eyes.push_back(c->eye);
        targets.push_back(c->target);
    }
    const std::vector<AnimationFrame> frames = AnimationFrames(eyes, targets, g_animationFrames);
    if (frames.empty()) {
        ShowPrompt(MSG_ANIMATION_CAMERAS, "");
        return 0;
    }
    if (width < 1 || height < 1) return 0;
    const wxString folder = AnimationFrameFolder();
    if (!wxFileName::DirExists(folder) && !wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) {
        ShowPrompt(MSG_UNWRITABLE, folder.utf8_str());
        return 0;
    }
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);

    AnimationWatch watch;
    watch.isKeyDown = g_services.IsKeyDown;
    watch.showProgress = g_services.ShowProgress;
    watch.frames = static_cast<int32_t>(frames.size());
    s_watch = &watch;
    g_services.IsKeyDown = WatchedIsKeyDown;
    g_services.ShowProgress = WatchedShowProgress;
    ShowPrompt(MSG_ANIMATION_RUNNING, "");
    if (g_ports.animationPainter) g_ports.animationPainter();

    CameraRecord* camera = g_document->currentCamera;
    const Vec4 keptEye = camera->eye, keptTarget = camera->target;
    int32_t saved = 0;
    bool failed = false;
    for (size_t i = 0; i < frames.size() && !watch.interrupted; ++i) {
        watch.frame = static_cast<int32_t>(i);
        CameraLookAt(camera, &frames[i].eye, &frames[i].target);
        RayPicture picture = RayPictureMake(width, height);
        // Escape stops the tracing part-way: that frame is not a picture of the camera. The
        // press was read, once, where it stopped the tracing.
        if (!picture.Valid() || watch.interrupted) break;
        g_rayPicture = std::move(picture);
        const wxString file = folder + AnimationFrameFileName(static_cast<int32_t>(i + 1));
        if (!RayPictureImage(g_rayPicture).SaveFile(file, wxBITMAP_TYPE_PNG)) {
            ShowPrompt(MSG_UNWRITABLE, file.utf8_str());
            failed = true;
            break;
        }
        ++saved;
        ShowOverall(static_cast<int32_t>(100LL * saved / watch.frames));
    }
    CameraLookAt(camera, &keptEye, &keptTarget);

    g_services.IsKeyDown = watch.isKeyDown;
    g_services.ShowProgress = watch.showProgress;
    s_watch = nullptr;
    // A failed save has named its file; the others say what was saved and where.
    if (!failed) {
        const bool complete = saved == watch.frames;
        ShowPrompt(complete ? MSG_ANIMATION_SAVED : MSG_ANIMATION_STOPPED, SavedWhere(saved, folder).c_str());
    }
    ShowProgress(0);
    return saved;
}

}  // namespace
