/*
 * Builds the constant command table and answers the lookups made on it. A row starts as Item,
 * Switch, Language or Toggle, and chained calls then fill in more fields, each call handing on a
 * changed copy; what lands in the array is the Command part of the finished Row. qoDesk::OnCommand
 * finds the row by the event's id, compares the kind of event with the row's sources and calls the
 * handler. The table holds rules rather than current states: the functions at the end work out
 * icon, enabling and check mark from the interface language and the display flags at the moment
 * they are called.
 */
#include "mainwindow/commands.h"

#include <wx/accel.h>

#include "base/services.h"
#include "mainwindow/desk.h"
#include "mainwindow/icons.h"
#include "model/messages.h"

namespace {

// The modifier set is part of the key, so one letter can serve several commands: S saves with
// CTRL, starts Expansion with ALT and Slab with CTRL_ALT.
constexpr int32_t CTRL = wxACCEL_CTRL;
constexpr int32_t ALT = wxACCEL_ALT;
constexpr int32_t CTRL_ALT = wxACCEL_CTRL | wxACCEL_ALT;

// A row under construction: a menu command, then what else it has.
struct Row : Command {
    // A toolbar tool: its label word, tooltip message and icon.
    constexpr Row Tool(const char* word, int32_t tip, const char* const* image) const
    {
        // Works on a copy because the calls are const and constexpr; the result has to be used,
        // since the row it is called on stays as it was. The sources are left alone, as
        // SOURCE_MENU already covers toolbar tools. The shorter overload below passes on the label
        // already in the row, so it must follow Item: Merge gets tooltip 18, its own label.
        Row row = *this;
        row.toolLabel = word;
        row.tooltip = tip;
        row.icon = image;
        return row;
    }
    // A toolbar tool whose tooltip is the menu label.
    constexpr Row Tool(const char* word, const char* const* image) const { return Tool(word, label, image); }
    // A tools-pane button: the label beside its icon.
    constexpr Row Button(int32_t text, const char* const* image) const
    {
        Row row = *this;
        row.paneLabel = text;
        // This is the same field that Tool fills. A row that chained both would keep the later
        // icon for both places; no row in the table does so.
        row.icon = image;
        // Adds to the menu bit instead of replacing it: 1 | 2 gives 3, so the menu item, the key
        // and the pane button all reach the one handler. Without this bit OnCommand would skip the
        // button's event.
        row.sources |= SOURCE_BUTTON;
        return row;
    }
    // Records one shortcut with its letter for each keyboard. The two letters are alternatives and
    // must not be bound together: Ctrl+Y is Redo in the Latin column but Undo in the Arabic one.
    // Within one modifier set no letter occurs twice in the same column of the table; a new key
    // has to keep that, or two commands would claim the same keystroke.
    constexpr Row Key(int32_t flags, char latin, char arabic) const
    {
        Row row = *this;
        row.keyFlags = flags;
        row.key = latin;
        row.arabicKey = arabic;
        return row;
    }
    // Stores the function and not its result, because the language can change while the program
    // runs. CommandIcon calls it at each request and then ignores the plain icon, which stays in
    // the row.
    constexpr Row IconByLanguage(const char* const* (*choose)()) const
    {
        Row row = *this;
        row.languageIcon = choose;
        return row;
    }
    // Stores a maker to be called later, so no bitmap is created while the table is being built.
    // The icon set by Tool remains in the row beside it.
    constexpr Row Picture(wxBitmap (*make)()) const
    {
        Row row = *this;
        row.picture = make;
        return row;
    }
    // Sets the rule that CommandStartsEnabled and CommandStartsChecked evaluate later. Rows that
    // don't call it keep the default, enabled; Switch writes its rule directly.
    constexpr Row Starts(MenuItemState rule) const
    {
        Row row = *this;
        row.state = rule;
        return row;
    }
    // A row without a handler is skipped by OnCommand even though its id is found. Many rows share
    // one handler, which can tell them apart by the event's id, as OnLanguage does.
    constexpr Row Does(CommandHandler run) const
    {
        Row row = *this;
        row.handler = run;
        return row;
    }
};

// Starts a row with its id and two message numbers. Everything else keeps the defaults of Command:
// a normal, enabled item reached from the menu, with no key, icon or handler. Pass MENU_NO_TEXT as
// help for a command that has none, as Compass does.
constexpr Row Item(int32_t id, int32_t label, int32_t help)
{
    Row row;
    row.id = id;
    row.label = label;
    row.help = help;
    return row;
}

// A display switch: a check item whose help repeats its label.
constexpr Row Switch(int32_t id, int32_t label)
{
    Row row = Item(id, label, label);
    row.kind = wxITEM_CHECK;
    // Goes together with the check kind: CommandStartsChecked reports false for any other state,
    // so a check item without this rule would start off whatever its flag says.
    row.state = MENU_STATE_SWITCH;
    // Does returns a Row and not a Command, so the table can still chain Tool after Switch.
    return row.Does(&qoDesk::OnViewCommand);
}

// A language row, whose label doubles as its help. The id must lie between CMD_ARABIC and
// CMD_SPANISH: OnLanguage turns it into a language with CommandLanguage, and an id outside that
// range gives 0, which leaves the language unchanged.
constexpr Row Language(int32_t id, int32_t label)
{
    return Item(id, label, label).Starts(MENU_STATE_LANGUAGE).Does(&qoDesk::OnLanguage);
}

// The toggle heading a tools-pane group, showing `label`.
constexpr Row Toggle(int32_t id, int32_t label)
{
    Row row = Item(id, label, MENU_NO_TEXT);
    // Assigned, not added as in Button, so the menu bit is dropped: a menu event carrying this id
    // is skipped, and only the toggle button's own event runs the handler.
    row.sources = SOURCE_TOGGLE;
    return row.Does(&qoDesk::OnToolGroupToggle);
}

}  // namespace

// The labels carry shortcut hints of their own; where a hint and a key below disagree,
// the key is what binds (Symmetry, Skill, Space, View and Origin have none, Run has one).
const Command g_commands[] = {
    // File.
    Item(wxID_NEW, 11, 13).Tool("New", 12, g_iconNew).Key(CTRL, 'N', 'D').Does(&qoDesk::OnNew),
    Item(wxID_OPEN, 14, 16).Tool("Open", 15, g_iconOpen).Key(CTRL, 'O', 'T').Does(&qoDesk::OnOpen),
    Item(CMD_MERGE, 18, 19).Tool("Merge", g_iconMerge).Does(&qoDesk::OnMerge),
    Item(wxID_SAVE, 21, 24).Tool("Save", 22, g_iconSave).Key(CTRL, 'S', 'P').Does(&qoDesk::OnSave),
    Item(wxID_SAVEAS, 23, 24).Does(&qoDesk::OnSaveAs),
    Item(CMD_CONNECT, 27, 28).Key(CTRL, 'C', 'W').Does(&qoDesk::OnConnect),
    // Enabled only while connected to the collaboration server.
    Item(CMD_DISCONNECT, 32, 33).Key(CTRL, 'D', 'G').Starts(MENU_STATE_DISABLED).Does(&qoDesk::OnDisconnect),
    Item(CMD_IMPORT, 34, 35).Does(&qoDesk::OnImport),
    Item(CMD_EXPORT, 37, 38).Does(&qoDesk::OnExport),
    Item(CMD_LAYOUT, 730, 730).Tool("Layout", g_iconLayout).Does(&qoDesk::OnLayout),
    Item(wxID_PRINT_SETUP, 40, 41).Does(&qoDesk::OnPrintSetup),
    Item(wxID_PREVIEW, 42, 43).Does(&qoDesk::OnPreview),
    Item(wxID_PRINT, 44, 45).Key(CTRL, 'I', 'F').Does(&qoDesk::OnPrint),
    Item(wxID_EXIT, 46, 47).Key(CTRL, 'Q', 'I').Does(&qoDesk::OnQuit),

    // Modification. In Arabic the Undo tool shows the Redo icon and the other way round.
    Item(TOOL_UNDO, 49, 51).Tool("Undo", 50, g_iconUndo).IconByLanguage(UndoToolIcon).Key(CTRL, 'Z', 'Y')
        .Does(&qoDesk::OnUndoRedo),
    Item(TOOL_REDO, 53, 55).Tool("Redo", 54, g_iconRedo).IconByLanguage(RedoToolIcon).Key(CTRL, 'Y', 'U')
        .Does(&qoDesk::OnUndoRedo),
    Item(TOOL_SELECTION, 60, 61).Button(59, g_iconSelection).Key(CTRL, 'T', 'R').Does(&qoDesk::OnSelection),
    Item(TOOL_ORIGIN, 66, 67).Button(65, g_iconOrigin).Does(&qoDesk::OnToolCommand),
    Item(TOOL_DISPLACEMENT, 72, 73).Button(71, g_iconDisplacement).Key(ALT, 'D', 'P').Does(&qoDesk::OnToolCommand),
    Item(TOOL_ROTATION, 78, 79).Button(77, g_iconRotation).Key(ALT, 'R', 'V').Does(&qoDesk::OnToolCommand),
    Item(TOOL_SYMMETRY, 92, 93).Button(91, g_iconSymmetry).Does(&qoDesk::OnToolCommand),
    Item(TOOL_EXPANSION, 84, 85).Button(83, g_iconExpansion).Key(ALT, 'S', 'L').Does(&qoDesk::OnToolCommand),
    Item(TOOL_BOOLEAN, 98, 99).Button(97, g_iconBoolean).Key(ALT, 'F', 'A').Does(&qoDesk::OnToolCommand),
    Item(TOOL_DUPLICATION, 105, 106).Button(104, g_iconDuplication).Key(ALT, 'U', 'O').Does(&qoDesk::OnToolCommand),
    Item(TOOL_COLOUR, 117, 118).Button(116, g_iconColour).Key(ALT, 'C', 'G').Does(&qoDesk::OnToolCommand),
    Item(TOOL_FLOODING, 123, 124).Button(122, g_iconFlooding).Key(ALT, 'I', 'F').Does(&qoDesk::OnToolCommand),
    Item(TOOL_STIPPLE, 129, 130).Button(128, g_iconStipple).Does(&qoDesk::OnToolCommand),
    Item(TOOL_OPTIMAL, 241, 242).Button(240, g_iconOptimal).Does(&qoDesk::OnOptimal),
    Item(TOOL_VARIATION, 248, 249).Button(247, g_iconVariation).Does(&qoDesk::OnToolCommand),
    Item(TOOL_DELETION, 135, 136).Button(134, g_iconDeletion).Does(&qoDesk::OnDeletion),

    // Display.
    Item(CMD_FLOOR_VIEW, 152, 153).Does(&qoDesk::OnViewCommand),
    Item(CMD_ELEVATION_VIEW, 154, 155).Does(&qoDesk::OnViewCommand),
    Item(CMD_PERSPECTIVE_VIEW, 156, 157).Does(&qoDesk::OnViewCommand),
    Item(CMD_ANALYSIS_VIEW, 162, 163).Does(&qoDesk::OnViewCommand),
    Item(CMD_TOOLS_PANE, 197, 198).Does(&qoDesk::OnViewCommand),
    Item(CMD_ATTRIBUTE_PANES, 199, 200).Does(&qoDesk::OnViewCommand),
    Item(TOOL_PANORAMIC, 169, 170).Button(168, g_iconPanoramic).Key(CTRL, 'P', 'K').Does(&qoDesk::OnToolCommand),
    Item(TOOL_ENLARGEMENT, 174, 175).Button(173, g_iconEnlargement).Does(&qoDesk::OnZoomCommand),
    Item(TOOL_REDUCTION, 177, 178).Button(176, g_iconReduction).Does(&qoDesk::OnZoomCommand),
    Item(TOOL_EXHAUSTIVE, 180, 181).Button(179, g_iconExhaustive).Key(CTRL, 'A', 'A').Does(&qoDesk::OnZoomCommand),
    Item(TOOL_INFORMATION, 186, 187).Button(185, g_iconInformation).Key(ALT, 'N', 'U').Does(&qoDesk::OnInformation),
    Item(TOOL_LEGEND, 191, 192).Button(190, g_iconLegend).Key(ALT, 'K', 'T').Does(&qoDesk::OnToolCommand),
    Item(TOOL_COMPASS, 652, MENU_NO_TEXT).Button(652, g_iconCompass).Does(&qoDesk::OnToolCommand),
    Item(TOOL_CLIMATE, 645, MENU_NO_TEXT).Button(645, g_iconClimate).Does(&qoDesk::OnToolCommand),
    Item(TOOL_STRUCTURE, 833, MENU_NO_TEXT).Button(833, g_iconStructure).Does(&qoDesk::OnToolCommand),
    Item(TOOL_FLIGHT, 693, MENU_NO_TEXT).Button(693, g_iconFlight).Does(&qoDesk::OnToolCommand),
    Item(TOOL_OPTION, 756, MENU_NO_TEXT).Button(756, g_iconOption).Does(&qoDesk::OnToolCommand),
    Switch(CMD_GRID, 703).Tool("Grid", g_iconGrid),
    Switch(CMD_HELIODON, 714).Tool("Heliodon", g_iconHeliodon),
    Switch(CMD_ROSE, 804).Tool("Rose", g_iconRose),
    Switch(CMD_TRAJECTORY, 860).Tool("Trajectory", g_iconTrajectory),
    Switch(CMD_ORTHOGRAPHIC, 758).Tool("Orthographic", g_iconOrthographic),
    Switch(CMD_WALK, 873).Tool("Walk", g_iconWalk),
    Switch(CMD_RADIATION, 786).Tool("Radiation", g_iconRadiation),
    Switch(CMD_THERMAL, 848).Tool("Thermal", g_iconThermal),
    Switch(CMD_SEQUENCE, 811).Tool("Sequence", g_iconSequence),
    Switch(CMD_GEOREFERENCE, 698).Tool("Georeference", g_iconGeoreference),
    Switch(CMD_DISTRIBUTION, 679).Tool("Distribution", g_iconDistribution),
    Switch(CMD_INSPECTION, 721).Tool("Inspection", g_iconInspection),

    // Insertion. The Text button shows the letter nun in the Arabic interface.
    Item(TOOL_CURVE, 203, 204).Button(202, g_iconCurve).Key(CTRL_ALT, 'P', 'L').Does(&qoDesk::OnToolCommand),
    Item(TOOL_WALL, 210, 211).Button(209, g_iconWall).Key(CTRL_ALT, 'W', 'V').Does(&qoDesk::OnToolCommand),
    Item(TOOL_OPENING, 222, 223).Button(221, g_iconOpening).Key(CTRL_ALT, 'O', 'T').Does(&qoDesk::OnToolCommand),
    Item(TOOL_BEAM, 253, 254).Button(252, g_iconBeam).Key(CTRL_ALT, 'B', 'Z').Does(&qoDesk::OnToolCommand),
    Item(TOOL_POST, 265, 266).Button(264, g_iconPost).Key(CTRL_ALT, 'C', 'U').Does(&qoDesk::OnToolCommand),
    Item(TOOL_SLAB, 318, 319).Button(317, g_iconSlab).Key(CTRL_ALT, 'S', 'F').Does(&qoDesk::OnToolCommand),
    Item(TOOL_SYMBOL, 290, 291).Button(289, g_iconSymbol).Does(&qoDesk::OnToolCommand),
    Item(TOOL_DIMENSION, 280, 281).Button(279, g_iconDimension).Does(&qoDesk::OnToolCommand),
    Item(TOOL_TASK, 344, 345).Button(343, g_iconTask).Key(CTRL_ALT, 'T', 'I').Does(&qoDesk::OnToolCommand),
    Item(TOOL_DEPENDENCY, 362, 363).Button(361, g_iconDependency).Key(CTRL_ALT, 'D', 'J')
        .Does(&qoDesk::OnToolCommand),
    Item(TOOL_SKILL, 301, 302).Button(300, g_iconSkill).Does(&qoDesk::OnToolCommand),
    Item(TOOL_SPACE, 331, 332).Button(330, g_iconSpace).Does(&qoDesk::OnToolCommand),
    Item(TOOL_TEXT, 372, 373).Button(371, g_iconText).IconByLanguage(TextButtonIcon).Does(&qoDesk::OnToolCommand),
    Item(TOOL_PART, 385, 386).Button(384, g_iconPart).Does(&qoDesk::OnToolCommand),
    Item(TOOL_RASTER, 397, 398).Button(396, g_iconRaster).Key(CTRL_ALT, 'R', 'R').Does(&qoDesk::OnRaster),
    Item(TOOL_ANCHOR, 405, 406).Button(404, g_iconAnchor).Key(CTRL_ALT, 'H', 'S').Does(&qoDesk::OnToolCommand),
    Item(TOOL_LAMP, 417, 418).Button(416, g_iconLamp).Key(CTRL_ALT, 'L', 'P').Does(&qoDesk::OnToolCommand),
    Item(TOOL_CAMERA, 426, 427).Button(425, g_iconCamera).Key(CTRL_ALT, 'M', 'M').Does(&qoDesk::OnToolCommand),
    Item(TOOL_FLOOR, 438, 439).Button(437, g_iconFloor).Does(&qoDesk::OnToolCommand),
    Item(TOOL_ELEVATION, 449, 450).Button(448, g_iconElevation).Does(&qoDesk::OnToolCommand),
    Item(TOOL_VIEW, 457, 458).Button(456, g_iconView).Does(&qoDesk::OnToolCommand),

    // Analysis.
    Item(CMD_GROUP_PAGE, 941, 941).Tool("Group", g_iconGroup).Does(&qoDesk::OnPageCommand),
    Item(CMD_SCHEDULING_PAGE, 158, 159).Tool("Schedule", g_iconSchedule).Does(&qoDesk::OnPageCommand),
    Item(CMD_RESOURCE_PAGE, 976, 976).Tool("Resource", g_iconResource).Does(&qoDesk::OnPageCommand),
    Item(CMD_CRITERIA_PAGE, 160, 161).Tool("Criteria", g_iconCriteria).Does(&qoDesk::OnPageCommand),
    Item(CMD_COMPOSITE_PAGE, 1002, 1002).Tool("Composite", g_iconComposite).Does(&qoDesk::OnPageCommand),
    Item(CMD_MASK_PAGE, 745, 745).Tool("Mask", g_iconMask).Does(&qoDesk::OnPageCommand),
    Item(CMD_PHASE_SHIFT_PAGE, 766, 766).Tool("PhaseShift", g_iconPhaseShift).Does(&qoDesk::OnPageCommand),
    Item(CMD_PSYCHROMETER_PAGE, 784, 784).Tool("Psychrometer", g_iconPsychrometer).Does(&qoDesk::OnPageCommand),
    Item(CMD_STRESS_PAGE, 832, 832).Tool("Stress", g_iconStress).Does(&qoDesk::OnPageCommand),
    Item(CMD_EXPERTISE_PAGE, 691, 691).Tool("Expertise", g_iconExpertise).Does(&qoDesk::OnPageCommand),
    Item(CMD_SOLVER_PAGE, 824, 824).Tool("Solver", g_iconSolver).Does(&qoDesk::OnPageCommand),
    Item(TOOL_SKILL_LEARNING, 731, 731).Tool("Learning", g_iconLearning).Does(&qoDesk::OnSkillTool),
    Item(CMD_REVISION, 801, 801).Tool("Revision", g_iconRevision).Does(&qoDesk::OnSkillTool),
    Item(CMD_SOLVE, 823, 823).Tool("Solve", g_iconSolve).Does(&qoDesk::OnSolve),
    Switch(CMD_RENDER, 798).Tool("Render", g_iconRender),
    Switch(CMD_ANIMATION, 632).Tool("Animation", g_iconAnimation),
    Switch(CMD_SIMULATION, 815).Tool("Simulation", g_iconSimulation),
    Switch(CMD_DEMO, 670).Tool("Demo", g_iconDemo),
    Item(CMD_ELEMENT_REPORT, 683, 683).Does(&qoDesk::OnElementReport),
    Item(CMD_COMPONENTS_REPORT, 655, 655).Does(&qoDesk::OnComponentsReport),
    Item(CMD_TASKS_REPORT, 843, 843).Does(&qoDesk::OnTasksReport),
    Item(CMD_THERMAL_PERFORMANCE, 850, 850).Does(&qoDesk::OnThermalPerformanceReport),
    Item(CMD_SCRIPT_PAGE, 166, 167).Tool("Script", g_iconScript).Does(&qoDesk::OnPageCommand),
    Item(CMD_RUN, 806, 806).Tool("Run", g_iconRun).Key(CTRL, 'E', 'J').Does(&qoDesk::OnViewCommand),

    // Help. The language pictures carry letters and are not mirrored in Arabic; the About
    // picture has a maker of its own.
    Language(CMD_ARABIC, 585).Tool("Arabic", g_iconArabic),
    Language(CMD_ENGLISH, 586).Tool("English", g_iconEnglish),
    Language(CMD_FRENCH, 587).Tool("French", g_iconFrench),
    Language(CMD_SPANISH, 588).Tool("Spanish", g_iconSpanish),
    Item(wxID_ABOUT, 471, 472).Tool("About", 471, g_iconAbout).Picture(MakeAboutToolBitmap).Does(&qoDesk::OnAbout),

    // The toggles of the tools pane's groups.
    Toggle(CMD_INSERTION_GROUP, 201),
    Toggle(CMD_MODIFICATION_GROUP, 48),
    Toggle(CMD_DISPLAY_GROUP, 151),
    Toggle(CMD_SETTING_GROUP, 812),
};
// The header declares the array without a size, so other files can't apply sizeof or a range-based
// for to it and need this count to walk the table. It follows the rows by itself when one is added
// or removed.
const size_t g_commandCount = sizeof(g_commands) / sizeof(g_commands[0]);

// Searches from the top, so with a repeated id the first row would win and the later one would
// never be found. The pointer leads into the table itself and stays valid while the program runs;
// callers don't own it.
const Command* FindCommand(int32_t id)
{
    for (const Command& command : g_commands) {
        if (command.id == id) return &command;
    }
    // An ordinary outcome, not an error: the frame's event table catches events of every id, and
    // OnCommand passes on those that have no row here.
    return nullptr;
}

const char* const* CommandIcon(const Command& command)
{
    // The language's own icon takes precedence over the plain one. The result can be null, since
    // rows such as Save As have neither, and it should be asked for again after a language switch.
    return command.languageIcon ? command.languageIcon() : command.icon;
}

// Evaluates the row's starting rule afresh, so the answer can differ from one interface build to
// the next.
bool CommandStartsEnabled(const Command& command)
{
    switch (command.state) {
    // Holds even when the interface is rebuilt during a connection; BuildInterface then calls
    // ShowConnectionState(true) after the menus are made.
    case MENU_STATE_DISABLED: return false;
    // Only the language in use is disabled. With g_language 3, LanguageCommand gives 1101 - 1 + 3
    // = 1103, which is CMD_FRENCH, so French is disabled and the other three can be chosen.
    case MENU_STATE_LANGUAGE: return command.id != LanguageCommand(g_language);
    // Covers switches as well as plain commands: a display switch that is off is still enabled,
    // merely unchecked.
    default: return true;
    }
}

bool CommandStartsChecked(const Command& command)
{
    // Settled before the lookup, so ids that aren't display switches are not searched for among
    // the flags.
    if (command.state != MENU_STATE_SWITCH) return false;
    const int32_t* flag = DisplayFlagById(command.id);
    // The pointer is tested before it is read, so a switch without a flag starts unchecked. Any
    // value other than 0 counts as on, and it is read at the time of the call, so a rebuilt menu
    // or toolbar shows the current setting.
    return flag && *flag != 0;
}
