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
    int32_t pitch = 20;
    for (const std::string& name : in.legend) pitch = std::max(pitch, measure(name).h);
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

namespace {

template <typename Label>
std::vector<Label> ByPriority(std::vector<Label> labels)
{
    std::stable_sort(labels.begin(), labels.end(), [](const Label& a, const Label& b) { return a.priority < b.priority; });
    return labels;
}

// Candidates that leave the chart's frame are no candidates.
std::vector<ChartText> Within(const std::vector<ChartText>& candidates, const TextRect& chart)
{
    std::vector<ChartText> kept;
    for (const ChartText& c : candidates)
        if (TextRectInside(ChartTextBox(c), chart)) kept.push_back(c);
    return kept;
}

}  // namespace

MaskTexts MaskChartTexts(const MaskTextInput& in, const TextMeasurer& measure)
{
    const int32_t w = in.width, h = in.height;
    ChartTextLayout layout({0, 0, w, h}, measure);
    MaskTexts out{};
    PlaceTitle(layout, in.title, w, 10);
    const TextRect& chart = in.chart;

    if (!in.azimuthCaption.empty()) {
        ChartText t = Fitted(layout, in.azimuthCaption, w, 0, 0);
        t.x = Clamp(chart.right - t.extent.w + in.captionShift, 0, w - t.extent.w);
        t.y = std::max(chart.bottom + t.extent.h / 2, h - t.extent.h);
        t.y = std::min(t.y, h - t.extent.h);
        if (!layout.Place(t)) layout.Force(t);
    }
    for (const MaskTextInput::Label& label : ByPriority(in.azimuthLabels)) {
        const TextExtent e = measure(label.text);
        if (in.polar) layout.Place(layout.Make(label.text, label.x, label.y));
        else layout.Place(layout.Make(label.text, label.x - e.w / 2, label.y));
    }
    for (const MaskTextInput::Label& label : ByPriority(in.elevationLabels)) {
        const TextExtent e = measure(label.text);
        layout.Place(layout.Make(label.text, label.x, label.y - e.h / 2));
    }

    if (!in.elevationCaption.empty()) {
        // Reading downward in the right margin, or in the empty left one where the
        // elevation labels leave no room.
        ChartText t = Fitted(layout, in.elevationCaption, chart.bottom - chart.top, 0, chart.top, -90.0);
        std::vector<ChartText> candidates;
        for (int32_t x : {w, chart.left - 2}) {
            ChartText c = t;
            c.x = x;
            candidates.push_back(c);
        }
        if (!layout.PlaceFirst(candidates)) layout.Force(candidates[1]);
    }

    // The legend where it hides least of the chart: the usual corner first, then the
    // others; the swatch stands 20 pixels before each name.
    std::string names[12];
    int32_t widest = 0, pitch = 20;
    for (int m = 0; m < 12; m++) {
        names[m] = TextFitWidth(in.legend[m], std::max<int32_t>((w - 60) / 3, 40), measure);
        const TextExtent e = measure(names[m]);
        widest = std::max(widest, e.w);
        pitch = std::max(pitch, e.h);  // a fallback font for some letters makes rows taller
    }
    struct Corner {
        bool left;
        int32_t top;
    };
    const int32_t block = 12 * pitch;
    const int32_t usualTop = std::max(chart.top + 10, std::min(h - 300, chart.bottom - 10 - block));
    std::vector<Corner> corners;
    for (bool side : {!in.arabic, in.arabic})
        for (int32_t top : {usualTop, chart.top + 10, std::max(chart.top + 10, (chart.top + chart.bottom - block) / 2)})
            corners.push_back({side, top});
    long best = -1;
    std::vector<ChartText> chosen;
    Corner at{!in.arabic, usualTop};
    for (const Corner& c : corners) {
        ChartTextLayout trial = layout;
        std::vector<ChartText> rows;
        bool fits = true;
        for (int m = 0; m < 12 && fits; m++) {
            ChartText t = layout.Make(names[m], 0, c.top + pitch * m);
            t.full = in.legend[m];
            t.x = c.left ? 70 : w - 70 - t.extent.w;
            fits = trial.Place(t) && TextRectInside(ChartTextBox(t), chart);
            rows.push_back(t);
        }
        if (!fits) continue;
        const TextRect box = c.left ? TextRect{50, c.top, 70 + widest, c.top + block}
                                    : TextRect{w - 70 - widest, c.top, w - 50, c.top + block};
        const long cost = in.cover ? in.cover(box) : 0;
        if (best < 0 || cost < best) best = cost, chosen = rows, at = c;
    }
    if (best < 0)
        for (int m = 0; m < 12; m++) {
            ChartText t = layout.Make(names[m], 0, at.top + pitch * m);
            t.full = in.legend[m];
            t.x = at.left ? 70 : w - 70 - t.extent.w;
            chosen.push_back(t);
        }
    for (const ChartText& t : chosen)
        if (!layout.Place(t)) layout.Force(t);
    out.swatchLeft = at.left;
    for (int m = 0; m < 12; m++) {
        out.swatchX[m] = at.left ? 50 : w - 60;
        out.swatchY[m] = at.top + pitch * m;
    }

    // The month captions beside their sunrise or sunset point, moved along the horizon
    // (or up and down it in the polar chart) past the captions of months that rise or
    // set nearly there too.
    for (const MaskTextInput::Caption& c : in.captions) {
        const ChartText t = layout.Make(c.text, 0, 0, in.polar ? 0.0 : 90.0);
        const int32_t tw = t.extent.w, th = t.extent.h;
        // Nearest first: a step sideways costs one, a step up the line (a caption's
        // length) two; away from the chart's middle before toward it.
        struct Move {
            int32_t cost, level, k, sign;
        };
        std::vector<Move> moves;
        for (int32_t level = 0; level < 4; level++)
            for (int32_t k = 0; k < 10; k++)
                for (int32_t sign : {1, -1})
                    if (k > 0 || sign > 0) moves.push_back({2 * level + k, level, k, sign});
        std::stable_sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.cost < b.cost; });
        std::vector<ChartText> candidates;
        for (const Move& move : moves) {
            ChartText p = t;
            if (in.polar) {
                if (move.level) continue;
                p.x = c.sunrise ? c.x - tw - 10 : c.x + 10;
                p.y = c.y - th / 2 + move.sign * move.k * (th + 1);
            } else {
                const int32_t away = c.sunrise ? -1 : 1;
                p.x = (c.sunrise ? c.x - th - 5 : c.x) + away * move.sign * move.k * (th + 1);
                p.y = c.y - 10 - move.level * (tw + 4);
            }
            candidates.push_back(p);
        }
        const std::vector<ChartText> kept = in.polar ? candidates : Within(candidates, chart);
        if (!layout.PlaceFirst(kept)) {
            // Shortened where the chart has no room for it whole.
            ChartText p = candidates.front();
            const int32_t room = in.polar ? std::max(p.x, w - p.x) : c.y - 10 - chart.top;
            ChartText s = Fitted(layout, c.text, room, p.x, p.y, p.angle);
            s.x = in.polar && c.sunrise ? c.x - s.extent.w - 10 : p.x;
            if (!layout.Place(s)) layout.Force(s);
        }
    }
    // The hour numbers beside their sun dots; left out where they would cover a text.
    for (const MaskTextInput::Label& label : in.hourLabels) {
        const ChartText t = layout.Make(label.text, 0, 0);
        std::vector<ChartText> candidates;
        for (auto [dx, dy] : {std::pair<int32_t, int32_t>{5, 0}, {5, -t.extent.h}, {-5 - t.extent.w, 0},
                              {-5 - t.extent.w, -t.extent.h}}) {
            ChartText p = t;
            p.x = label.x + dx, p.y = label.y + dy;
            candidates.push_back(p);
        }
        layout.PlaceFirst(in.polar ? candidates : Within(candidates, chart));
    }
    out.texts = layout.Texts();
    return out;
}
