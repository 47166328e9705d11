/*
 * Places labels one after another so that they keep clear of those already drawn, and looks up the
 * full text of the ones cut or left out. For each request ScheduleLabelLayout tries the wanted
 * place, then sliding right, then moving by whole lines, then cutting; the first success sets
 * box.drawn, which stops the rest. Drawn boxes join placed, against which later requests are
 * tested, so request order is priority. ScheduleLabelTip reads the resulting boxes.
 */
#include "pages/planning/schedule_labels.h"

#include <algorithm>

namespace {

const char kEllipsis[] = "\xE2\x80\xA6";

struct Box {
    double x, y, w, h;
};

// Line boxes of two texts, each giving up its leading.
bool TextsOverlap(const Box& a, const Box& b)
{
    // With a leading of 2, two texts 14 high may stand 10 apart: 10 + 2 is not below 14 - 2. The
    // strict comparisons let edges touch.
    const double l = SCHEDULE_LABEL_LEADING;
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y + l < b.y + b.h - l && b.y + l < a.y + a.h - l;
}

// A text's line box, without its leading, against a bar.
bool CoversBar(const Box& text, const ScheduleLabelObstacle& bar)
{
    // Only the text gives up its leading; the bar counts in full height.
    const double l = SCHEDULE_LABEL_LEADING;
    return text.x < bar.x + bar.w && bar.x < text.x + text.w && text.y + l < bar.y + bar.h && bar.y < text.y + text.h - l;
}

bool Free(const Box& box, const std::vector<Box>& placed, const std::vector<ScheduleLabelObstacle>* bars)
{
    for (const Box& b : placed)
        if (TextsOverlap(box, b)) return false;
    if (bars)
        for (const ScheduleLabelObstacle& bar : *bars)
            if (CoversBar(box, bar)) return false;
    return true;
}

// Room from x to the right on the line of `box` before any placed text: 0 when a text
// already covers x.
double Room(const std::vector<Box>& placed, const Box& box)
{
    const double l = SCHEDULE_LABEL_LEADING;
    // Starts from the full width and shrinks to the nearest text on the right; the caller
    // subtracts the gap, so the result may turn negative there and no cut fits.
    double room = box.w;
    for (const Box& b : placed) {
        if (!(box.y + l < b.y + b.h - l && b.y + l < box.y + box.h - l)) continue;  // another line
        if (b.x <= box.x && box.x < b.x + b.w) return 0;
        if (b.x > box.x) room = std::min(room, b.x - box.x);
    }
    return room;
}

// Byte offsets just past each character of a UTF-8 text.
std::vector<size_t> CharacterEnds(const std::string& text)
{
    std::vector<size_t> ends;
    // Bytes of the form 10xxxxxx continue a character, so no cut splits one: "a" followed by a
    // two-byte letter gives the ends 1 and 3.
    for (size_t i = 1; i <= text.size(); i++)
        if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
    return ends;
}

}  // namespace

bool ScheduleLabelsOverlap(const ScheduleLabelBox& a, const ScheduleLabelBox& b)
{
    return a.drawn && b.drawn && TextsOverlap(Box{a.x, a.y, a.w, a.h}, Box{b.x, b.y, b.w, b.h});
}

std::vector<ScheduleLabelBox> ScheduleLabelLayout(const std::vector<ScheduleLabelRequest>& requests,
                                                  const ScheduleTextMeasure& measure,
                                                  const std::vector<ScheduleLabelObstacle>& bars, int32_t moves,
                                                  double gap)
{
    std::vector<ScheduleLabelBox> out;
    std::vector<Box> placed;
    out.reserve(requests.size());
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
        // An undrawn box is still returned, keeping the results index for index with the requests.
        if (request.text.empty() || w <= 0 || h <= 0) {
            out.push_back(box);
            continue;
        }
        auto place = [&](const Box& at, const std::string& shown) {
            box.drawn = true;
            box.shown = shown;
            box.x = at.x;
            box.y = at.y;
            box.w = at.w;
            box.h = at.h;
        };
        const Box wanted{request.x, request.y, w, h};
        // The null skips the bar test: a text may cover bars at its wanted place, but not where it
        // is moved.
        if (Free(wanted, placed, nullptr)) place(wanted, request.text);
        // Along the bar, just past whatever is in the way.
        for (Box at = wanted; !box.drawn;) {
            double past = at.x;
            for (const Box& b : placed)
                if (TextsOverlap(at, b)) past = std::max(past, b.x + b.w + 3 * gap);
            // No text in the way means a bar blocked the last try, and sliding gives up. Otherwise
            // each pass moves further right: a text ending at 150 with gap 2 sends the label to
            // 156, if slideTo allows.
            if (past <= at.x || past > request.slideTo) break;
            at.x = past;
            if (Free(at, placed, &bars)) place(at, request.text);
        }
        // A line or two away from the bar.
        const double step = (request.step < 0 ? -1.0 : 1.0) * (h + gap);
        // Tries start again from the wanted x: with height 14 and gap 2 they lie 16 and 32 pixels
        // away, upward unless request.step is negative.
        for (int32_t k = 1; k <= moves && !box.drawn; k++) {
            const Box at{request.x, request.y + k * step, w, h};
            if (Free(at, placed, &bars)) place(at, request.text);
        }
        // Cut to the room left at its place: the longest cut with its ellipsis that fits,
        // keeping at least one character.
        if (!box.drawn) {
            const double room = Room(placed, wanted) - gap;
            const std::vector<size_t> ends = CharacterEnds(request.text);
            // Binary search over the number of characters kept: lo is the longest cut known to
            // fit, 0 for none, and hi is never tried itself. At least one character is therefore
            // dropped, and a one-character text is left out. It relies on longer cuts not being
            // narrower.
            size_t lo = 0, hi = ends.size();
            while (lo + 1 < hi) {
                const size_t mid = (lo + hi) / 2;
                double mw = 0, mh = 0;
                measure(request.text.substr(0, ends[mid - 1]) + kEllipsis, &mw, &mh);
                if (mw <= room) lo = mid;
                else hi = mid;
            }
            if (lo >= 1) {
                const std::string cut = request.text.substr(0, ends[lo - 1]) + kEllipsis;
                double cw = 0, ch = 0;
                measure(cut, &cw, &ch);
                place(Box{request.x, request.y, cw, h}, cut);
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
        // For a cut label this area reaches beyond the drawn box, since wantW is the width of the
        // whole text; b.h is the same for both.
        const bool inWanted = x >= b.wantX && x < b.wantX + b.wantW && y >= b.wantY && y < b.wantY + b.h;
        if (!inDrawn && !inWanted) continue;
        if (!tip.empty()) tip += "\n";
        tip += b.full;
    }
    return tip;
}
