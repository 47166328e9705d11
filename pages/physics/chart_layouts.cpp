#include "pages/physics/chart_layouts.h"

#include <algorithm>

namespace {

// A text shortened to `width` with its whole text kept for the tooltip.
ChartText Fitted(const ChartTextLayout& layout, const std::string& text, int32_t width, int32_t x, int32_t y,
                 double angle = 0.0, int32_t colour = TEXT_BLACK)
{
    ChartText t = layout.Make(TextFitWidth(text, std::max<int32_t>(width, 0), layout.Measure()), x, y, angle, colour);
    t.full = text;
    return t;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::max(lo, std::min(v, hi)); }

// The title centred at the top, shortened to the width.
void PlaceTitle(ChartTextLayout& layout, const std::string& title, int32_t width, int32_t y)
{
    ChartText t = Fitted(layout, title, width, 0, y);
    t.x = Clamp(width / 2 - t.extent.w / 2, 0, width - t.extent.w);
    if (!layout.Place(t)) layout.Force(t);
}

}  // namespace

std::vector<ChartText> CompositeSectionTexts(const SectionTextInput& in, const TextMeasurer& measure)
{
    const int32_t w = in.width, h = in.height;
    ChartTextLayout layout({0, 0, w, h}, measure);
    PlaceTitle(layout, in.title, w, 0);
    const int32_t lineHeight = layout.ExtentOf("0").h;
    if (in.direction == 0) {
        const int32_t x0 = in.boundaries.empty() ? w / 2 : in.boundaries.front();
        // Each face's name and temperature, centred in its margin and kept on the panel.
        auto face = [&](const std::string& name, const std::string& value, int32_t centre) {
            int32_t y = h / 2;
            for (const std::string& text : {name, value}) {
                ChartText t = Fitted(layout, text, w, 0, y);
                t.x = Clamp(centre - t.extent.w / 2, 0, w - t.extent.w);
                if (!layout.Place(t)) layout.Force(t);
                y += std::max<int32_t>(15, lineHeight);
            }
        };
        face(in.inside, in.insideValue, x0 / 2);
        face(in.outside, in.outsideValue, w - x0 / 2);
    } else {
        const bool insideTop = in.direction == 2;
        const std::string top = (insideTop ? in.inside + "  " + in.insideValue : in.outside + "  " + in.outsideValue);
        const std::string bottom = (insideTop ? in.outside + "  " + in.outsideValue : in.inside + "  " + in.insideValue);
        ChartText t = Fitted(layout, top, w, 0, std::max<int32_t>(20, lineHeight));
        t.x = Clamp(w / 2 - t.extent.w / 2, 0, w - t.extent.w);
        if (!layout.Place(t)) layout.Force(t);
        t = Fitted(layout, bottom, w, 0, 0);
        t.x = Clamp(w / 2 - t.extent.w / 2, 0, w - t.extent.w);
        t.y = h - t.extent.h;
        if (!layout.Place(t)) layout.Force(t);
    }
    // The boundary temperatures: turned to read upward from the bottom edge beside their
    // line in a wall, at the right end of their line otherwise; where a neighbour already
    // stands there, on the line's other side, then further up (or down) the line.
    for (size_t i = 0; i < in.temperatures.size() && i < in.boundaries.size(); i++) {
        const int32_t at = in.boundaries[i];
        const ChartText t = layout.Make(in.temperatures[i], 0, 0, in.direction == 0 ? 90.0 : 0.0, TEXT_RED);
        const int32_t tw = t.extent.w, th = t.extent.h;
        std::vector<ChartText> candidates;
        auto add = [&](int32_t x, int32_t y) {
            ChartText c = t;
            c.x = x, c.y = y;
            candidates.push_back(c);
        };
        for (int32_t step = 0; step < 4; step++) {
            if (in.direction == 0) {
                const int32_t y = h - 1 - step * (tw + 4);
                add(at - th, y);
                add(at + 1, y);
            } else {
                const int32_t x = w - tw - step * (tw + 4);
                add(x, at - th);
                add(x, at + 1);
            }
        }
        if (!layout.PlaceFirst(candidates)) layout.Force(candidates.front());
    }
    return layout.Texts();
}

int32_t BeamLegendTop(const BeamTextInput& in, const TextMeasurer& measure, int32_t row)
{
    const int32_t pitch = std::max<int32_t>(20, measure("0").h + 2);
    // Low in the frame as the four rows allow, never above its middle.
    const int32_t top = std::max(in.height / 2 + 30, in.height - 30 - 4 * pitch - 20);
    return std::min(in.height - 150, top) + pitch * row;
}

std::vector<ChartText> BeamDiagramTexts(const BeamTextInput& in, const TextMeasurer& measure)
{
    const int32_t w = in.width, h = in.height, axis = h / 2;
    ChartTextLayout layout({0, 0, w, h}, measure);
    PlaceTitle(layout, in.title, w, 10);
    if (w <= 60 || h <= 60) return layout.Texts();
    // The length caption under the right end of the axis, on the page's bottom edge.
    if (!in.lengthCaption.empty()) {
        ChartText t = Fitted(layout, in.lengthCaption, w, 0, 0);
        t.x = Clamp(w - 30 - t.extent.w + in.captionShift, 0, w - t.extent.w);
        t.y = std::max(h - 30 + 1, h - t.extent.h);
        if (!layout.Place(t)) layout.Force(t);
    }
    // Grid labels first: a scale title then finds its own room beside them.
    for (const BeamTextInput::Tick& tick : in.lengthTicks) {
        const TextExtent e = measure(tick.text);
        layout.Place(layout.Make(tick.text, tick.x - e.w / 2, h - 30));  // dropped where a neighbour stands
    }
    for (int q = 0; q < 4; q++) {
        const bool right = q < 2;
        for (const BeamTextInput::Tick& label : in.scaleLabels[q]) {
            const TextExtent e = measure(label.text);
            // The zero of both scales of a side shares one line: it is written once.
            layout.Place(layout.Make(label.text, right ? w - 28 : 28 - e.w, label.x - e.h / 2));
        }
    }
    // The scale titles run down the sides, each within its half of the frame: in the
    // margin where the labels leave room, else just inside the frame.
    for (int q = 0; q < 4; q++) {
        const bool right = q < 2, below = q % 2 == 1;
        const int32_t room = (below ? h - 30 - (axis + 2) : axis - 2 - 30);
        ChartText t = Fitted(layout, in.scaleTitles[q], room, 0, 0, -90.0);
        const int32_t th = t.extent.h, tw = t.extent.w;
        t.y = below ? h - 30 - tw : 30;
        std::vector<ChartText> candidates;
        for (int32_t x : right ? std::vector<int32_t>{w, w - 30 + 2 + th + 10, w - 32}
                               : std::vector<int32_t>{th, 15, 32 + th}) {
            ChartText c = t;
            c.x = x;
            candidates.push_back(c);
        }
        if (!layout.PlaceFirst(candidates)) layout.Force(candidates.back());
    }
    for (int k = 0; k < 4; k++) {
        const int32_t y = BeamLegendTop(in, measure, k);
        ChartText t = Fitted(layout, in.legend[k], w - 60 - 100, 0, y);
        t.x = in.arabic ? w - 120 - t.extent.w : 120;
        if (!layout.Place(t)) layout.Force(t);
    }
    return layout.Texts();
}
