/*
 * Checks that ImportCommit moves freshly read elements and solids into the document as a single
 * journal step. The lists are filled first, by reading a small DXF text and by building a solid,
 * and are then committed together. Snapshots of the model's counts taken before, after, after undo
 * and after redo are compared. Empty or null lists must record nothing.
 */
#include "tools/import_commit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "geometry/solid.h"
#include "model/curve.h"
#include "model/io/dxf.h"
#include "model/io/mesh_3ds.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "tests/tools/handler_fixture.h"

namespace {

class ImportCommitTest : public HandlerTest {
protected:
    // Both lists are created without callbacks. A commit empties them, so the same list can be
    // filled again for another one.
    List* elements = ListCreate(nullptr, nullptr);
    List* solids = ListCreate(nullptr, nullptr);
    void TearDown() override
    {
        ListDestroy(&elements);
        ListDestroy(&solids);
        HandlerTest::TearDown();
    }

    struct Counts {
        uint32_t curves, symbols, slabs, solids, journal;
        bool operator==(const Counts& o) const
        {
            return curves == o.curves && symbols == o.symbols && slabs == o.slabs && solids == o.solids &&
                   journal == o.journal;
        }
    };
    Counts Now() const
    {
        return {floor->curves->count, floor->symbols->count, floor->slabs->count, g_document->solids->count,
                g_document->journal->count};
    }
};

// Four vertices and four faces, each wound so that its normal points outward: the first, 0-2-1,
// faces down along -z. Every edge is shared by two faces that run along it in opposite directions,
// which closes the solid.
SolidRecord* Tetrahedron()
{
    SolidRecord* s = SolidCreate();
    const Vec4 p[4] = {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(0, 1, 0), Vec4Make(0, 0, 1)};
    PointNode* v[4];
    for (int32_t i = 0; i < 4; ++i) v[i] = SolidAddVertex(s, &p[i], 0);
    SolidAddFace(s, v[0], v[2], v[1]);
    SolidAddFace(s, v[0], v[1], v[3]);
    SolidAddFace(s, v[0], v[3], v[2]);
    SolidAddFace(s, v[1], v[2], v[3]);
    return s;
}

// One import is one step of the journal: it marks the document modified and one undo
// takes all of it back, one redo brings it again.
TEST_F(ImportCommitTest, OneImportIsOneUndoableStep)
{
    // One element for each list: the line becomes a curve, the point a symbol, and the polyline,
    // closed by flag 70 = 1, a slab with corners (0,0), (1,0) and (0,1). Coordinates left out
    // count as 0.
    const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nLINE\n11\n1\n0\nPOINT\n10\n2\n"
                            "0\nPOLYLINE\n70\n1\n0\nVERTEX\n0\nVERTEX\n10\n1\n0\nVERTEX\n20\n1\n0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
    FILE* f = std::tmpfile();
    std::fputs(dxf.c_str(), f);
    // Writing leaves the position at the end of the file, so the reader would find nothing without
    // this.
    std::rewind(f);
    ASSERT_EQ(DxfRead(f, elements), 3);
    std::fclose(f);
    ListAppend(solids, Tetrahedron());

    const Counts before = Now();
    const int32_t modifiedBefore = JournalIsModified();
    ASSERT_EQ(ImportCommit(elements, solids), 1);
    // Empty lists show that the records now belong to the document side, and TearDown destroys
    // just the lists.
    EXPECT_EQ(elements->count, 0u);
    EXPECT_EQ(solids->count, 0u);
    const Counts after = Now();
    EXPECT_EQ(after.curves, before.curves + 1);
    EXPECT_EQ(after.symbols, before.symbols + 1);
    EXPECT_EQ(after.slabs, before.slabs + 1);
    EXPECT_EQ(after.solids, before.solids + 1);
    EXPECT_EQ(after.journal, before.journal + 1);
    EXPECT_TRUE(JournalIsModified());

    UndoTransaction();
    // The journal count is not compared here, because an undone step stays in the journal until a
    // new one drops it.
    Counts undone = Now();
    EXPECT_EQ(undone.curves, before.curves);
    EXPECT_EQ(undone.symbols, before.symbols);
    EXPECT_EQ(undone.slabs, before.slabs);
    EXPECT_EQ(undone.solids, before.solids);
    EXPECT_EQ(JournalIsModified(), modifiedBefore);
    ApplyTransaction();
    EXPECT_TRUE(Now() == after);
    // Undone and then dropped by a new step, the transaction frees what it holds (the
    // sanitizer build checks).
    UndoTransaction();
    ListAppend(solids, Tetrahedron());
    // Also shows that one list may be null when the other has something to commit.
    ASSERT_EQ(ImportCommit(nullptr, solids), 1);
}

TEST_F(ImportCommitTest, NothingMadeRecordsNothing)
{
    const Counts before = Now();
    EXPECT_EQ(ImportCommit(elements, solids), 0);
    EXPECT_EQ(ImportCommit(nullptr, nullptr), 0);
    EXPECT_TRUE(Now() == before);
}

}  // namespace
