#pragma once
// Where the schedule's texts go so that none covers another: tasks of a merged project
// share their dates and rows, and their labels would print over each other. Each text
// keeps its own place when free; otherwise it slides along its bar past the texts in its
// way, or moves a line away from its bar without covering another bar, or is shortened
// with an ellipsis to the room left at its place, and is left out when not even that fits.
// The whole text of every shortened or left-out label stays known for the tooltip. Pure
// arithmetic over window pixels (y upward); the measure is handed in.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ScheduleLabelRequest {
    std::string text;  // UTF-8, whole
    double x = 0, y = 0;  // wanted bottom-left corner
    int32_t step = 1;     // +1: moves upward when taken (labels), -1: downward (completions)
    double slideTo = -1;  // the furthest x the text may start at along its bar; below x: no sliding
};

// A bar: moved texts keep off it.
struct ScheduleLabelObstacle {
    double x = 0, y = 0, w = 0, h = 0;
};

struct ScheduleLabelBox {
    std::string full;   // the text asked for
    std::string shown;  // as drawn: whole, cut with an ellipsis, empty when left out
    bool drawn = false;
    double x = 0, y = 0, w = 0, h = 0;       // the drawn box (meaningless when not drawn)
    double wantX = 0, wantY = 0, wantW = 0;  // the whole text at its wanted place
};

// Width and height in pixels of a text.
using ScheduleTextMeasure = std::function<void(const std::string& text, double* width, double* height)>;

// The pixels at the top and bottom of a text's line box that hold no ink of digits, letters
// and brackets: two texts may share them.
constexpr double SCHEDULE_LABEL_LEADING = 2;

// Lays the texts out in request order, earlier ones keeping their places. `moves` is how
// many lines a text may move away from its place; `gap` the pixels kept between texts.
std::vector<ScheduleLabelBox> ScheduleLabelLayout(const std::vector<ScheduleLabelRequest>& requests,
                                                  const ScheduleTextMeasure& measure,
                                                  const std::vector<ScheduleLabelObstacle>& bars = {},
                                                  int32_t moves = 2, double gap = 2);

// Whether two drawn texts cover a common area: their line boxes overlap by more than the
// leading they may share (touching edges do not count).
bool ScheduleLabelsOverlap(const ScheduleLabelBox& a, const ScheduleLabelBox& b);

// The whole texts, one a line, of the labels not shown whole whose drawn box or wanted
// place lies under the window point (x, y); empty when there is none.
std::string ScheduleLabelTip(const std::vector<ScheduleLabelBox>& boxes, double x, double y);
