#pragma once
// Random sections through joined walls: two walls at a mitre of 10 to 170 degrees (L), three
// at a point (T) or four (X), 2 to 16 m long, of every justification and of 0.1 to 0.35 m,
// with openings of every style near the joint or anywhere along them (doors, windows, some
// sunk below the floor or past the top, some reaching into the joint), near the origin and at
// 1e5-1e7, typed as the user's text; and an elevation line at any angle through the joint or
// across a wall anywhere along it. Each element's solids on either side are judged: closed,
// neither larger than the whole, the two making the whole, and where the element is an upright
// prism of its footprint (a wall without openings, a junction's joint) each side its height
// times GEOS's area of the footprint on that side. The tests and the section's benchmark draw
// the same rounds and judge them alike.
#include <geos_c.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/random.h"
#include "geometry/solid.h"
#include "model/composite.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/maquette.h"
#include "model/material.h"
#include "script/script_runner.h"
#include "tests/geometry/section_rounds.h"
#include "tests/geometry/slab_geos.h"

struct JoinedWallRound {
    std::string text;  // the walls, then their openings
    std::string what;
    Vec4 o;            // the joint
    Vec4 a, b;         // the elevation line: its normal (left of a -> b) points at the side kept
};

inline std::string JoinedNumber(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

inline JoinedWallRound JoinedWallRoundDraw(uint32_t seed)
{
    constexpr double PI = 3.14159265358979323846;
    auto uniform = SectionUniform;
    RandomSeed(6100 + seed);
    JoinedWallRound round;
    const int kind = RandomNext() % 3;
    const bool far = RandomNext() % 4 == 0;
    const double x0 = far ? uniform(1e5, 1e7) : uniform(-5, 5), y0 = far ? uniform(1e5, 1e7) : uniform(-5, 5);
    round.o = Vec4Make(x0, y0, 0);
    const double phi = uniform(0, 2 * PI), mitre = uniform(10, 170), theta = (RandomNext() % 2 ? 1 : -1) * mitre * PI / 180;
    std::vector<double> arms = {phi, phi + theta};
    if (kind == 1) arms = {phi, phi + PI, phi + theta};
    if (kind == 2) arms = {phi, phi + PI, phi + theta, phi + theta + PI};
    const double height = uniform(2.5, 4);
    std::string openings;
    int count = 0;
    std::vector<double> lengths;
    for (size_t k = 0; k < arms.size(); k++) {
        const double length = uniform(2, 16), dx = std::cos(arms[k]), dy = std::sin(arms[k]);
        lengths.push_back(length);
        const Vec4 far_end = Vec4Make(x0 + length * dx, y0 + length * dy, 0);
        const bool endsAtJoint = RandomNext() % 2;
        const Vec4 s = endsAtJoint ? far_end : round.o, e = endsAtJoint ? round.o : far_end;
        round.text += "(جدار 0 0 " + std::to_string(RandomNext() % 3) + " " + std::to_string(RandomNext() % 4) + " " + JoinedNumber(height) + " " +
                      JoinedNumber(s.x) + " " + JoinedNumber(s.y) + " " + JoinedNumber(e.x) + " " + JoinedNumber(e.y) + ") ";
        const int here = RandomNext() % 3;
        for (int n = 0; n < here; n++, count++) {
            // From the joint: some reach into it.
            const double width = uniform(0.4, 1.5), from = RandomNext() % 2 ? uniform(-0.3, 1.5) : uniform(0, length - width);
            const double start = endsAtJoint ? length - from - width : from;
            double apron = 0, tall = uniform(1.8, height - 0.1);
            switch (RandomNext() % 6) {
            case 0: apron = -uniform(0.05, 0.5), tall = uniform(1, height); break;  // sunk below the floor
            case 1: apron = uniform(0.3, 1.5), tall = height - apron + uniform(0, 0.5); break;  // to or past the top
            case 2: case 3: apron = uniform(0.3, 1.2), tall = uniform(0.4, height - apron - 0.1); break;
            default: break;  // a door
            }
            openings += "(فتحة 0 0 0 " + std::to_string(7 + k) + " " + JoinedNumber(start) + " " +
                        JoinedNumber(start + width) + " " + JoinedNumber(apron) + " " + JoinedNumber(tall) + " " +
                        std::to_string(RandomNext() % 3) + ") ";
        }
    }
    round.text += openings;
    // Through the joint, or across a wall anywhere along it.
    double cx = x0 + uniform(-1, 1), cy = y0 + uniform(-1, 1);
    if (RandomNext() % 2) {
        const size_t k = RandomNext() % arms.size();
        const double along = uniform(0, lengths[k]);
        cx = x0 + along * std::cos(arms[k]) + uniform(-0.2, 0.2), cy = y0 + along * std::sin(arms[k]) + uniform(-0.2, 0.2);
    }
    const double turn = uniform(0, 2 * PI);
    round.a = Vec4Make(cx - 30 * std::cos(turn), cy - 30 * std::sin(turn), 0);
    round.b = Vec4Make(cx + 30 * std::cos(turn), cy + 30 * std::sin(turn), 0);
    char what[96];
    std::snprintf(what, sizeof what, "%s of %.1f degrees, %d openings%s", kind == 0 ? "L" : kind == 1 ? "T" : "X",
                  mitre, count, far ? ", far out" : "");
    round.what = what;
    return round;
}

inline std::string JoinedLineText(const JoinedWallRound& round, bool reversed)
{
    const Vec4 &p = reversed ? round.b : round.a, &q = reversed ? round.a : round.b;
    return "(واجهة 0 " + JoinedNumber(p.x) + " " + JoinedNumber(p.y) + " " + JoinedNumber(q.x) + " " +
           JoinedNumber(q.y) + ")";
}

// An element's solids: their volume, whether all are closed (every directed edge, its corners
// taken by position, coming back the other way as often), their height, and the triangles of
// their bottom facing down, less the joint.
struct JoinedElement {
    double volume = 0.0;
    bool closed = true;
    double bottom = 1e300, top = -1e300;
    std::vector<std::array<Vec4, 3>> floor;
};

inline bool JoinedClosed(const SolidRecord* solid)
{
    std::map<std::array<double, 3>, int> ids;
    std::map<std::pair<int, int>, int> uses;
    auto id = [&](const PointNode* p) {
        return ids.emplace(std::array<double, 3>{p->position.x, p->position.y, p->position.z}, static_cast<int>(ids.size()))
            .first->second;
    };
    for (const FaceRecord* f : ListItems<FaceRecord>(solid->faces)) {
        const int a = id(f->a), b = id(f->b), c = id(f->c);
        uses[{a, b}]++, uses[{b, c}]++, uses[{c, a}]++;
    }
    for (const auto& [edge, count] : uses) {
        const auto back = uses.find({edge.second, edge.first});
        if (back == uses.end() || back->second != count) return false;
    }
    return true;
}

inline std::map<int32_t, JoinedElement> JoinedMeasure(const Vec4& o)
{
    std::map<int32_t, JoinedElement> elements;
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
        JoinedElement& e = elements[s->ownerId];
        e.volume += SolidVolume(s);
        if (s->faces->count) e.closed = e.closed && JoinedClosed(s);
        for (const PointNode* p : ListItems<PointNode>(s->vertices))
            e.bottom = std::fmin(e.bottom, p->position.z), e.top = std::fmax(e.top, p->position.z);
    }
    for (const SolidRecord* s : ListItems<SolidRecord>(g_document->solids)) {
        JoinedElement& e = elements[s->ownerId];
        for (const FaceRecord* f : ListItems<FaceRecord>(s->faces)) {
            const Vec4 a = f->a->position, b = f->b->position, c = f->c->position;
            if (a.z != e.bottom || b.z != e.bottom || c.z != e.bottom) continue;
            const double turn = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
            if (turn >= 0) continue;
            // Seen from above, counter-clockwise, about the joint.
            e.floor.push_back({Vec4Make(a.x - o.x, a.y - o.y, 0), Vec4Make(c.x - o.x, c.y - o.y, 0),
                               Vec4Make(b.x - o.x, b.y - o.y, 0)});
        }
    }
    return elements;
}

// The element's footprint (about the joint) from GEOS's union of its bottom's triangles; null
// without one.
inline GEOSGeometry* JoinedFootprint(GEOSContextHandle_t h, const JoinedElement& e)
{
    std::vector<GEOSGeometry*> parts;
    for (const auto& t : e.floor)
        if (GEOSGeometry* g = GeosPolygon(h, {t[0], t[1], t[2]})) parts.push_back(g);
    if (parts.empty()) return nullptr;
    GEOSGeometry* all = GEOSGeom_createCollection_r(h, GEOS_MULTIPOLYGON, parts.data(), static_cast<unsigned>(parts.size()));
    if (!all) return nullptr;
    GEOSGeometry* footprint = GEOSUnaryUnion_r(h, all);
    GEOSGeom_destroy_r(h, all);
    return footprint;
}

// The composites the walls name besides the fresh document's (0.25 m), one layer each, as the
// user adds them: 1 of 0.2 m, 2 of 0.35 m, 3 of 0.1 m.
inline void JoinedAddComposites()
{
    for (const double thickness : {0.2, 0.35, 0.1}) {
        CompositeRecord* composite = CompositeCreate();
        MaterialRecord* material = MaterialCreate();
        LayerRecord* layer = LayerCreate();
        ListAppend(g_document->composites, composite);
        ListAppend(g_document->materials, material);
        layer->thickness = thickness;
        layer->composite = composite;
        layer->material = material;
        ListAppend(composite->layers, layer);
        ListAppend(material->layers, layer);
    }
}

// A fresh document (the caller's, with the user's console) takes the composites, the walls and the rebuild
// (*whole), then the line either way round, made current, the rebuild and the section (*kept);
// the section's own seconds are added to *seconds.
inline void JoinedWallsCut(const JoinedWallRound& round, bool reversed, std::map<int32_t, JoinedElement>* whole,
                           std::map<int32_t, JoinedElement>* kept, double* seconds)
{
    JoinedAddComposites();
    ScriptEvaluateScript(round.text.c_str(), 0);
    MaquetteRebuild();
    *whole = JoinedMeasure(round.o);
    ScriptEvaluateScript(JoinedLineText(round, reversed).c_str(), 0);
    DocumentSetCurrentElevation(static_cast<ElevationRecord*>(g_document->elevations->tail->item));
    MaquetteRebuild();
    const auto start = std::chrono::steady_clock::now();
    MaquetteClipAtElevation();
    if (seconds) *seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *kept = JoinedMeasure(round.o);
}

// What a round's two sides come to: made (every element whole and closed before the section:
// the walls' own faults are for their tests), the elements wrong and open, and the first fault.
struct JoinedVerdict {
    bool made = true;
    int elements = 0, wrong = 0, open = 0, prisms = 0;
    std::string first;
    double geosSeconds = 0.0;
};

inline JoinedVerdict JoinedJudge(GEOSContextHandle_t h, const JoinedWallRound& round,
                                 const std::map<int32_t, JoinedElement>& whole,
                                 const std::map<int32_t, JoinedElement> (&sides)[2])
{
    JoinedVerdict verdict;
    for (const auto& [owner, w] : whole) verdict.made = verdict.made && w.closed && w.volume > 0;
    if (!verdict.made) return verdict;
    const double far = std::fmax(std::fabs(round.o.x), std::fabs(round.o.y));
    for (const auto& [owner, w] : whole) {
        verdict.elements++;
        // The crossings a section adds are rounded to the coordinates' resolution.
        const double tolerance = (1e-9 + 1e-15 * far) * std::fmax(1, w.volume);
        double kept[2] = {0, 0};
        bool closed = true;
        for (int side = 0; side < 2; side++) {
            const auto found = sides[side].find(owner);
            if (found == sides[side].end()) continue;
            kept[side] = found->second.volume;
            closed = closed && found->second.closed;
        }
        char fault[200] = "";
        if (!closed) {
            verdict.open++;
            std::snprintf(fault, sizeof fault, "element %d: open", owner);
        }
        // Neither side larger than the whole, nor less than nothing; the two the whole.
        if (kept[0] > w.volume + tolerance || kept[1] > w.volume + tolerance || kept[0] < -tolerance ||
            kept[1] < -tolerance || std::fabs(kept[0] + kept[1] - w.volume) > tolerance)
            std::snprintf(fault, sizeof fault, "element %d: sides %.12g and %.12g of %.12g", owner, kept[0], kept[1],
                          w.volume);
        // An upright prism of its footprint: each side its height times GEOS's area there.
        const auto start = std::chrono::steady_clock::now();
        if (GEOSGeometry* footprint = JoinedFootprint(h, w)) {
            double area = 0;
            GEOSArea_r(h, footprint, &area);
            const double height = w.top - w.bottom;
            if (std::fabs(area * height - w.volume) <= tolerance) {
                verdict.prisms++;
                for (int side = 0; side < 2; side++) {
                    const Vec4 &a = side ? round.b : round.a, &b = side ? round.a : round.b;
                    const double right = height * SectionGeosSideArea(h, footprint, round.o, a, b);
                    if (std::fabs(kept[side] - right) > tolerance)
                        std::snprintf(fault, sizeof fault, "element %d side %d: %.12g, GEOS's %.12g", owner, side,
                                      kept[side], right);
                }
            }
            GEOSGeom_destroy_r(h, footprint);
        }
        verdict.geosSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (fault[0]) {
            verdict.wrong++;
            if (verdict.first.empty()) verdict.first = fault;
        }
    }
    return verdict;
}
