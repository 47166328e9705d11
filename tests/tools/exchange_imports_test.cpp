// Imports that create elements enter the document as one undoable step, and only then.
#include "tools/exchange_imports.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "model/floor.h"
#include "tests/model/io/exchange_support.h"
#include "tests/model/io/mesh_3ds_builder.h"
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

// The DXF and 3DS commands open the file themselves: what they read is one step, a file
// that is not there is message 17 and nothing else, one of another kind message 1250.
TEST_F(ExchangeImportTest, DxfAndThreeDsImportsAreOneStepEach)
{
    const std::string dxf = "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n20\n2\n30\n0\n"
                            "0\nPOINT\n10\n3\n20\n4\n30\n0\n0\nENDSEC\n0\nEOF\n";
    const std::string cube = mesh3ds::File(mesh3ds::Object("cube", mesh3ds::Cube()));
    const std::string letter = "Dear reader,\nthis is no drawing.\n";
    const uint32_t symbols = Symbols(), solids = g_document->solids->count;
    const struct {
        int32_t (*import)(const wchar_t*);
        const std::string* content;  // null: no file
        int32_t result;
        uint32_t steps, symbols, solids;
        int32_t prompt;
    } cases[] = {
        {ExchangeImportDxf, &dxf, 1, 1, 2, 0, -1},
        {ExchangeImport3ds, &cube, 1, 1, 0, 1, -1},
        {ExchangeImportDxf, nullptr, 0, 0, 0, 0, 17},
        {ExchangeImport3ds, nullptr, 0, 0, 0, 0, 17},
        // A file of another kind imports nothing and says so.
        {ExchangeImportDxf, &letter, 1, 0, 0, 0, 1250},
        {ExchangeImport3ds, &letter, 1, 0, 0, 0, 1250},
    };
    for (const auto& c : cases) {
        std::remove(path.c_str());
        if (c.content) Spill(path, *c.content);
        const size_t prompts = fake.prompts.size();
        EXPECT_EQ(c.import(Wide(path).c_str()), c.result);
        // An undone step stays in the journal until the next one drops it.
        EXPECT_EQ(JournalFindLastApplied() != nullptr, c.steps == 1);
        EXPECT_EQ(Symbols(), symbols + c.symbols);
        EXPECT_EQ(g_document->solids->count, solids + c.solids);
        if (c.prompt >= 0) {
            ASSERT_EQ(fake.prompts.size(), prompts + 1);
            EXPECT_EQ(fake.prompts.back().message, c.prompt);
        }
        if (c.steps) UndoTransaction();
        EXPECT_EQ(Symbols(), symbols);
        EXPECT_EQ(g_document->solids->count, solids);
    }
}

}  // namespace
