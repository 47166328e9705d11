#pragma once
// Joints of two to eight walls at one point, as a user types them, with openings of every style
// (a window, a door, an ellipse, an arch) near and across the joint, some standing on the floor,
// sunk below it, up to the top or past it; and what must hold once they are built: no solid
// open, no point strictly inside an opening's outline, across its wall's thickness, in its wall
// or the junction's fill. Drawn by any source of small numbers: the kernel tests' fixed sequence
// or a fuzzer's bytes.
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "geometry/solid.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/wall.h"
#include "script/script_runner.h"
#include "tests/model/junction_probes.h"

namespace junction_round {

inline std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// The places a joint is drawn at: the origin and a national grid's coordinates.
constexpr double kPlaces[2][2] = {{0.0, 0.0}, {9244.875, 12018.25}};

struct Round {
    std::string walls;
    std::vector<std::pair<int, std::string>> openings;  // the host's index, the opening's numbers
    std::string what;                                    // to tell a failing round by
};

// A round drawn with next(n) < n.
template <typename Next>
Round Draw(Next& next, double jx, double jy)
{
    Round round;
    std::string& text = round.walls;
    std::string* what = &round.what;
    const int count = 2 + next(7);
    const double height = 2.5 + 0.125 * next(9);
    const double least = 0.5 * PI / 180, turn = 2 * PI * next(4096) / 4096.0;
    double angle = turn, used = 0.0;
    std::vector<double> lengths;
    std::vector<bool> outward;
    *what = std::to_string(count) + " walls " + Number(height) + " m high at (" + Number(jx) + ", " + Number(jy) + "):";
    for (int w = 0; w < count; w++) {
        const double length = 3.0 + 0.125 * next(40);
        const int justification = next(4) == 0 ? 1 + next(2) : 0;
        const bool out = next(3) != 0;
        const double x = jx + length * std::cos(angle), y = jy + length * std::sin(angle);
        text += "(جدار 0 0 " + std::to_string(justification) + " 0 " + Number(height) + " " +
                (out ? Number(jx) + " " + Number(jy) + " " + Number(x) + " " + Number(y)
                     : Number(x) + " " + Number(y) + " " + Number(jx) + " " + Number(jy)) +
                ") ";
        *what += " " + Number(angle * 180 / PI) + (out ? " out" : " in") + " j" + std::to_string(justification) + ";";
        lengths.push_back(length);
        outward.push_back(out);
        // A gap of half a degree to 179 that leaves room for those still to come.
        const double most = std::fmin(179.0 * PI / 180, (2 * PI - least - used) / std::max(1, count - 1 - w));
        const double gap = least + (most - least) * next(4096) / 4096.0;
        angle += gap, used += gap;
    }
    const int openings = 1 + next(4);
    for (int n = 0; n < openings; n++) {
        const int host = next(count), kind = next(4), stands = next(5);
        // Measured from the joint: across it, at it or a little past it.
        const double from = 0.125 * next(14) - 0.75, width = 0.25 + 0.125 * next(12);
        double apron = 0.125 * next(12), tall = 0.5 + 0.125 * next(12);
        if (kind == 1 || stands == 0) apron = 0.0;        // a door, or on the floor
        else if (stands == 1) apron = -0.25;               // sunk below it
        else if (stands == 2) tall = height - apron;       // up to the top
        else if (stands == 3) tall = height + 0.5 - apron; // past it
        const int style = kind <= 1 ? 0 : kind - 1;
        const double start = outward[host] ? from : lengths[host] - from - width;
        round.openings.push_back({host, Number(start) + " " + Number(start + width) + " " + Number(apron) + " " +
                                            Number(tall) + " " + std::to_string(style)});
        *what += " style " + std::to_string(style) + " in wall " + std::to_string(host) + " from " + Number(start) + " to " +
                 Number(start + width) + ", apron " + Number(apron) + ", height " + Number(tall) + ";";
    }
    return round;
}

// The round typed as the user's text, its walls and then their openings; false when it did not
// make a wall for each.
inline bool Type(const Round& round)
{
    const uint32_t before = g_document->currentFloor->walls->count;
    ScriptEvaluateScript(round.walls.c_str(), 0);
    std::vector<const WallRecord*> walls;
    uint32_t k = 0;
    for (const WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls))
        if (k++ >= before) walls.push_back(w);
    std::string text;
    for (const auto& [host, numbers] : round.openings) {
        if (static_cast<size_t>(host) >= walls.size()) return false;
        text += "(فتحة 0 0 0 " + std::to_string(walls[host]->id) + " " + numbers + ") ";
    }
    ScriptEvaluateScript(text.c_str(), 0);
    return true;
}

// Every edge of the solid, its corners taken by their bits, used as often one way as the other
// (a cut's result may touch itself along an edge), and its volume more than none.
inline bool Closed(const SolidRecord* solid)
{
    using Key = std::array<double, 3>;
    std::map<std::pair<Key, Key>, long> uses;
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        const PointNode* corners[3] = {f->a, f->b, f->c};
        for (int k = 0; k < 3; k++) {
            const Vec4 &p = corners[k]->position, &q = corners[(k + 1) % 3]->position;
            const Key a{p.x, p.y, p.z}, b{q.x, q.y, q.z};
            uses[{a, b}]++;
            uses[{b, a}]--;
        }
    }
    for (const auto& use : uses)
        if (use.second != 0) return false;
    return SolidVolume(solid) > 0.0;
}

// What is wrong with the document's solids once built: empty when every solid is closed and no
// opening holds a point of its wall or of the junction's fill.
inline std::string Fault()
{
    std::string fault;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids))
        if (s->faces->count && !Closed(s)) fault += " a solid of element " + std::to_string(s->ownerId) + " open;";
    for (const WallRecord* w : ListItems<WallRecord>(g_document->currentFloor->walls))
        for (const OpeningRecord* o : ListItems<OpeningRecord>(w->openings)) {
            const double share = ClosedShare(o);
            if (share != 0.0)
                fault += " " + Number(share) + " of opening " + std::to_string(o->id) + "'s points in a solid;";
        }
    return fault;
}

}  // namespace junction_round
