#include "mainwindow/exchange_commands.h"

#include <gtest/gtest.h>

#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "mainwindow/tool_commands.h"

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

TEST(ExchangeCommands, InteroperableScriptKeepsLineEndsAndStartsAtTheFirstParenthesis)
{
    const struct {
        std::vector<std::string> lines;
        const char* script;
    } cases[] = {
        {{"header words (state x 1)"}, "(state x 1)"},
        // A line end separates tokens: a and b stay two symbols.
        {{"(list a", "b)"}, "(list a\nb)"},
        // The lines before the first token are kept as line ends: the lines are the file's.
        {{"", "  (  state y 2)  ", "\t"}, "\n(state y 2)"},
        {{"header", "(", "", "  wall 1)", "(bad"}, "\n\n\n(wall 1)\n(bad"},
        {{"no parenthesis at all"}, "("},
        {{}, "("},
        {{"(", ""}, "("},
    };
    for (const auto& c : cases) EXPECT_EQ(InteroperableScript(c.lines), c.script);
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
