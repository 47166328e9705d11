#include "pages/planning/schedule_labels.h"

#include <algorithm>

namespace {

const char kEllipsis[] = "\xE2\x80\xA6";

struct Box {
    double x, y, w, h;
};

bool Overlap(const Box& a, const Box& b)
{
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Widest room from x to the right, on the band [y, y + h), before any placed box: 0 when a
// box already covers x.
double Room(const std::vector<Box>& placed, double x, double y, double h, double wanted)
{
    double room = wanted;
    for (const Box& b : placed) {
        if (!(y < b.y + b.h && b.y < y + h)) continue;
        if (b.x <= x && x < b.x + b.w) return 0;
        if (b.x > x) room = std::min(room, b.x - x);
    }
    return room;
}

// Byte offsets of the character starts of a UTF-8 text, and its end.
std::vector<size_t> CharacterEnds(const std::string& text)
{
    std::vector<size_t> ends;
    for (size_t i = 1; i <= text.size(); i++)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
    return ends;
}

}  // namespace

bool ScheduleLabelsOverlap(const ScheduleLabelBox& a, const ScheduleLabelBox& b)
{
    return a.drawn && b.drawn && Overlap(Box{a.x, a.y, a.w, a.h}, Box{b.x, b.y, b.w, b.h});
}

std::vector<ScheduleLabelBox> ScheduleLabelLayout(const std::vector<ScheduleLabelRequest>& requests,
                                                  const ScheduleTextMeasure& measure, int32_t moves, double gap)
{
    std::vector<ScheduleLabelBox> out;
    std::vector<Box> placed;
    out.reserve(requests.size());
    const int32_t lines = std::max(0, moves) + 1;
    for (const ScheduleLabelRequest& request : requests) {
        ScheduleLabelBox box;
        box.full = request.text;
        box.wantX = request.x;
        box.wantY = request.y;
        double w = 0, h = 0;
        if (!request.text.empty()) measure(request.text, &w, &h);
        box.wantW = w;
        box.w = w;
        box.h = h;
        const double step = (request.step < 0 ? -1.0 : 1.0) * (h + gap);
        if (request.text.empty() || w <= 0 || h <= 0) {
            out.push_back(box);
            continue;
        }
        // The whole text at its place or a few lines away.
        for (int32_t k = 0; k < lines && !box.drawn; k++) {
            const Box whole{request.x, request.y + k * step, w, h};
            bool free = true;
            for (const Box& b : placed) free = free && !Overlap(whole, b);
            if (free) {
                box.drawn = true;
                box.shown = request.text;
                box.x = whole.x;
                box.y = whole.y;
            }
        }
        // Else the line with the most room, the text cut to it.
        if (!box.drawn) {
            int32_t best = 0;
            double bestRoom = -1;
            for (int32_t k = 0; k < lines; k++) {
                const double room = Room(placed, request.x, request.y + k * step, h, w) - gap;
                if (room > bestRoom) bestRoom = room, best = k;
            }
            const std::vector<size_t> ends = CharacterEnds(request.text);
            // The longest cut with its ellipsis that fits; at least one character of text.
            size_t lo = 0, hi = ends.size();  // characters kept: answer in [0, hi)
            double cutW = 0, cutH = h;
            while (lo + 1 < hi) {
                const size_t mid = (lo + hi) / 2;
                double mw = 0, mh = 0;
                measure(request.text.substr(0, ends[mid - 1]) + kEllipsis, &mw, &mh);
                if (mw <= bestRoom) lo = mid;
                else hi = mid;
            }
            if (lo >= 1) {
                box.shown = request.text.substr(0, ends[lo - 1]) + kEllipsis;
                measure(box.shown, &cutW, &cutH);
                box.drawn = true;
                box.x = request.x;
                box.y = request.y + best * step;
                box.w = cutW;
                box.h = std::max(cutH, h);
            }
        }
        if (box.drawn) placed.push_back(Box{box.x, box.y, box.w, box.h});
        out.push_back(box);
    }
    return out;
}

std::string ScheduleLabelTip(const std::vector<ScheduleLabelBox>& boxes, double x, double y)
{
    std::string tip;
    for (const ScheduleLabelBox& b : boxes) {
        if (b.full.empty() || (b.drawn && b.shown == b.full)) continue;
        const bool inDrawn = b.drawn && x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
        const bool inWanted = x >= b.wantX && x < b.wantX + b.wantW && y >= b.wantY && y < b.wantY + b.h;
        if (!inDrawn && !inWanted) continue;
        if (!tip.empty()) tip += "\n";
        tip += b.full;
    }
    return tip;
}
