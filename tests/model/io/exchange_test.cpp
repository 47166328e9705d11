// The exchange formats: STL, group tables, XYZ points, the group query, the site transform
// and the temporary-file discipline of every export.
#include "model/io/exchange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "base/list.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "model/element_kind.h"
#include "model/settings.h"
#include "model/symbol.h"
#include "tests/model/model_fixture.h"
#include "tests/model/io/exchange_support.h"
#include "tests/support/fake_services.h"

namespace {

class ExchangeTest : public ExchangeFileTest {
protected:
    int LastPrompt() const { return fake.prompts.empty() ? -1 : fake.prompts.back().message; }
    void SetOrigin(double x, double y, double z) { g_document->currentUser->origin = Vec4{x, y, z, 1}; }
    int32_t ImportXyzText(const std::string& text)
    {
        Spill(dir + "points.xyz", text);
        return ImportXyz(Wide(dir + "points.xyz").c_str(), made);
    }
    // Files in dir, sorted, as one text.
    std::string Listing() const
    {
        int status = 0;
        return RunCommand("ls -A '" + dir + "'", &status);
    }
};

TEST_F(ExchangeTest, StlWritesOneNumberedFilePerSolidWithFaces)
{
    EXPECT_EQ(ExportStl(Wide(dir + "part").c_str()), 0) << "an empty solid list";
    EXPECT_EQ(Listing(), "");
    EXPECT_EQ(LastPrompt(), 1271) << "an export that writes nothing says so";

    ListAppend(g_document->solids, SolidCreate());
    EXPECT_EQ(ExportStl(Wide(dir + "part").c_str()), 0) << "only a solid without faces";
    EXPECT_EQ(LastPrompt(), 1271);

    ListAppend(g_document->solids, SolidCreateBox(1, 2, 3, 0));
    ListAppend(g_document->solids, SolidCreateTetrahedron(1));
    ListAppend(g_document->solids, SolidCreate());
    EXPECT_EQ(ExportStl(Wide(dir + "part").c_str()), 1);
    EXPECT_EQ(Listing(), "part0.stl\npart1.stl\n");
    // The user chose "part.stl": the prompt line names the files that were really written.
    ASSERT_FALSE(fake.prompts.empty());
    EXPECT_EQ(fake.prompts.back().message, 1270);
    EXPECT_EQ(fake.prompts.back().text, "2, " + dir + "part0.stl \u2026 part1.stl");

    const std::string box = Slurp(dir + "part0.stl");
    const SolidRecord* first = ListItemAs<SolidRecord>(g_document->solids, 1);
    const FaceRecord* f = ListItemAs<FaceRecord>(first->faces, 0);
    char facet[512];
    std::snprintf(facet, sizeof facet,
                  "solid \n  facet normal %lf %lf %lf\n    outer loop\n      vertex %lf %lf %lf\n      vertex %lf %lf "
                  "%lf\n      vertex %lf %lf %lf\n    endloop\n  endfacet\n",
                  f->normal.x, f->normal.y, f->normal.z, f->a->position.x, f->a->position.y, f->a->position.z,
                  f->b->position.x, f->b->position.y, f->b->position.z, f->c->position.x, f->c->position.y,
                  f->c->position.z);
    EXPECT_EQ(box.substr(0, std::strlen(facet)), facet);
    EXPECT_EQ(box.substr(box.size() - 10), "endsolid \n");
    size_t facets = 0;
    for (size_t at = box.find("endfacet"); at != std::string::npos; at = box.find("endfacet", at + 1)) facets++;
    EXPECT_EQ(facets, first->faces->count);
}

// admesh reads what we write as one closed part with no degenerate facets and nothing to mend.
TEST_F(ExchangeTest, StlOfAClosedSolidPassesAdmesh)
{
    ListAppend(g_document->solids, SolidCreateBox(2, 1, 0.5, 0));
    ListAppend(g_document->solids, SolidCreateSphere(1, 12, 8));
    ASSERT_EQ(ExportStl(Wide(dir + "closed").c_str()), 1);
    for (const char* name : {"closed0.stl", "closed1.stl"}) {
        int status = 0;
        const std::string report = RunCommand("admesh '" + dir + name + "'", &status);
        ASSERT_EQ(status, 0) << "admesh must be installed (.ci/deps.sh): " << report;
        for (const char* line : {"Number of parts       :     1", "Degenerate facets     :     0",
                                 "Edges fixed           :     0", "Facets removed        :     0",
                                 "Facets added          :     0", "Facets reversed       :     0",
                                 "Backwards edges       :     0"})
            EXPECT_NE(report.find(line), std::string::npos) << name << ": " << line << "\n" << report;
    }
}

// A write that fails, or a writer that gives up, leaves the file that was there and no
// temporary file beside it.
TEST_F(ExchangeTest, AFailedExportKeepsTheFileThatWasThere)
{
    const std::string target = dir + "kept.csv";
    Spill(target, "the user's data\n");
    auto refuse = [](std::FILE* file, void*) -> int32_t {
        std::fputs("half", file);
        return 0;
    };
    EXPECT_EQ(ExchangeWriteFile(target.c_str(), refuse, nullptr), 0);
    EXPECT_EQ(Slurp(target), "the user's data\n");
    EXPECT_EQ(Listing(), "kept.csv\n");

    // No solids: nothing to capture, and the STL files there stay.
    Spill(dir + "kept0.stl", "old");
    EXPECT_EQ(ExportStl(Wide(dir + "kept").c_str()), 0);
    EXPECT_EQ(Slurp(dir + "kept0.stl"), "old");

    // A folder that does not exist: message 26, nothing made.
    ListAppend(g_document->currentGroup->fields, Text("name"));
    EXPECT_EQ(ExportGroupTable(Wide(dir + "missing/table.csv").c_str()), 0);
    EXPECT_EQ(LastPrompt(), 26);

    // A sound export replaces the file whole.
    EXPECT_EQ(ExportGroupTable(Wide(target).c_str()), 1);
    EXPECT_NE(Slurp(target), "the user's data\n");
    EXPECT_EQ(Listing(), "kept.csv\nkept0.stl\n");
}

TEST_F(ExchangeTest, GroupTableAndReportAreWrittenAsTheyAre)
{
    GroupRecord* g = g_document->currentGroup;
    while (g->fields->count) ListRemoveHead(g->fields);
    while (g->members->count) ListRemoveHead(g->members);
    ListAppend(g->fields, Text("a"));
    ListAppend(g->fields, Text("b"));
    SymbolRecord* s = SymbolCopy(g_document->symbolTemplate);
    ListAppend(s->attributes, Text("1"));
    ListAppend(s->attributes, Text(""));
    SymbolLink(s);
    EXPECT_EQ(ExportGroupTable(Wide(dir + "table.csv").c_str()), 1);
    EXPECT_EQ(Slurp(dir + "table.csv"), "a\tb\n1\t\n");

    ReplyBufferSet("<p>report</p>\n", 14);
    EXPECT_EQ(ExportReport(Wide(dir + "reply.htm").c_str()), 1);
    EXPECT_EQ(Slurp(dir + "reply.htm"), "<p>report</p>\n");
}

// An export whose file would be empty writes no file and says why; so does an STL set of
// which a file could not be written.
TEST_F(ExchangeTest, AnExportWithNothingToWriteSaysSoAndLeavesNoFile)
{
    GroupRecord* g = g_document->currentGroup;
    while (g->fields->count) ListRemoveHead(g->fields);
    SymbolRecord* member = SymbolCopy(g_document->symbolTemplate);
    SymbolLink(member);  // a member, but no field to give it a cell
    std::strcpy(g->name, "doors");
    ReplyBufferSet("", 0);
    ListAppend(g_document->solids, SolidCreate());  // a solid without faces
    struct Case {
        const char* what;
        int32_t (*exportTo)(const std::string& dir);
        int prompt;
        const char* text;
        const char* left;  // what the folder holds afterwards
    } cases[] = {
        {"a group without fields", [](const std::string& d) { return ExportGroupTable(Wide(d + "t.csv").c_str()); }, 1238,
         "doors", ""},
        {"no report yet", [](const std::string& d) { return ExportReport(Wide(d + "r.htm").c_str()); }, 1239, "", ""},
        {"no solid with faces", [](const std::string& d) { return ExportStl(Wide(d + "s").c_str()); }, 1271, "", ""},
    };
    for (const Case& c : cases) {
        fake.prompts.clear();
        EXPECT_EQ(c.exportTo(dir), 0) << c.what;
        EXPECT_EQ(LastPrompt(), c.prompt) << c.what;
        if (c.prompt >= 0 && !fake.prompts.empty()) {
            EXPECT_EQ(fake.prompts.back().text, c.text) << c.what;
        }
        EXPECT_EQ(Listing(), c.left) << c.what;
    }

    // An STL file that cannot be made: message 26, not success.
    ListAppend(g_document->solids, SolidCreateTetrahedron(1));
    fake.prompts.clear();
    EXPECT_EQ(ExportStl(Wide(dir + "missing/s").c_str()), 0);
    EXPECT_EQ(LastPrompt(), 26);
    EXPECT_EQ(Listing(), "");
    EXPECT_EQ(ExportStl(Wide(dir + "s").c_str()), 1);
    EXPECT_EQ(Listing(), "s0.stl\n");
}

TEST_F(ExchangeTest, TabTableSplitsLinesAtTabs)
{
    const std::string longLine(300, 'x');
    struct Case {
        std::string text;
        std::string rows;  // cells joined by '|', rows by '/'
    } cases[] = {
        {"x\t\tz\n", "x||z"},
        {"x\t\n", "x"},
        {"\n", ""},
        {"\tx\r\n", "|x"},
        {"a\tb\nc", "a|b/c"},
        {"", ""},
        // A long line stays one row; its cell keeps the 255 bytes an attribute holds.
        {longLine + "\ty\n", std::string(255, 'x') + "|y"},
        // A cut never splits a character: 127 two-byte letters and a third byte that would.
        {std::string(1, 'a') + [] { std::string s; for (int k = 0; k < 130; k++) s += "\xc3\xa9"; return s; }(),
         "a" + [] { std::string s; for (int k = 0; k < 127; k++) s += "\xc3\xa9"; return s; }()},
    };
    for (const Case& c : cases) {
        Spill(dir + "table.txt", c.text);
        List* rows = ListCreate(ListComparePointer, nullptr);
        ASSERT_EQ(ImportTabTable(Wide(dir + "table.txt").c_str(), rows), 1);
        std::string seen;
        for (List* row : ListItems<List>(rows)) {
            if (!seen.empty() || row != ListItemAt(rows, 0)) seen += "/";
            bool first = true;
            for (const char* cell : ListItems<const char>(row)) {
                seen += (first ? "" : "|") + std::string(cell);
                first = false;
            }
        }
        EXPECT_EQ(seen, c.rows) << c.text.substr(0, 40);
        if (c.text.empty()) {
            EXPECT_EQ(rows->count, 0u);
        }
        TabTableDestroy(&rows);
    }
    List* rows = ListCreate(ListComparePointer, nullptr);
    EXPECT_EQ(ImportTabTable(Wide(dir + "none.txt").c_str(), rows), 0);
    EXPECT_EQ(LastPrompt(), 17);
    TabTableDestroy(&rows);
}

// A cell cut to 255 bytes is noted with its row for the caller to say so; a cell that reads as
// a number that is not finite refuses the table, naming its row.
TEST_F(ExchangeTest, TabTableNotesCutCellsAndRefusesNumbersThatAreNotFinite)
{
    const std::string longCell(256, 'x');
    struct Case {
        std::string text;
        int32_t result;
        int64_t cutRow, refusedRow;
        const char* prompt;
    } cases[] = {
        {"a\tb\nc\t" + longCell + "\n" + longCell + "\n", 1, 2, 0, "none"},
        {"a\tb\n" + std::string(255, 'x') + "\n", 1, 0, 0, "none"},
        {"name\tsize\nwall\tnan\n", 0, 0, 2, "1251 2"},
        {"name\tsize\nwall\t1e999\n", 0, 0, 2, "1251 2"},
        {"name\tsize\nwall\t3\nslab\t -inf \r\n", 0, 0, 3, "1251 3"},
        // Whole, this cell is no number; cut to what a cell keeps, it reads as infinity.
        {"name\tsize\nwall\t" + std::string(248, '2') + "1e33333<<<<<<<<<<<<<\n", 0, 2, 2, "1251 2"},
        // Texts and finite numbers stay texts.
        {"name\tsize\nnano\t1e300\ninform\t1e-999\n", 1, 0, 0, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        Spill(dir + "table.txt", c.text);
        fake.prompts.clear();
        List* rows = ListCreate(ListComparePointer, nullptr);
        TabTableNotes notes{-1, -1};
        EXPECT_EQ(ImportTabTable(Wide(dir + "table.txt").c_str(), rows, &notes), c.result);
        EXPECT_EQ(notes.cutRow, c.cutRow);
        EXPECT_EQ(notes.refusedRow, c.refusedRow);
        EXPECT_EQ(fake.prompts.empty() ? "none" : std::to_string(LastPrompt()) + " " + fake.prompts.back().text, c.prompt);
        TabTableDestroy(&rows);
    }
}

TEST_F(ExchangeTest, XyzPointsArePlacedByTheSiteTransform)
{
    struct Case {
        double heading;
        Vec4 origin;
        const char* line;
        Vec4 expected;
    } cases[] = {
        {0, {10, 20, 0, 1}, "1 2 3\n", {11, 22, 3, 1}},
        {M_PI / 2, {0, 0, 0, 1}, "1 0 0\n", {0, 1, 0, 1}},
        {M_PI / 2, {5, 0, 1, 1}, "1 0 0", {5, 1, 1, 1}},
        // Survey coordinates keep their millimetres, which single precision would lose.
        {0, {0, 0, 0, 1}, "2500123.456\t1200456.789  312.125\r\n", {2500123.456, 1200456.789, 312.125, 1}},
    };
    for (const Case& c : cases) {
        g_siteHeading = c.heading;
        SetOrigin(c.origin.x, c.origin.y, c.origin.z);
        ExchangeDestroyMade(made);
        ASSERT_EQ(ImportXyzText(c.line), 1);
        ASSERT_EQ(made->count, 1u) << c.line;
        const SymbolRecord* s = ListItemAs<SymbolRecord>(made, 0);
        EXPECT_NEAR(s->position.x, c.expected.x, 1e-9) << c.line;
        EXPECT_NEAR(s->position.y, c.expected.y, 1e-9) << c.line;
        EXPECT_NEAR(s->position.z, c.expected.z, 1e-9) << c.line;
    }
}

// Every good line makes one unlinked copy of the symbol template; a line without three
// numbers makes nothing and is counted on the prompt line.
TEST_F(ExchangeTest, XyzSkipsLinesWithoutThreeNumbers)
{
    const uint32_t symbols = g_document->currentFloor->symbols->count;
    ASSERT_EQ(ImportXyzText("1 2 3\n4 5 6 intensity 7\n\n1 2\nx y z\n7,8,9\n10 11 12\n  \n13 14 15\n1 2 3x\n"), 1);
    EXPECT_EQ(made->count, 5u);
    ASSERT_FALSE(fake.prompts.empty());
    EXPECT_EQ(fake.prompts.back().message, 20);
    EXPECT_EQ(fake.prompts.back().text, "3");
    for (const SymbolRecord* s : ListItems<const SymbolRecord>(made)) {
        EXPECT_EQ(s->group, g_document->symbolTemplate->group);
        EXPECT_EQ(s->style, g_document->symbolTemplate->style);
    }
    EXPECT_EQ(g_document->currentFloor->symbols->count, symbols) << "the reader links nothing";

    fake.prompts.clear();
    ExchangeDestroyMade(made);
    ASSERT_EQ(ImportXyzText("1 2 3\n"), 1);
    EXPECT_TRUE(fake.prompts.empty()) << "nothing skipped, nothing said";
    EXPECT_EQ(ImportXyz(Wide(dir + "none.xyz").c_str(), made), 0);
    EXPECT_EQ(LastPrompt(), 17);
}

// Three numbers of which one is not finite or lies beyond the extent refuse the file, naming
// the line: such a line holds a point that cannot be placed, not a header to pass over.
TEST_F(ExchangeTest, XyzRefusesBadNumbersNamingTheLine)
{
    struct Case {
        const char* text;
        int32_t result;
        uint32_t made;
        const char* prompt;
    } cases[] = {
        {"1 2 3\n4 5 1e308\n", 0, 0, "1251 2"},
        {"x y z\nnan 1 2\n", 0, 0, "1251 2"},
        {"1 inf 2\n", 0, 0, "1251 1"},
        {"1 2 -Infinity\n", 0, 0, "1251 1"},
        {"1 2 1e999\n", 0, 0, "1251 1"},
        {"1 2 3\n\n100000000.001 0 0\n", 0, 0, "1251 3"},
        {"1 2 3\n4 5 6\n7 -2e8 9\n10 11 12\n", 0, 0, "1251 3"},
        // The extent itself, and a number too small for a double, which reads as 0.
        {"100000000 -100000000 0\n1e-999 0 0\n", 1, 2, "none"},
        // Not three numbers: a line passed over and counted, as before.
        {"1 2 nanx\n1 2 3\n", 1, 1, "20 1"},
        {"", 1, 0, "1250 "},
        {"x y z\n", 1, 0, "1250 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ExchangeDestroyMade(made);
        fake.prompts.clear();
        EXPECT_EQ(ImportXyzText(c.text), c.result);
        EXPECT_EQ(made->count, c.made);
        EXPECT_EQ(fake.prompts.empty() ? "none" : std::to_string(LastPrompt()) + " " + fake.prompts.back().text, c.prompt);
        for (const SymbolRecord* s : ListItems<const SymbolRecord>(made)) {
            EXPECT_TRUE(std::isfinite(s->position.x) && std::isfinite(s->position.y) && std::isfinite(s->position.z));
        }
    }
}

TEST_F(ExchangeTest, GroupSelectWhereSelectsMatchingMembers)
{
    GroupRecord* g = g_document->currentGroup;
    while (g->fields->count) ListRemoveHead(g->fields);
    while (g->members->count) ListRemoveHead(g->members);
    ListAppend(g->fields, Text("kind"));
    ListAppend(g->fields, Text("size"));
    SymbolRecord* s[3];
    const char* values[3][2] = {{"door", "1"}, {"window", "2"}, {"door", "3"}};
    for (int k = 0; k < 3; k++) {
        s[k] = SymbolCopy(g_document->symbolTemplate);
        ListAppend(s[k]->attributes, Text(values[k][0]));
        if (k < 2) ListAppend(s[k]->attributes, Text(values[k][1]));  // the third lacks "size"
        SymbolLink(s[k]);
    }
    struct Case {
        const char *action, *group, *field, *op, *value;
        const char* before;  // selection flags before
        const char* after;
        int prompt;  // -1 for none
    } cases[] = {
        {"+", g->name, "kind", "=", "door", "000", "101", -1},
        {"+", g->name, "kind", "!=", "door", "000", "010", -1},
        {"+", g->name, "kind", "*", "", "000", "111", -1},
        {"-", g->name, "kind", "*", "", "111", "000", -1},
        {"++", g->name, "kind", "=", "door", "111", "010", -1},
        {"+", g->name, "kind", "<", "door", "000", "000", -1},
        // The value a member lacks matches nothing.
        {"+", g->name, "size", "!=", "1", "000", "010", -1},
        {"+", "no such group", "kind", "=", "door", "000", "000", 863},
        {"+", g->name, "colour", "=", "door", "000", "000", 863},
    };
    for (const Case& c : cases) {
        for (int k = 0; k < 3; k++) s[k]->selected = c.before[k] - '0';
        fake.prompts.clear();
        GroupSelectWhere(c.action, c.group, c.field, c.op, c.value);
        std::string after;
        for (int k = 0; k < 3; k++) after += static_cast<char>('0' + s[k]->selected);
        EXPECT_EQ(after, c.after) << c.action << " " << c.field << " " << c.op << " " << c.value;
        EXPECT_EQ(LastPrompt(), c.prompt) << c.group << " " << c.field;
        if (c.prompt >= 0) {
            EXPECT_EQ(fake.prompts.back().text, c.group == g->name ? c.field : c.group);
        }
    }
}

}  // namespace

namespace {

// How the prompt line names a set of files: the count, the first file, and the last by
// its name where it shares the first one's folder.
TEST(WrittenFilesText, NamesTheFirstAndTheLastFile)
{
    const struct {
        int32_t count;
        const char *first, *last, *expected;
    } cases[] = {
        {1, "/home/ana/house0.stl", "/home/ana/house0.stl", "1, /home/ana/house0.stl"},
        {18, "/home/ana/house0.stl", "/home/ana/house17.stl", "18, /home/ana/house0.stl \u2026 house17.stl"},
        {2, "/a/b/x0.png", "/a/c/x1.png", "2, /a/b/x0.png \u2026 /a/c/x1.png"},
        {2, "/a/b/x0.png", "/a/b/c/x1.png", "2, /a/b/x0.png \u2026 /a/b/c/x1.png"},
        {2, "x0.stl", "x1.stl", "2, x0.stl \u2026 x1.stl"},
        {3, "/a/x0.stl", "/a/", "3, /a/x0.stl \u2026 /a/"},
    };
    for (const auto& c : cases) EXPECT_EQ(WrittenFilesText(c.count, c.first, c.last), c.expected) << c.first;
}

}  // namespace
