#pragma once
// The 3D view's ray-traced picture and the animation along the document's cameras. The
// picture keeps its own size beside its bytes, so that a window of another size shows it
// as it is and a snapshot copies exactly what is there.
#include <cstdint>
#include <functional>
#include <vector>

#include <wx/image.h>
#include <wx/string.h>

#include "geometry/vector.h"
#include "model/settings.h"  // g_animationFrames

struct RayPicture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // width x height x 3, first row at the top
    bool Valid() const { return width > 0 && height > 0 && rgb.size() == static_cast<size_t>(width) * height * 3; }
};

// The last picture made; empty until the first one.
extern RayPicture g_rayPicture;
// The folder that receives the animation's frame folder; empty for the project's folder.
extern wxString g_animationFolder;

// A new w x h picture of the current view (RayTraceModel), softened when the render
// influence is above 0. Empty for a size below 1, when memory runs out or when Escape
// ended the tracing early.
RayPicture RayPictureMake(int32_t width, int32_t height);
// Blurs the picture once with radius 1 (a 3 x 3 box).
void RayPictureSoften(RayPicture* picture);
// A copy of the picture as an image; invalid when there is none.
wxImage RayPictureImage(const RayPicture& picture);

// Samples per span between consecutive cameras for `frames` frames along `cameras`
// cameras; 0 when there are fewer than two cameras.
int32_t AnimationSpanSamples(int32_t frames, int32_t cameras);
// "00000001.png" for frame 1.
wxString AnimationFrameFileName(int32_t frame);
// The eye and target of every frame: the smoothed eye and target paths through the
// cameras (in list order), sampled alike so that neither runs off the other.
struct AnimationFrame {
    Vec4 eye, target;
};
std::vector<AnimationFrame> AnimationFrames(const std::vector<Vec4>& eyes, const std::vector<Vec4>& targets,
                                            int32_t frames);
// The folder the frames go to: the chosen folder, else the project's folder, else the
// user's documents folder; then the "Animation" folder in the interface language.
wxString AnimationFrameFolder();

// Either one picture of the current view (Animation switch off) or the whole animation
// (on): a frame per point of the camera path, each saved as a PNG in the frame folder,
// the current camera put back afterwards. The animation says on the status line that
// Escape stops it, moves the gauge over all its frames and lets the windows paint while it
// runs; afterwards the line names the number of frames saved and their folder (or that
// Escape stopped it, with the same), and the gauge is empty. Fewer than two cameras are
// refused with a note. Escape ends the animation without saving the frame under way. A
// folder that cannot be made or a frame that cannot be saved is reported (message 26) and
// ends the export. A call made while an animation runs does nothing. Returns the number of
// frames saved.
int32_t RayPictureRefresh(int32_t width, int32_t height);
