/*
 * Turns menu tables into the main window's menu bar. The tables are built once from the command
 * table and hold message numbers instead of text, so BuildMenuBar gives whichever interface
 * language is current when it runs. It fills the fixed menus through MenuAppendTable, then makes
 * Help from the PDF files found on disk followed by a fixed tail. A chosen document comes back to
 * OnHelpDocument as an id, which is turned into a label and from that into a path.
 */
#include "mainwindow/menus.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "mainwindow/desk.h"
#include "mainwindow/program_folder.h"
#include "mainwindow/shortcut_hints.h"
#include "model/messages.h"
#include "widgets/ports.h"
#include "widgets/texts.h"

namespace {

// With both texts set to MENU_NO_TEXT, Text gives empty strings and no message is looked up for a
// separator.
constexpr MenuEntry SEPARATOR = {wxID_SEPARATOR, MENU_NO_TEXT, MENU_NO_TEXT, wxITEM_NORMAL, MENU_STATE_ENABLED};

// The menu entry of a command, from its row of the command table.
MenuEntry Item(int32_t id)
{
    // This runs while the tables below are being initialised, so the command table has to be
    // usable by then.
    const Command* command = FindCommand(id);
    // An id without a row in the command table becomes a separator, not an item without text.
    if (!command) return SEPARATOR;
    return {id, command->label, command->help, command->kind, command->state};
}

// The ids are looked up in one command table whatever their prefix. To add an entry, give the
// command its row there first, then place its Item here; the position in the array is the position
// in the menu.
const MenuEntry kFile[] = {
    Item(wxID_NEW), Item(wxID_OPEN), Item(CMD_MERGE), Item(wxID_SAVE), Item(wxID_SAVEAS), SEPARATOR,
    Item(CMD_CONNECT), Item(CMD_DISCONNECT), SEPARATOR,
    Item(CMD_IMPORT), Item(CMD_EXPORT), SEPARATOR,
    Item(CMD_LAYOUT), Item(wxID_PRINT_SETUP), Item(wxID_PREVIEW), Item(wxID_PRINT), SEPARATOR,
    Item(wxID_EXIT),
};

const MenuEntry kModification[] = {
    Item(TOOL_UNDO), Item(TOOL_REDO), SEPARATOR,
    Item(TOOL_SELECTION), Item(TOOL_ORIGIN), Item(TOOL_DISPLACEMENT), Item(TOOL_ROTATION), Item(TOOL_SYMMETRY),
    Item(TOOL_EXPANSION), Item(TOOL_BOOLEAN), Item(TOOL_DUPLICATION), Item(TOOL_COLOUR), Item(TOOL_FLOODING),
    Item(TOOL_STIPPLE), SEPARATOR,
    Item(TOOL_OPTIMAL), Item(TOOL_VARIATION), SEPARATOR,
    Item(TOOL_DELETION),
};

const MenuEntry kDisplay[] = {
    Item(CMD_FLOOR_VIEW), Item(CMD_ELEVATION_VIEW), Item(CMD_PERSPECTIVE_VIEW), Item(CMD_ANALYSIS_VIEW), SEPARATOR,
    Item(CMD_TOOLS_PANE), Item(CMD_ATTRIBUTE_PANES), SEPARATOR,
    Item(TOOL_PANORAMIC), Item(TOOL_ENLARGEMENT), Item(TOOL_REDUCTION), Item(TOOL_EXHAUSTIVE), SEPARATOR,
    Item(TOOL_INFORMATION), Item(TOOL_LEGEND), SEPARATOR,
    Item(TOOL_COMPASS), Item(TOOL_CLIMATE), Item(TOOL_STRUCTURE), Item(TOOL_FLIGHT), Item(TOOL_OPTION), SEPARATOR,
    Item(CMD_GRID), Item(CMD_HELIODON), Item(CMD_ROSE), Item(CMD_TRAJECTORY), Item(CMD_ORTHOGRAPHIC),
    Item(CMD_WALK), Item(CMD_RADIATION), Item(CMD_THERMAL), Item(CMD_SEQUENCE), Item(CMD_GEOREFERENCE),
    Item(CMD_DISTRIBUTION), Item(CMD_INSPECTION),
};

const MenuEntry kInsertion[] = {
    Item(TOOL_CURVE), Item(TOOL_WALL), Item(TOOL_OPENING), Item(TOOL_BEAM), Item(TOOL_POST), Item(TOOL_SLAB),
    SEPARATOR,
    Item(TOOL_SYMBOL), Item(TOOL_DIMENSION), SEPARATOR,
    Item(TOOL_TASK), Item(TOOL_DEPENDENCY), Item(TOOL_SKILL), Item(TOOL_SPACE), Item(TOOL_TEXT), Item(TOOL_PART),
    SEPARATOR,
    Item(TOOL_RASTER), Item(TOOL_ANCHOR), Item(TOOL_LAMP), Item(TOOL_CAMERA), SEPARATOR,
    Item(TOOL_FLOOR), Item(TOOL_ELEVATION), SEPARATOR,
    Item(TOOL_VIEW),
};

const MenuEntry kAnalysis[] = {
    Item(CMD_GROUP_PAGE), SEPARATOR,
    Item(CMD_SCHEDULING_PAGE), Item(CMD_RESOURCE_PAGE), Item(CMD_CRITERIA_PAGE), SEPARATOR,
    Item(CMD_COMPOSITE_PAGE), Item(CMD_MASK_PAGE), Item(CMD_PHASE_SHIFT_PAGE), Item(CMD_PSYCHROMETER_PAGE),
    Item(CMD_STRESS_PAGE), SEPARATOR,
    Item(CMD_EXPERTISE_PAGE), Item(CMD_SOLVER_PAGE), Item(TOOL_SKILL_LEARNING), Item(CMD_REVISION), Item(CMD_SOLVE),
    SEPARATOR,
    Item(CMD_RENDER), Item(CMD_ANIMATION), Item(CMD_SIMULATION), Item(CMD_DEMO), SEPARATOR,
    Item(CMD_ELEMENT_REPORT), Item(CMD_COMPONENTS_REPORT), Item(CMD_TASKS_REPORT), Item(CMD_THERMAL_PERFORMANCE),
    SEPARATOR,
    Item(CMD_SCRIPT_PAGE), Item(CMD_RUN),
};

// Kept apart from the fixed menus because the documents that go before it are known only when the
// menu bar is built.
const MenuEntry kHelpTail[] = {
    Item(CMD_ARABIC), Item(CMD_ENGLISH), Item(CMD_FRENCH), Item(CMD_SPANISH), SEPARATOR,
    Item(wxID_ABOUT),
};

// N is deduced from the array, so a table's count follows its entries when some are added or
// removed. The MenuTable keeps a pointer to the entries, which must therefore outlive it, as the
// arrays above do.
template <size_t N>
constexpr MenuTable Table(int32_t title, const MenuEntry (&entries)[N])
{
    return MenuTable{title, entries, N};
}

// This message serves twice: as the title of the Help menu and as the name of the folder
// HelpFolder looks in. Changing its text in a language also changes the folder searched for that
// language.
constexpr int32_t HELP_TITLE = 464;

wxString Text(int32_t message)
{
    return message == MENU_NO_TEXT ? wxString() : MessageText(message);
}

}  // namespace

// The first argument of each is the message number of the title, looked up only when the bar is
// built.
const MenuTable g_fixedMenus[FIXED_MENU_COUNT] = {
    Table(10, kFile), Table(48, kModification), Table(151, kDisplay), Table(201, kInsertion), Table(162, kAnalysis),
};
const MenuTable g_helpMenuTail = Table(HELP_TITLE, kHelpTail);

// Needs g_language to be set already, since the labels, the helps and the shortcut hints are
// chosen here and stay as they are until the menu is built again.
void MenuAppendTable(wxMenu* menu, const MenuTable& table)
{
    for (size_t i = 0; i < table.count; ++i) {
        const MenuEntry& entry = table.entries[i];
        // The catalogue's labels carry hints of their own after a tab, some of them for keys
        // bound to other commands or to none: the hint shown is the key table's.
        wxString label = Text(entry.label).BeforeFirst('\t');
        wxString help = Text(entry.help);
        // The menu owns the item from here on. Enable and Check below find items by id within the
        // menu, so they can only come after this.
        wxMenuItem* item = menu->Append(wxMenuItem::New(menu, entry.id, label, help, entry.kind, nullptr));
        int flags = 0;
        wxUniChar letter;
        if (MenuShortcut(entry.id, g_language, &flags, &letter)) ShowShortcutHint(item, flags, letter);
        const Command* command = FindCommand(entry.id);
        // Separators have no command and so no starting state to set.
        if (!command) continue;
        if (!CommandStartsEnabled(*command)) menu->Enable(entry.id, false);
        // Only entries in the switch state are given a tick; calling Check on an item that is not
        // checkable is an error in the toolkit.
        if (entry.state == MENU_STATE_SWITCH) menu->Check(entry.id, CommandStartsChecked(*command));
    }
}

wxString HelpFolder()
{
    // GetPath gives the folder without a closing separator, whether or not ProgramFolder ends in
    // one, so exactly one stands before the folder's name.
    return wxFileName(ProgramFolder(), wxString()).GetPath(wxPATH_GET_VOLUME) +
           wxFileName::GetPathSeparator() + MessageText(HELP_TITLE);
}

wxArrayString HelpDocuments()
{
    wxArrayString documents;
    // With an empty title this would be the program folder itself, hence the test for an empty
    // title below.
    wxString folder = HelpFolder();
    // A missing folder simply lists nothing; the toolkit would report it as an error.
    if (MessageText(HELP_TITLE).empty() || !wxDir::Exists(folder)) return documents;
    // wxDIR_FILES alone, without wxDIR_DIRS, keeps the search from going down into subfolders.
    wxDir::GetAllFiles(folder, &documents, "*.pdf", wxDIR_FILES);
    // Each document takes one id from 6000 to 6999, so the 1001st would get 7000, outside the
    // range bound to OnHelpDocument.
    if (documents.size() > HELP_DOCUMENT_MAX) documents.resize(HELP_DOCUMENT_MAX);
    return documents;
}

wxString HelpDocumentPath(const wxString& label)
{
    // The folder is that of the language current at this call, so the menu bar must be rebuilt
    // when the language changes, or a label would be sought in another language's folder.
    return HelpFolder() + wxFileName::GetPathSeparator() + label + ".pdf";
}

// The six menus, the menu bar, and the Help documents connected to their handler.
void qoDesk::BuildMenuBar()
{
    wxMenu* menus[FIXED_MENU_COUNT + 1];
    for (size_t i = 0; i < FIXED_MENU_COUNT; ++i) {
        menus[i] = new wxMenu();
        MenuAppendTable(menus[i], g_fixedMenus[i]);
    }

    wxMenu* help = new wxMenu();
    wxArrayString documents = HelpDocuments();
    for (size_t i = 0; i < documents.size(); ++i) {
        // The id follows the listing order: the third document gets 6002.
        const int32_t id = HELP_DOCUMENT_FIRST_ID + static_cast<int32_t>(i);
        // The name without folder and extension is the label, from which HelpDocumentPath later
        // makes the path again.
        wxString name = wxFileName(documents[i]).GetName();
        help->Append(wxMenuItem::New(help, id, name, name, wxITEM_NORMAL, nullptr));
    }
    // Without documents the menu starts directly with the languages, with no separator at its top.
    if (!documents.empty()) help->AppendSeparator();
    MenuAppendTable(help, g_helpMenuTail);
    menus[FIXED_MENU_COUNT] = help;
    // One connection for the whole range, made again at each build rather than added to.
    Unbind(wxEVT_MENU, &qoDesk::OnHelpDocument, this, HELP_DOCUMENT_FIRST_ID, HELP_DOCUMENT_LAST_ID);
    Bind(wxEVT_MENU, &qoDesk::OnHelpDocument, this, HELP_DOCUMENT_FIRST_ID, HELP_DOCUMENT_LAST_ID);

    // Each menu passes to the bar when appended, and the bar to the window in SetMenuBar, so
    // nothing is deleted here.
    wxMenuBar* bar = new wxMenuBar();
    for (size_t i = 0; i < FIXED_MENU_COUNT; ++i) bar->Append(menus[i], MessageText(g_fixedMenus[i].title));
    bar->Append(help, MessageText(HELP_TITLE));
    SetMenuBar(bar);
}

void qoDesk::OnHelpDocument(wxCommandEvent& event)
{
    wxMenuBar* bar = GetMenuBar();
    // The whole id range is bound, but only ids given to a document have an item; the label of any
    // other could not be read.
    if (!bar || !bar->FindItem(event.GetId())) return;
    g_ports.helpDocumentLauncher(HelpDocumentPath(bar->GetLabel(event.GetId())));
}
