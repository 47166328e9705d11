// Imports that create elements enter the document as one undoable step, and only then.
#include "tools/exchange_imports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "model/floor.h"
#include "tests/model/io/exchange_support.h"
#include "tests/tools/handler_fixture.h"

namespace {

class ExchangeImportTest : public HandlerTest {
protected:
    std::string path = ::testing::TempDir() + "exchange_import_test_" + std::to_string(getpid()) + ".xyz";
    void TearDown() override
    {
        std::remove(path.c_str());
        HandlerTest::TearDown();
    }
    uint32_t Symbols() const { return g_document->currentFloor->symbols->count; }
    uint32_t Steps() const { return g_document->journal->count; }
};

TEST_F(ExchangeImportTest, XyzImportIsOneUndoableStep)
{
    const uint32_t symbols = Symbols(), members = g_document->currentGroup->members->count;
    ASSERT_EQ(JournalIsModified(), 0);
    Spill(path, "1 2 3\n4 5 6\nnot a point\n7 8 9\n");
    EXPECT_EQ(ExchangeImportXyz(Wide(path).c_str()), 1);
    EXPECT_EQ(Steps(), 1u);
    EXPECT_EQ(Symbols(), symbols + 3);
    EXPECT_EQ(g_document->currentGroup->members->count, members + 3);
    EXPECT_EQ(JournalIsModified(), 1) << "closing must offer to save the import";

    UndoTransaction();
    EXPECT_EQ(Symbols(), symbols);
    EXPECT_EQ(g_document->currentGroup->members->count, members);
    ApplyTransaction();
    EXPECT_EQ(Symbols(), symbols + 3);
}

TEST_F(ExchangeImportTest, AnImportThatMakesNothingRecordsNothing)
{
    const uint32_t symbols = Symbols();
    struct Case {
        const char* text;  // null: no file
        int32_t result;
    } cases[] = {{nullptr, 0}, {"", 1}, {"x y z\n1 2\n", 1}};
    for (const Case& c : cases) {
        std::remove(path.c_str());
        if (c.text) Spill(path, c.text);
        EXPECT_EQ(ExchangeImportXyz(Wide(path).c_str()), c.result) << (c.text ? c.text : "no file");
        EXPECT_EQ(Steps(), 0u);
        EXPECT_EQ(Symbols(), symbols);
        EXPECT_EQ(JournalIsModified(), 0);
    }
}

}  // namespace
