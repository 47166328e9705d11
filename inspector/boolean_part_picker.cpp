#include "inspector/boolean_part_picker.h"

#include <cstring>

#include <wx/string.h>

#include "model/io/project_file.h"
#include "model/part.h"

namespace {

const int32_t kMessages[BOOLEAN_OPERATIONS] = {723, 836, 862, 689};

// A plate's top face: the parallelogram corner + a u + b v, a and b in 0..1. The second
// plate is the first moved right and a little down, so that the two overlap in the middle.
struct Plate {
    double x, y;
};
constexpr double kUx = 26, kUy = -14, kVx = 16, kVy = 13;
const Plate kPlates[2] = {{2, 29}, {20, 32}};
constexpr int32_t kThickness = 4;

bool OnTop(const Plate& p, int32_t x, int32_t y)
{
    const double dx = x + 0.5 - p.x, dy = y + 0.5 - p.y;
    const double det = kUx * kVy - kUy * kVx;
    const double a = (dx * kVy - dy * kVx) / det, b = (kUx * dy - kUy * dx) / det;
    return a >= 0 && a <= 1 && b >= 0 && b <= 1;
}

bool Kept(int32_t op, bool first, bool second)
{
    switch (op) {
    case 1: return first && !second;
    case 2: return first || second;
    case 3: return first != second;
    default: return first && second;
    }
}

enum Shade { NONE, KEPT_TOP, REMOVED_TOP, KEPT_SIDE, REMOVED_SIDE, SHADES };

Shade ShadeAt(int32_t op, int32_t x, int32_t y)
{
    // A pixel below a top face, within the plates' thickness, shows that face's edge.
    for (int32_t k = 0; k <= kThickness; k++) {
        const bool first = OnTop(kPlates[0], x, y - k), second = OnTop(kPlates[1], x, y - k);
        if (!first && !second) continue;
        const bool kept = Kept(op, first, second);
        if (k == 0) return kept ? KEPT_TOP : REMOVED_TOP;
        return kept ? KEPT_SIDE : REMOVED_SIDE;
    }
    return NONE;
}

const uint8_t kGreys[SHADES] = {0, BOOLEAN_KEPT_GREY, BOOLEAN_REMOVED_GREY, 160, 64};
constexpr uint8_t kEdgeGrey = 40;

}  // namespace

int32_t BooleanPickerMessage(int32_t op)
{
    return kMessages[op >= 0 && op < BOOLEAN_OPERATIONS ? op : 0];
}

std::vector<uint8_t> BooleanPicture(int32_t op)
{
    if (op < 0 || op >= BOOLEAN_OPERATIONS) op = 0;
    const int32_t n = PICKER_ICON_SIZE;
    std::vector<Shade> shades(static_cast<size_t>(n) * n);
    for (int32_t y = 0; y < n; y++)
        for (int32_t x = 0; x < n; x++) shades[static_cast<size_t>(y) * n + x] = ShadeAt(op, x, y);
    auto shadeAt = [&](int32_t x, int32_t y) {
        return x < 0 || y < 0 || x >= n || y >= n ? NONE : shades[static_cast<size_t>(y) * n + x];
    };
    std::vector<uint8_t> rgba(static_cast<size_t>(n) * n * 4, 0);
    for (int32_t y = 0; y < n; y++) {
        for (int32_t x = 0; x < n; x++) {
            const Shade s = shadeAt(x, y);
            if (s == NONE) continue;
            // One line of edge where two shades meet: on the plate next to the ground, on
            // the darker or lower of two shades of the plates.
            bool edge = false;
            const int32_t around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& d : around) {
                const Shade o = shadeAt(x + d[0], y + d[1]);
                if (o == NONE || o < s) edge = true;
            }
            uint8_t* pixel = &rgba[(static_cast<size_t>(y) * n + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = edge ? kEdgeGrey : kGreys[s];
            pixel[3] = 255;
        }
    }
    return rgba;
}

int32_t BooleanPickerSelection(int32_t stored)
{
    return stored >= 0 && stored < BOOLEAN_OPERATIONS ? stored : -1;
}

std::wstring PartPickerLabel(const char* name)
{
    if (!name) return std::wstring();
    const std::wstring path = wxString::FromUTF8(name).ToStdWstring();
    const size_t slash = path.find_last_of(L"/\\");
    std::wstring base = slash == std::wstring::npos ? path : path.substr(slash + 1);
    // A leading dot starts a name, not an extension.
    const size_t dot = base.find_last_of(L'.');
    if (dot != std::wstring::npos && dot > 0) base.erase(dot);
    return base;
}

std::vector<uint8_t> PartPickerThumbnail(const PartRecord* part)
{
    std::vector<uint8_t> rgb(PROJECT_THUMBNAIL_SIZE, 255);
    if (part && part->thumbnail) std::memcpy(rgb.data(), part->thumbnail, rgb.size());
    return rgb;
}

int32_t PartPickerIndex(int32_t wanted, int32_t count)
{
    if (count <= 0 || wanted < 0) return 0;
    return wanted < count ? wanted : count - 1;
}
