#include "mainwindow/exchange_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "mainwindow/tool_commands.h"
#include "script/script_eval.h"
#include "script/script_ports.h"
#include "script/script_runner.h"
#include "tests/mainwindow/script_of_lines.h"

namespace {

TEST(ExchangeCommands, ExtensionNamesTheFormat)
{
    const struct {
        const wchar_t* path;
        ExchangeAction import, exported;
    } cases[] = {
        {L"/home/u/plan.dxf", EXCHANGE_DXF, EXCHANGE_DXF},
        {L"/home/u/PLAN.DXF", EXCHANGE_DXF, EXCHANGE_DXF},  // any case, both ways
        {L"/home/u/Site.Shp", EXCHANGE_SHP, EXCHANGE_NONE},
        {L"points.xyz", EXCHANGE_XYZ, EXCHANGE_NONE},
        {L"mesh.3DS", EXCHANGE_3DS, EXCHANGE_NONE},
        {L"a.qox", EXCHANGE_SCRIPT, EXCHANGE_NONE},
        {L"model.ifc", EXCHANGE_IFC, EXCHANGE_IFC},
        {L"table.csv", EXCHANGE_CSV, EXCHANGE_CSV},
        {L"view.png", EXCHANGE_NONE, EXCHANGE_PNG},
        {L"solid.stl", EXCHANGE_NONE, EXCHANGE_STL},
        {L"report.htm", EXCHANGE_NONE, EXCHANGE_HTM},
        {L"report.html", EXCHANGE_NONE, EXCHANGE_HTM},
        {L"House.HTML", EXCHANGE_NONE, EXCHANGE_HTM},
        {L"view.Png", EXCHANGE_NONE, EXCHANGE_PNG},
        {L"report.htmlx", EXCHANGE_NONE, EXCHANGE_NONE},
        {L"report.xhtml", EXCHANGE_NONE, EXCHANGE_NONE},
        {L"archive.tar.dxf", EXCHANGE_DXF, EXCHANGE_DXF},  // the last dot counts
        {L"/home/u.dxf/plan", EXCHANGE_NONE, EXCHANGE_NONE},
        {L"dxf", EXCHANGE_NONE, EXCHANGE_NONE},  // no dot: the whole path, which is no extension
        {L"plan.", EXCHANGE_NONE, EXCHANGE_NONE},
        {L"", EXCHANGE_NONE, EXCHANGE_NONE},
        {L"plan.dxf2", EXCHANGE_NONE, EXCHANGE_NONE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImportActionOf(c.path), c.import) << std::wstring(c.path).size();
        EXPECT_EQ(ExportActionOf(c.path), c.exported) << std::wstring(c.path).size();
    }
    EXPECT_EQ(ExchangeExtension(L"a.b.Png"), L"Png");
    // What the message for an unknown extension lists.
    EXPECT_EQ(ExportExtensionList(), "png, ifc, dxf, stl, csv, htm, html");
    EXPECT_EQ(ExchangeExtension(L"noext"), L"noext");
    EXPECT_EQ(StlStem(L"/tmp/part.stl"), L"/tmp/part");
    EXPECT_EQ(StlStem(L".stl"), L"");
}

// A file's bytes handed over `step` bytes at a time at most, as a file may be read.
struct Pieces {
    const std::string& bytes;
    size_t step;
    size_t at = 0;
    size_t reads = 0;
    size_t operator()(char* into, size_t room)
    {
        ++reads;
        const size_t n = std::min({room, step, bytes.size() - at});
        std::memcpy(into, bytes.data() + at, n);
        at += n;
        return n;
    }
};

// The console's lines and the key state of the script's services, each test's own.
class InteroperableScriptTest : public ::testing::Test {
protected:
    static std::vector<std::wstring>& Notes()
    {
        static std::vector<std::wstring> notes;
        return notes;
    }
    void SetUp() override
    {
        Notes().clear();
        g_scriptConsoleSink = [](const wchar_t* line) { Notes().push_back(line); };
        g_scriptPorts.messageSource = [](int32_t message) -> const wchar_t* {
            return message == SCRIPT_NOT_TEXT_NOTE ? L"not text, line " : message == SCRIPT_INTERRUPT_NOTE ? L"interrupted" : L"?";
        };
        g_services.IsKeyDown = [](int32_t) { return 0; };
    }
    void TearDown() override
    {
        g_scriptConsoleSink = sink_;
        g_scriptPorts.messageSource = messages_;
        g_services.IsKeyDown = keys_;
    }
    // The script of `bytes` read in pieces of at most `step` bytes; "" when none.
    static std::string Script(const std::string& bytes, size_t step, int32_t* made = nullptr)
    {
        Pieces pieces{bytes, step};
        std::string script = "untouched";
        const int32_t ok = InteroperableScript(std::ref(pieces), bytes.size(), &script);
        if (made) *made = ok;
        return ok ? script : (script.empty() ? "" : "left over");
    }

private:
    void (*sink_)(const wchar_t*) = g_scriptConsoleSink;
    const wchar_t* (*messages_)(int32_t) = g_scriptPorts.messageSource;
    int32_t (*keys_)(int32_t) = g_services.IsKeyDown;
};

TEST_F(InteroperableScriptTest, KeepsLineEndsAndStartsAtTheFirstParenthesis)
{
    const struct {
        const char* bytes;
        const char* script;
    } cases[] = {
        {"header words (state x 1)", "(state x 1)"},
        // A line end separates tokens: a and b stay two symbols.
        {"(list a\nb)", "(list a\nb)"},
        // The lines before the first token are kept as line ends: the lines are the file's.
        {"\n  (  state y 2)  \n\t", "\n(state y 2)"},
        {"header\n(\n\n  wall 1)\n(bad", "\n\n\n(wall 1)\n(bad"},
        {"no parenthesis at all", "("},
        {"", "("},
        {"(\n", "("},
    };
    for (const auto& c : cases) EXPECT_EQ(Script(c.bytes, SIZE_MAX), c.script) << c.bytes;
}

// The script made in one pass is the one the lines made, whatever the bytes and however
// they are cut into pieces: line ends of every kind, blanks at either end, characters and
// "\r\n" cut by the end of a piece, bytes that are not text, named by the same line.
TEST_F(InteroperableScriptTest, OnePassMakesWhatTheLinesMade)
{
    const std::string lamp = "(\xD8\xA5\xD9\x86\xD8\xA7\xD8\xB1\xD8\xA9 0 1 2 3)";
    const size_t piece = INTEROPERABLE_PIECE_BYTES;
    // `tail` placed so that it begins `before` bytes ahead of the end of the first piece.
    const auto atCut = [&](size_t before, const std::string& tail) {
        return lamp + "\n" + std::string(piece - before - lamp.size() - 1, ' ') + tail;
    };
    const std::string cases[] = {
        "",
        "\n\n\n",
        "\r\n\r\n\r\n",
        "\r",
        "\r\r",
        "no parenthesis at all\n",
        "(",
        "(\r\n",
        "\n\n(\n\n",
        "\n\n(\n\n \r\n",
        "\n(\n\nx",
        lamp,
        lamp + "\n",
        lamp + "\r",
        lamp + "\r\n",
        "\r\n\r\n" + lamp + "\r\n(state\r\nx)\r\n",
        "(a\r\r\nb)\r\r\n",
        "(a\rb\r)\r\r",
        "\r\r(\r\r\na)",
        "\v\f(\v a \f)\v\f",
        "exported by another program (state x 7)\n(state y\nx)\n" + lamp + "\n",
        "; (a comment first\n" + lamp,
        "(\"\xF0\x9F\x98\x80\" \xE2\x82\xAC)",
        "(a" + std::string(3 << 20, ' ') + "b)" + std::string(1 << 20, ' ') + "\n",
        std::string(1 << 20, '\n') + lamp,
        // Cut by the end of the first piece: characters of 2, 3 and 4 bytes at each place,
        // "\r\n", and a "\r" alone.
        atCut(1, "\xD8\xA5 x)"),
        atCut(1, "\xE2\x82\xAC x)"),
        atCut(2, "\xE2\x82\xAC x)"),
        atCut(1, "\xF0\x9F\x98\x80 x)"),
        atCut(2, "\xF0\x9F\x98\x80 x)"),
        atCut(3, "\xF0\x9F\x98\x80 x)"),
        atCut(1, "\r\n(x)"),
        atCut(1, "\r(x)"),
        atCut(1, "\r"),
        // Not text: the line named is the file's, before and after the end of a piece.
        lamp + "\n(state x \"caf\xE9\")\n",
        "\n\n" + lamp + std::string(1, '\0') + lamp,
        std::string("\n\n(a)\0", 6),
        "\n\n" + lamp + " \xD8",
        "(\xE0\x80\x80)",
        "(\xED\xA0\x80)",
        "(\xF8\x88\x80\x80\x80)",
        "(\x80\x80\x80\x80)",
        atCut(1, "\xD8" "A)"),
        atCut(1, "\xF0\x9F\x98)"),
        atCut(2, "\x80\x80\x80\x80\x80)"),
        std::string(1000, '\n') + std::string(piece, ' ') + "\xFF",
    };
    for (const std::string& bytes : cases) {
        Notes().clear();
        const std::string lines = ScriptOfLines(bytes);
        const std::vector<std::wstring> notes = Notes();
        const bool small = bytes.size() < 64;
        for (size_t step : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{4093}, SIZE_MAX}) {
            if (step < 64 && !small) continue;
            SCOPED_TRACE(testing::Message() << bytes.size() << " bytes from " << bytes.substr(0, 24) << ", pieces of " << step);
            Notes().clear();
            int32_t made = -1;
            EXPECT_EQ(Script(bytes, step, &made), lines);
            EXPECT_EQ(made, lines.empty() ? 0 : 1);
            EXPECT_EQ(Notes(), notes);
        }
    }
}

// Escape is read before each piece is read: held from the start, nothing is read; going
// down meanwhile, the reading stops at the next piece; either way there is no script, and
// the console says the user interrupted.
TEST_F(InteroperableScriptTest, EscapeStopsTheReadingBeforeTheNextPiece)
{
    static int32_t reads;
    static int32_t downFrom;
    g_services.IsKeyDown = [](int32_t which) { return which == 1 && ++reads > downFrom ? 1 : 0; };
    const std::string bytes(size_t{16} << 20, '\n');
    for (int32_t from : {0, 1, 5}) {
        SCOPED_TRACE(from);
        reads = 0;
        downFrom = from;
        Notes().clear();
        Pieces pieces{bytes, SIZE_MAX};
        std::string script;
        EXPECT_EQ(InteroperableScript(std::ref(pieces), bytes.size(), &script), 0);
        EXPECT_EQ(script, "");
        EXPECT_EQ(pieces.reads, static_cast<size_t>(from));
        EXPECT_EQ(Notes(), std::vector<std::wstring>{L"interrupted"});
    }
}

TEST(ExchangeCommands, PictureSourceFollowsTheMaximisedPane)
{
    const struct {
        uint32_t maximised;
        int32_t page;
        int32_t source;
    } cases[] = {
        {0, 0, VIEW_3D},
        {VIEW_PLAN, 1800, VIEW_PLAN},
        {VIEW_FACADE, 0, VIEW_FACADE},
        {VIEW_3D, 0, VIEW_3D},
        {VIEW_ANALYSIS, 1800, VIEW_SCHEDULE},
        {VIEW_ANALYSIS, 3800, VIEW_LAYOUT},
        {VIEW_ANALYSIS, 3600, VIEW_ANALYSIS},  // the charts: mask, psychrometric, phase shift, stress
        {VIEW_ANALYSIS, 3200, VIEW_ANALYSIS},
        {VIEW_ANALYSIS, 3900, VIEW_ANALYSIS},
        {VIEW_ANALYSIS, 3400, VIEW_ANALYSIS},
        {VIEW_ANALYSIS, 3300, VIEW_3D},  // the resource page has no picture of its own
        {VIEW_ANALYSIS, 0, VIEW_3D},
        {VIEW_BROWSER, 0, VIEW_3D},
    };
    for (const auto& c : cases) EXPECT_EQ(PictureSourceOf(c.maximised, c.page), c.source) << c.maximised << " " << c.page;
}

TEST(ToolCommands, PagesAndOptimiserModes)
{
    const struct {
        int32_t tool, page;
    } pages[] = {{TOOL_TASK, 1800}, {TOOL_DEPENDENCY, 1800}, {TOOL_SKILL, 4200}, {TOOL_SPACE, 4100},
                 {TOOL_VIEW, 3800}, {TOOL_WALL, 0},         {TOOL_OPTIMAL, 0}};
    for (const auto& c : pages) EXPECT_EQ(ToolCommandPage(c.tool), c.page) << c.tool;

    const struct {
        int32_t page;
        bool runs;
        int32_t mode;
    } modes[] = {{4100, true, 1}, {2000, true, 0}, {3700, true, 7}, {1800, false, 7}, {3100, false, 7}, {0, false, 7}};
    for (const auto& c : modes) {
        int32_t mode = 7;
        EXPECT_EQ(OptimalModeForPage(c.page, &mode), c.runs) << c.page;
        EXPECT_EQ(mode, c.mode) << c.page;
    }
}

}  // namespace
