#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "geometry/vector.h"
#include "model/end_index.h"
#include "base/list.h"

namespace {

struct Segment {
    Vec4 start, end;
};

void Ends(const void* element, Vec4* start, Vec4* end)
{
    const Segment* s = static_cast<const Segment*>(element);
    *start = s->start;
    *end = s->end;
}

// What the index must answer, by walking the list.
void* Walk(const List* list, const Vec4& point, const void* skip, int32_t* atStart)
{
    for (ListNode* n = list->head; n; n = n->next) {
        const Segment* s = static_cast<const Segment*>(n->item);
        if (s == skip || Vec4Compare(&s->start, &s->end) == 0) continue;
        if (Vec4Compare(&point, &s->start) == 0) return *atStart = 1, n->item;
        if (Vec4Compare(&point, &s->end) == 0) return *atStart = 0, n->item;
    }
    *atStart = 0;
    return nullptr;
}

// A few thousand segments between the points of a small grid, half of them on cell
// borders and beside them by less than the tolerance, appended, moved, removed and
// dropped from the list behind the index's back, in a fixed pseudo-random order: after
// every step each grid point finds what a walk of the list finds. This drives the index
// through growing, back-shifting removals, compaction and rebuilds.
TEST(EndIndex, FindsWhatAWalkOfTheListFinds)
{
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const double offsets[] = {0.0, 0.00005, 0.00005 + 5e-11, -3e-11};
    auto point = [&](uint32_t k) {
        double off = offsets[k % 4];
        return Vec4Make(static_cast<double>(k / 4 % 6) + off, static_cast<double>(k / 24 % 6) - off, 0.0);
    };
    const uint32_t points = 4 * 36;

    List* list = ListCreate(nullptr, nullptr);
    EndIndex* index = EndIndexCreate(Ends);
    std::vector<Segment*> all;
    for (int step = 0; step < 3000; step++) {
        // Mostly growing first, then mostly shrinking, so that removals outnumber the rest.
        const uint32_t what = step < 1500 ? next(10) : 5 + next(7);
        if (what < 5 || list->count == 0) {
            Segment* s = new Segment{point(next(points)), point(next(points))};
            all.push_back(s);
            ListAppend(list, s);
        } else if (what < 8) {
            Segment* s = static_cast<Segment*>(ListItemAt(list, next(list->count)));
            s->start = point(next(points));
            s->end = point(next(points));
            EndIndexMoved(index, list, s);
        } else if (what != 9) {
            EndIndexRemove(index, list, ListItemAt(list, next(list->count)));
        } else if (next(50) == 0) {
            ListRemoveAt(list, next(list->count));  // the index must notice on its own
        }
        if (step % 50 != 49) continue;
        for (uint32_t k = 0; k < points; k++) {
            const Vec4 p = point(k);
            const void* skip = list->count ? ListItemAt(list, next(list->count)) : nullptr;
            int32_t expectedAtStart = 0, atStart = -1;
            void* expected = Walk(list, p, skip, &expectedAtStart);
            ASSERT_EQ(EndIndexFind(index, list, &p, skip, &atStart), expected) << "step " << step << " point " << k;
            if (expected) {
                ASSERT_EQ(atStart, expectedAtStart) << "step " << step << " point " << k;
            }
        }
    }
    EndIndexDestroy(&index);
    ListDestroy(&list);
    for (Segment* s : all) delete s;
}

// Room made beforehand changes nothing found, and points on either side of the origin,
// on cell borders and beside them by less than the tolerance, find what a walk finds.
TEST(EndIndex, ReservedRoomAndNegativeCoordinatesFindWhatAWalkFinds)
{
    const double offsets[] = {0.0, -0.00005, -0.00005 - 5e-11, 0.00005 + 3e-11, -1e-12};
    auto point = [&](uint32_t k) {
        const double off = offsets[k % 5];
        return Vec4Make(static_cast<double>(k / 5 % 5) - 2.0 + off, -static_cast<double>(k / 25 % 3) - off, -off);
    };
    const uint32_t points = 5 * 15;
    List* list = ListCreate(nullptr, nullptr);
    EndIndex* index = EndIndexCreate(Ends);
    EndIndexReserve(index, 400);
    std::vector<Segment> segments(400);
    for (uint32_t i = 0; i < segments.size(); i++) {
        segments[i] = Segment{point(i * 7 % points), point((i * 13 + 5) % points)};
        ListAppend(list, &segments[i]);
        if (i % 40 != 39) continue;
        for (uint32_t k = 0; k < points; k++) {
            const Vec4 p = point(k);
            int32_t expectedAtStart = 0, atStart = -1;
            void* expected = Walk(list, p, nullptr, &expectedAtStart);
            ASSERT_EQ(EndIndexFind(index, list, &p, nullptr, &atStart), expected) << i << " " << k;
            if (expected) {
                ASSERT_EQ(atStart, expectedAtStart) << i << " " << k;
            }
        }
    }
    EndIndexDestroy(&index);
    ListDestroy(&list);
}

}  // namespace
