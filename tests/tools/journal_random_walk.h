#pragma once
// The walk of the randomised journal tests: long seeded runs of recordings, undos and
// redos, the document compared after every step with the state recorded for its journal
// position, after every undo-all with the starting state and after every redo-all with
// the final one. Each test brings its recorders and its fingerprint of the model.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/random.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "model/document.h"
#include "model/opening.h"
#include "model/slab.h"
#include "model/wall.h"
#include "tools/commit.h"
#include "tools/journal.h"

// Records one transaction; false when there is nothing to record in the present document.
typedef bool (*JournalRecorder)();

struct JournalWalkCounts {
    int undoAlls = 0;
    int redoAlls = 0;
    int recorded = 0;
    std::map<int32_t, int> types;  // transactions recorded, by type
};

// A number in 0..n-1 from the shared generator.
inline int32_t JournalRandomIn(int32_t n) { return n > 0 ? RandomNext() % n : 0; }

// An item of the list drawn from the shared generator; null for an empty list.
template <typename T>
T* RandomItem(const List* list)
{
    return list->count ? ListItemAs<T>(list, static_cast<uint32_t>(JournalRandomIn(static_cast<int32_t>(list->count)))) : nullptr;
}

// Whether the last step left a new applied transaction at the journal's tail: made before
// a recorder's step, asked after it.
struct Recorded {
    const void* before = g_document->journal->tail ? g_document->journal->tail->item : nullptr;
    bool operator()() const
    {
        const ListNode* tail = g_document->journal->tail;
        return tail && tail->item != before && static_cast<Transaction*>(tail->item)->applied;
    }
};

// A wall of random ends on a small grid, never of zero length (the tools refuse those).
inline bool RecordWall()
{
    Recorded recorded;
    WallRecord* w = WallCopy(g_document->wallTemplate);
    Vec4 a = Vec4Make(JournalRandomIn(4), JournalRandomIn(4), 0), b = Vec4Make(JournalRandomIn(4), JournalRandomIn(4), 0);
    if (Vec4Compare(&a, &b) == 0) b.x += 1;
    WallSetEnds(w, &a, &b);
    Transaction* t = CommitBegin(TOOL_WALL);
    CommitAdd(t, w);
    CommitPush(t);
    return recorded();
}

// An opening in a random wall of the current floor; false when the floor has none.
inline bool RecordOpening()
{
    WallRecord* w = RandomItem<WallRecord>(g_document->currentFloor->walls);
    if (!w) return false;
    Recorded recorded;
    OpeningRecord* o = OpeningCopy(g_document->openingTemplate);
    o->wall = w;
    o->startOffset = 0.1 * JournalRandomIn(5);
    o->endOffset = o->startOffset + 0.5;
    Transaction* t = CommitBegin(TOOL_OPENING);
    CommitAdd(t, o);
    CommitPush(t);
    return recorded();
}

// A random rectangular slab of the current floor, recorded as the slab tool does.
inline bool RecordSlab()
{
    Recorded recorded;
    double x = JournalRandomIn(4), y = JournalRandomIn(4), w = 1 + JournalRandomIn(3), h = 1 + JournalRandomIn(3);
    const Vec4 p[4] = {Vec4Make(x, y, 0), Vec4Make(x + w, y, 0), Vec4Make(x + w, y + h, 0), Vec4Make(x, y + h, 0)};
    SlabRecord* s = SlabCopy(g_document->slabTemplate);
    RegionDestroy(&s->contours);
    s->contours = RegionCreate();
    ListAppend(s->contours->contours, PathCreateClosed(p, 4));
    s->floor = g_document->currentFloor;
    Transaction* t = CommitBegin(TOOL_SLAB);
    CommitAdd(t, s);
    CommitPush(t);
    return recorded();
}

// Runs `steps` steps from the seed; a mismatch fails the test (check HasFatalFailure).
// Every `period` steps the walk undoes everything, and half way between it redoes
// everything: a walk whose every step is costly takes a shorter period, so that it
// comes back to the start as often in fewer steps.
inline JournalWalkCounts JournalRandomWalk(uint32_t seed, int steps, const std::vector<JournalRecorder>& recorders,
                                           const std::function<std::string()>& print, int period = 700)
{
    JournalWalkCounts counts;
    RandomSeed(seed);
    std::vector<std::string> states{print()};  // states[k]: the model with k transactions applied
    size_t applied = 0;
    for (int step = 0; step < steps; step++) {
        int32_t r = JournalRandomIn(100);
        int32_t pushShare = applied < 30 ? 50 : 20;
        if (step % period == period - 1) {
            while (applied > 0) {
                UndoTransaction();
                applied--;
            }
            EXPECT_EQ(print(), states[0]) << "undo-all at step " << step << ", seed " << seed;
            EXPECT_EQ(JournalFindLastApplied(), nullptr);
            if (::testing::Test::HasFailure()) return counts;
            counts.undoAlls++;
        } else if (step % period == period / 2 - 1 || step % period == 0) {
            while (applied + 1 < states.size()) {
                ApplyTransaction();
                applied++;
            }
            EXPECT_EQ(print(), states.back()) << "redo-all at step " << step << ", seed " << seed;
            EXPECT_EQ(JournalFirstUnapplied(), nullptr);
            if (::testing::Test::HasFailure()) return counts;
            counts.redoAlls++;
        } else if (r < pushShare) {
            JournalRecorder record = recorders[static_cast<size_t>(JournalRandomIn(static_cast<int32_t>(recorders.size())))];
            if (!record()) {
                // A gesture refused at its release has still dropped the undone tail at its press.
                if (!JournalFirstUnapplied()) states.resize(applied + 1);
                continue;
            }
            counts.recorded++;
            counts.types[JournalFindLastApplied()->type]++;
            applied++;
            states.resize(applied);
            states.push_back(print());
            EXPECT_EQ(g_document->journal->count, applied) << "step " << step;
            if (::testing::Test::HasFailure()) return counts;
        } else if (r < pushShare + (100 - pushShare) * 2 / 3) {
            UndoTransaction();
            if (applied > 0) applied--;
            EXPECT_EQ(print(), states[applied]) << "undo at step " << step << ", seed " << seed;
            if (::testing::Test::HasFailure()) return counts;
        } else {
            ApplyTransaction();
            if (applied + 1 < states.size()) applied++;
            EXPECT_EQ(print(), states[applied]) << "redo at step " << step << ", seed " << seed;
            if (::testing::Test::HasFailure()) return counts;
        }
    }
    return counts;
}
