#include "pages/physics/chart_layouts.h"

#include <algorithm>
#include <cmath>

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

// The title centred at the top: whole on one line, else broken at blanks into lines
// under each other; left out where not even that fits.
void PlaceWrappedTitle(ChartTextLayout& layout, const std::string& title, int32_t width, int32_t y)
{
    std::vector<std::string> lines{title};
    if (layout.ExtentOf(title).w > width) lines = TextWrapWhole(title, width, layout.Measure());
    std::vector<ChartText> placed;
    for (const std::string& line : lines) {
        ChartText t = layout.Make(line, 0, y);
        t.x = width / 2 - t.extent.w / 2;
        if (!layout.Fits(t)) return;
        placed.push_back(t);
        y += t.extent.h;
    }
    for (const ChartText& t : placed) layout.Place(t);
}

// A note of several lines, each centred, the block in the middle of the room between
// `top` and the bottom edge; all its lines or none.
void PlaceNote(ChartTextLayout& layout, const std::string& note, int32_t width, int32_t top, int32_t bottom)
{
    const std::vector<std::string> lines = TextWrapWhole(note, width - 20, layout.Measure());
    std::vector<ChartText> placed;
    int32_t height = 0;
    for (const std::string& line : lines) {
        placed.push_back(layout.Make(line, 0, 0));
        height += placed.back().extent.h + 2;
    }
    int32_t y = std::max(top, top + (bottom - top - height) / 2);
    for (ChartText& t : placed) {
        t.x = width / 2 - t.extent.w / 2;
        t.y = y;
        y += t.extent.h + 2;
        if (!layout.Fits(t)) return;
    }
    for (const ChartText& t : placed) layout.Place(t);
}

}  // namespace

std::vector<ChartText> CompositeSectionTexts(const SectionTextInput& in, const TextMeasurer& measure)
{
    const int32_t w = in.width, h = in.height;
    ChartTextLayout layout({0, 0, w, h}, measure);
    PlaceTitle(layout, in.title, w, 0);
    if (in.direction == 0) {
        const int32_t x0 = in.boundaries.empty() ? w / 2 : in.boundaries.front();
        // Each face's name and temperature, centred in its margin and kept on the panel.
        auto face = [&](const std::string& name, const std::string& value, int32_t centre) {
            int32_t y = h / 2;
            for (const std::string& text : {name, value}) {
                ChartText t = Fitted(layout, text, w, 0, y);
                t.x = Clamp(centre - t.extent.w / 2, 0, w - t.extent.w);
                if (!layout.Place(t)) layout.Force(t);
                y += std::max<int32_t>(15, t.extent.h + 2);
            }
        };
        face(in.inside, in.insideValue, x0 / 2);
        face(in.outside, in.outsideValue, w - x0 / 2);
    } else {
        const bool insideTop = in.direction == 2;
        const std::string top = (insideTop ? in.inside + "  " + in.insideValue : in.outside + "  " + in.outsideValue);
        const std::string bottom = (insideTop ? in.outside + "  " + in.outsideValue : in.inside + "  " + in.insideValue);
        // Below the title, however tall the letters make it.
        ChartText t = Fitted(layout, top, w, 0, std::max<int32_t>(20, layout.Texts().front().extent.h + 2));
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
    // Without diagrams the page holds its title and the note alone.
    if (!in.note.empty()) {
        const TextRect title = ChartTextBox(layout.Texts().front());
        PlaceNote(layout, in.note, w, title.bottom + 10, h);
        return layout.Texts();
    }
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

std::vector<ChartText> MaskChartTexts(const MaskTextInput& in, const TextMeasurer& measure)
{
    const int32_t w = in.width, h = in.height;
    ChartTextLayout layout({0, 0, w, h}, measure);
    PlaceTitle(layout, in.title, w, 10);
    const TextRect& chart = in.chart;
    // What the chart draws itself stands first, where it is, for the others to avoid.
    const size_t drawnFrom = layout.Texts().size();
    for (const TextRect& box : in.drawn) {
        ChartText t;
        t.x = box.left, t.y = box.top;
        t.extent = {box.right - box.left, box.bottom - box.top};
        layout.Force(t);
    }
    const size_t drawnTo = layout.Texts().size();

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
    std::vector<ChartText> texts = layout.Texts();
    texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(drawnFrom), texts.begin() + static_cast<std::ptrdiff_t>(drawnTo));
    return texts;
}

int32_t MaskLegendRowShift(const TextRect& row, bool arabic, const TextRect& chart,
                           const std::function<long(const TextRect&)>& hidden)
{
    if (!hidden) return 0;
    const int32_t room = arabic ? row.left - chart.left : chart.right - row.right;
    int32_t best = 0;
    long least = -1;
    for (int32_t shift = 0; shift == 0 || shift <= room; shift += 5) {
        const int32_t dx = arabic ? -shift : shift;
        const long n = hidden(TextRect{row.left + dx, row.top, row.right + dx, row.bottom});
        if (n == 0) return shift;
        if (least < 0 || n < least) least = n, best = shift;
    }
    return best;
}

PsychroTexts PsychroChartTexts(const PsychroTextInput& in, const TextMeasurer& measure)
{
    const int32_t w = in.width, h = in.height;
    const TextRect& f = in.frame;
    ChartTextLayout layout({0, 0, w, h}, measure);
    PsychroTexts out{};
    // Every text of this chart stands whole where it fits, or is left out whole: a page
    // of the four-pane layout shows fewer of them, never cut or piled ones.
    PlaceWrappedTitle(layout, in.title, w, 10);
    if (!in.temperatureCaption.empty()) {
        ChartText t = layout.Make(in.temperatureCaption, 0, 0);
        t.x = Clamp(f.right - t.extent.w + in.captionShift, 0, w - t.extent.w);
        t.y = std::min(f.bottom + t.extent.h / 2, h - t.extent.h);
        layout.Place(t);
    }
    // The scales' numbers; one that would cover a neighbour is left out.
    for (const PsychroTextInput::Tick& tick : in.temperatureTicks) {
        const TextExtent e = measure(tick.text);
        layout.Place(layout.Make(tick.text, tick.at - e.w / 2, f.bottom));
    }
    for (const PsychroTextInput::Tick& tick : in.humidityTicks) {
        const TextExtent e = measure(tick.text);
        layout.Place(layout.Make(tick.text, f.right + 2, tick.at - e.h / 2));
    }
    for (const PsychroTextInput::Tick& tick : in.dewTicks) {
        const TextExtent e = measure(tick.text);
        layout.Place(layout.Make(tick.text, f.left - e.w - 2, tick.at - e.h / 2));
    }
    // The side captions read downward from the frame's top: in the margin beyond the
    // numbers, else just inside the frame, where the column of texts then gives way.
    int32_t innerLeft = f.left + 5, innerRight = f.right - 5;
    for (bool right : {true, false}) {
        const ChartText t = layout.Make(right ? in.humidityCaption : in.dewCaption, 0, f.top, -90.0);
        std::vector<ChartText> candidates;
        for (int32_t x : right ? std::vector<int32_t>{w, f.right - 2} : std::vector<int32_t>{t.extent.h, f.left + 2 + t.extent.h}) {
            ChartText c = t;
            c.x = x;
            candidates.push_back(c);
        }
        if (!layout.PlaceFirst(candidates)) continue;
        const TextRect box = ChartTextBox(layout.Texts().back());
        if (right && box.left < f.right) innerRight = box.left - 5;
        if (!right && box.right > f.left) innerLeft = box.right + 5;
    }

    // The legends: the zones, then the months under them, in the frame's upper corner
    // (the right one in Arabic), one row per measured line; a row that does not fit
    // whole is left out, with its swatch.
    int32_t pitch = 20;
    for (int i = 0; i < 10; i++) pitch = std::max(pitch, measure(in.zoneNames[i]).h);
    for (int m = 0; m < 12; m++) pitch = std::max(pitch, measure(in.months[m]).h);
    int32_t legendEdge = in.arabic ? w : 0;  // the side of the legends facing the column
    auto legendRow = [&](const std::string& label, int32_t labelX, const std::string& name, int32_t nameX, int32_t y) {
        std::vector<ChartText> row;
        if (!label.empty()) {
            row.push_back(layout.Make(label, 0, y));
            row.back().x = in.arabic ? w - labelX - row.back().extent.w : labelX;
        }
        row.push_back(layout.Make(name, 0, y));
        ChartText& n = row.back();
        n.x = in.arabic ? w - nameX - n.extent.w : nameX;
        for (const ChartText& t : row)
            if (!layout.Fits(t)) return false;
        for (const ChartText& t : row) layout.Place(t);
        legendEdge = in.arabic ? std::min(legendEdge, n.x) : std::max(legendEdge, n.x + n.extent.w);
        return true;
    };
    int32_t y = 60;
    for (int i = 0; i < 10; i++, y += pitch) {
        // In Arabic the name ends 25 pixels before the label's own left edge.
        const int32_t labelW = measure(in.zoneLabels[i]).w;
        legendRow(in.zoneLabels[i], 95, in.zoneNames[i], std::max(120, 95 + labelW + 3), y);
    }
    y = std::max(280, y + pitch);
    out.swatchLeft = !in.arabic;
    for (int m = 0; m < 12; m++, y += pitch) {
        const bool shown = legendRow("", 0, in.months[m], 120, y);
        out.monthSwatchX[m] = shown ? (in.arabic ? w - 110 : 100) : PSYCHRO_NO_SWATCH;
        out.monthSwatchY[m] = y;
    }

    // The recommendations: one column beside the legends, each wrapped to the room left
    // before the frame's far edge, every word whole; one that does not fit whole below
    // those before it is left out, and so are those after it.
    const int32_t wide = in.arabic ? std::min(w - 350, legendEdge - 30) : std::max(500, legendEdge + 30);
    const int32_t near = in.arabic ? legendEdge - 30 : legendEdge + 30;
    const bool roomAtWide = in.arabic ? wide - innerLeft >= 200 : innerRight - wide >= 200;
    const int32_t x0 = roomAtWide ? wide : near;
    y = 60;
    const std::vector<PsychroTextInput::Recommendation>& all = in.recommendations;
    // A column of a word or two a line reads as a heap: below this room it is left out.
    const int32_t columnRoom = in.arabic ? x0 - innerLeft : innerRight - x0;
    const size_t shown = columnRoom >= PSYCHRO_COLUMN_ROOM ? all.size() : 0;
    for (size_t i = 0; i < shown;) {
        // A heading goes with its first line: never a heading over nothing.
        const size_t end = all[i].heading && i + 1 < all.size() && !all[i + 1].heading ? i + 2 : i + 1;
        std::vector<ChartText> lines;
        int32_t below = y;
        bool fits = true;
        for (size_t k = i; k < end && fits; k++) {
            const PsychroTextInput::Recommendation& r = all[k];
            const std::string text = r.heading ? "[" + r.text + "]" : r.text;
            const int32_t indent = r.heading ? 0 : 20;
            const int32_t room = in.arabic ? x0 - indent - innerLeft : innerRight - (x0 + indent);
            const std::vector<std::string> wrapped = TextWrapWhole(text, room, measure);
            fits = !wrapped.empty();
            for (const std::string& line : wrapped) {
                ChartText t = layout.Make(line, 0, below);
                t.x = in.arabic ? x0 - indent - t.extent.w : x0 + indent;
                fits = fits && layout.Fits(t);
                lines.push_back(t);
                below += std::max<int32_t>(20, t.extent.h);
            }
        }
        if (!fits) break;
        for (const ChartText& t : lines) layout.Place(t);
        y = below;
        i = end;
    }

    // The zones' numbers, inside the frame near their spot.
    for (const PsychroTextInput::Zone& z : in.zones) {
        const ChartText t = layout.Make(z.text, z.x, z.y);
        std::vector<ChartText> candidates;
        for (auto [dx, dy] : {std::pair<int32_t, int32_t>{0, 0}, {0, t.extent.h}, {0, -t.extent.h}, {t.extent.w, 0},
                              {-t.extent.w, 0}}) {
            ChartText c = t;
            c.x += dx, c.y += dy;
            candidates.push_back(c);
        }
        layout.PlaceFirst(Within(candidates, f));  // a zone outside the frame shows no number
    }

    // The curves' labels, grey: where the chart usually puts them, else anywhere along
    // their curve inside the frame; left out where every place would cover a text.
    for (const PsychroTextInput::Curve& c : in.curves) {
        const ChartText t = layout.Make(c.text, 0, 0, 0.0, TEXT_LIGHT_GREY);
        const int32_t tw = t.extent.w, th = t.extent.h;
        std::vector<ChartText> usual, along;
        auto add = [&](std::vector<ChartText>& to, double x, double y, double angle) {
            ChartText p = t;
            p.x = static_cast<int32_t>(x), p.y = static_cast<int32_t>(y), p.angle = angle;
            to.push_back(p);
        };
        for (size_t k = 1; k < c.points.size(); k++) {
            const double x1 = c.points[k - 1].first, y1 = c.points[k - 1].second;
            const double x2 = c.points[k].first, y2 = c.points[k].second;
            const int32_t ix1 = static_cast<int32_t>(x1), iy1 = static_cast<int32_t>(y1);
            const int32_t ix2 = static_cast<int32_t>(x2), iy2 = static_cast<int32_t>(y2);
            if (c.family == 0) {
                if (iy1 >= f.top && iy2 <= f.top) add(usual, ix1 - tw, f.top, 0.0);
                else if (ix2 == f.right) add(usual, ix2 - tw, iy2 - th / 2, 0.0);
                add(along, ix2 - tw, iy2, 0.0);
                continue;
            }
            const double angle = -std::atan2(y2 - y1, x2 - x1) * 180.0 / 3.14159265358979323846;
            // The meeting point with the top edge.
            const double ix = y2 == y1 ? x1 : x1 + (f.top - y1) / (y2 - y1) * (x2 - x1);
            if (ix1 == f.left && iy1 >= f.top) {
                if (c.family == 2) add(usual, ix1 + 15, iy1 - 5, angle);
                else add(usual, ix1 + 5, iy1 + 5, angle);
            } else if (iy1 <= f.top && f.top <= iy2) {
                if (c.family == 1) add(usual, ix2 + 5, f.top + 5, angle);
                else if (c.family == 2) add(usual, ix + 20, f.top, angle);
                else add(usual, ix + 5, f.top + 5, angle);
            }
            add(along, x1 + 5, y1 + 5, angle);
        }
        // Along the curve from its far (top or right) end, where the curves spread apart.
        std::reverse(along.begin(), along.end());
        if (!layout.PlaceFirst(Within(usual, f))) layout.PlaceFirst(Within(along, f));
    }
    out.texts = layout.Texts();
    return out;
}
