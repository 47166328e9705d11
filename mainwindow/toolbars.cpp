/*
 * Builds the two toolbars from static tables and docks them in the desk's AUI manager. Tool copies
 * each command's row into a table entry, MakeToolbar turns the entries into tools, and ToolbarPane
 * gives the docking rules. Tooltips are kept as message numbers and pictures as icon data, so both
 * are resolved in the language in force when the toolbar is built.
 */
#include "mainwindow/toolbars.h"

#include <wx/aui/auibar.h>

#include "mainwindow/commands.h"
#include "mainwindow/desk.h"
#include "mainwindow/icons.h"
#include "model/messages.h"
#include "widgets/texts.h"

namespace {

constexpr ToolbarEntry SEPARATOR = {wxID_SEPARATOR, nullptr, 0, nullptr, wxITEM_SEPARATOR};

// The toolbar entry of a command, from its row of the command table.
ToolbarEntry Tool(int id)
{
    const Command* command = FindCommand(id);
    // An id without a command leaves a separator in its place, so the table keeps its length and
    // MakeToolbar never sees an entry without a label from here.
    if (!command) return SEPARATOR;
    return {id, command->toolLabel, command->tooltip, command->icon, command->kind};
}

// Tools, their pressed and enabled states and the toolbar size follow the table; the
// toolbar itself draws no text, the tooltips carry the words.
wxAuiToolBar* MakeToolbar(wxWindow* parent, const ToolbarEntry* entries, size_t count)
{
    wxAuiToolBar* bar = new wxAuiToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_OVERFLOW);
    bar->SetToolBitmapSize(wxSize(16, 16));
    for (size_t i = 0; i < count; ++i) {
        const ToolbarEntry& entry = entries[i];
        // Tested first, because a separator has no label, icon or tooltip to read.
        if (entry.kind == wxITEM_SEPARATOR) {
            bar->AddSeparator();
            continue;
        }
        bar->AddTool(entry.id, entry.label, ToolbarEntryBitmap(entry), MessageText(entry.shortHelp), entry.kind);
        // The entry holds no starting state, so the command is looked up again for it.
        const Command* command = FindCommand(entry.id);
        if (!command) continue;
        // Only check tools have a pressed state to set here; radio and normal tools are left as
        // added.
        if (entry.kind == wxITEM_CHECK) bar->ToggleTool(entry.id, CommandStartsChecked(*command));
        if (!CommandStartsEnabled(*command)) bar->EnableTool(entry.id, false);
    }
    // Realize computes the layout from the tools present, so it must come after the last one is
    // added.
    bar->Realize();
    return bar;
}

// Docked at the top edge, or the bottom, or floating; never at the sides.
wxAuiPaneInfo ToolbarPane(const char* name, int caption)
{
    // The name identifies the pane to the manager and stays the same in every language; only the
    // caption is translated.
    return wxAuiPaneInfo()
        .Name(name)
        .Caption(MessageText(caption))
        .ToolbarPane()
        .Top()
        .LeftDockable(false)
        .RightDockable(false);
}

}  // namespace

const ToolbarEntry g_genericToolbarEntries[] = {
    Tool(wxID_NEW), Tool(wxID_OPEN), Tool(wxID_SAVE), Tool(CMD_MERGE), SEPARATOR,
    Tool(CMD_LAYOUT), SEPARATOR,
    Tool(TOOL_UNDO), Tool(TOOL_REDO), SEPARATOR,
    Tool(wxID_ABOUT),
};
// Counted here, where the array's size is known; the header declares the array without one.
const size_t g_genericToolbarEntryCount = sizeof(g_genericToolbarEntries) / sizeof(g_genericToolbarEntries[0]);

const ToolbarEntry g_displayToolbarEntries[] = {
    Tool(CMD_GRID), Tool(CMD_HELIODON), Tool(CMD_ROSE), Tool(CMD_TRAJECTORY), Tool(CMD_ORTHOGRAPHIC),
    Tool(CMD_WALK), Tool(CMD_RADIATION), Tool(CMD_THERMAL), Tool(CMD_SEQUENCE), Tool(CMD_GEOREFERENCE),
    Tool(CMD_DISTRIBUTION), Tool(CMD_INSPECTION), SEPARATOR,
    Tool(CMD_ARABIC), Tool(CMD_ENGLISH), Tool(CMD_FRENCH), Tool(CMD_SPANISH), SEPARATOR,
    Tool(CMD_GROUP_PAGE), SEPARATOR,
    Tool(CMD_SCHEDULING_PAGE), Tool(CMD_RESOURCE_PAGE), Tool(CMD_CRITERIA_PAGE), SEPARATOR,
    Tool(CMD_COMPOSITE_PAGE), Tool(CMD_MASK_PAGE), Tool(CMD_PHASE_SHIFT_PAGE), Tool(CMD_PSYCHROMETER_PAGE),
    Tool(CMD_RENDER), Tool(CMD_ANIMATION), Tool(CMD_STRESS_PAGE), Tool(CMD_SIMULATION), Tool(CMD_DEMO), SEPARATOR,
    Tool(CMD_EXPERTISE_PAGE), Tool(CMD_SOLVER_PAGE), Tool(TOOL_SKILL_LEARNING), Tool(CMD_REVISION), Tool(CMD_SOLVE),
    SEPARATOR,
    Tool(CMD_SCRIPT_PAGE), Tool(CMD_RUN),
};
const size_t g_displayToolbarEntryCount = sizeof(g_displayToolbarEntries) / sizeof(g_displayToolbarEntries[0]);

// Chooses the picture in three steps: the entry's own icon when there is no command, the command's
// picture function when it has one, else the command's icon. Only the last path reaches the second
// mirroring for the language pictures.
wxBitmap ToolbarEntryBitmap(const ToolbarEntry& entry)
{
    const Command* command = FindCommand(entry.id);
    if (!command) return MakeButtonBitmap(entry.icon);
    // A picture function has the last word: its bitmap is returned as it comes, with no mirroring
    // added here.
    if (command->picture) return command->picture();
    wxBitmap picture = MakeButtonBitmap(CommandIcon(*command));
    // The language pictures carry letters, which must read the same in Arabic: turned back.
    if (command->state == MENU_STATE_LANGUAGE && g_language == 1)
        picture = wxBitmap(picture.ConvertToImage().Mirror(true), -1);
    return picture;
}

// AddPane only registers the toolbar; the manager lays it out at its next Update. The same holds
// for the Display toolbar.
void qoDesk::BuildGenericToolbar()
{
    m_genericToolbar = MakeToolbar(this, g_genericToolbarEntries, g_genericToolbarEntryCount);
    m_auiManager.AddPane(m_genericToolbar, ToolbarPane("Generic toolbar", 10));
}

void qoDesk::BuildDisplayToolbar()
{
    m_displayToolbar = MakeToolbar(this, g_displayToolbarEntries, g_displayToolbarEntryCount);
    m_auiManager.AddPane(m_displayToolbar, ToolbarPane("Display toolbar", 151));
}
