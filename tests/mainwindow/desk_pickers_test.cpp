// The main window's inspector shows the picker of a tool in place of its grid once that
// tool is chosen.
#include "base/tool_ids.h"
#include "desk_commands_support.h"
#include "inspector/qoParameterPage.h"

namespace {

class DeskPickersTest : public DeskCommandsTest {};

TEST_F(DeskPickersTest, ChoosingAToolShowsItsPicker)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    const struct {
        int tool, page;
    } pickers[] = {{TOOL_COLOUR, 1700}, {TOOL_FLOODING, 2500}, {TOOL_STIPPLE, 4200}, {TOOL_BOOLEAN, 2800}, {TOOL_PART, 4300}};
    for (const auto& p : pickers) {
        Choose(d, p.tool);
        ASSERT_TRUE(RunEventsUntilSettled());
        wxWindow* page = d->GetParameterPage()->FindWindow(p.page);
        ASSERT_NE(page, nullptr) << p.tool;
        EXPECT_TRUE(page->IsShown()) << p.tool;
        EXPECT_FALSE(d->GetParameterPage()->GetGrid()->IsShown()) << p.tool;
        EXPECT_EQ(page->GetSize(), d->GetParameterPage()->GetClientSize()) << p.tool;
    }
}

}  // namespace
