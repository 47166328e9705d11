#include "mainwindow/toolbars.h"

#include <wx/aui/auibar.h>

#include "app/application.h"
#include "mainwindow/desk.h"
#include "mainwindow/icons.h"
#include "model/messages.h"
#include "base/services.h"

namespace {

constexpr ToolbarEntry SEPARATOR = {wxID_SEPARATOR, nullptr, 0, nullptr, wxITEM_SEPARATOR, 0};

constexpr ToolbarEntry Command(int id, const char* label, int help, const char* const* icon)
{
    return {id, label, help, icon, wxITEM_NORMAL, 0};
}

constexpr ToolbarEntry Switch(int id, const char* label, int help, const char* const* icon)
{
    return {id, label, help, icon, wxITEM_CHECK, 0};
}

constexpr ToolbarEntry Language(int id, const char* label, int help, const char* const* icon)
{
    return {id, label, help, icon, wxITEM_NORMAL, id - 1100};
}

// Tools, their pressed and enabled states and the toolbar size follow the table; the
// toolbar itself draws no text, the tooltips carry the words.
wxAuiToolBar* MakeToolbar(wxWindow* parent, const ToolbarEntry* entries, size_t count)
{
    wxAuiToolBar* bar = new wxAuiToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_OVERFLOW);
    bar->SetToolBitmapSize(wxSize(16, 16));
    for (size_t i = 0; i < count; ++i) {
        const ToolbarEntry& entry = entries[i];
        if (entry.kind == wxITEM_SEPARATOR) {
            bar->AddSeparator();
            continue;
        }
        bar->AddTool(entry.id, entry.label, ToolbarEntryBitmap(entry), qoApplication::GetMessage(entry.shortHelp),
                     entry.kind);
        if (entry.kind == wxITEM_CHECK) {
            const int32_t* flag = DisplayFlagById(entry.id);
            bar->ToggleTool(entry.id, flag && *flag != 0);
        }
        if (entry.language) bar->EnableTool(entry.id, g_language != entry.language);
    }
    bar->Realize();
    return bar;
}

// Docked at the top edge, or the bottom, or floating; never at the sides.
wxAuiPaneInfo ToolbarPane(const char* name, int caption)
{
    return wxAuiPaneInfo()
        .Name(name)
        .Caption(qoApplication::GetMessage(caption))
        .ToolbarPane()
        .Top()
        .LeftDockable(false)
        .RightDockable(false);
}

}  // namespace

const ToolbarEntry g_genericToolbarEntries[] = {
    Command(wxID_NEW, "New", 12, g_iconNew),
    Command(wxID_OPEN, "Open", 15, g_iconOpen),
    Command(wxID_SAVE, "Save", 22, g_iconSave),
    Command(1020, "Merge", 18, g_iconMerge),
    SEPARATOR,
    Command(1079, "Layout", 730, g_iconLayout),
    SEPARATOR,
    Command(3, "Undo", 50, g_iconUndo),
    Command(2, "Redo", 54, g_iconRedo),
    SEPARATOR,
    Command(wxID_ABOUT, "About", 471, g_iconAbout),
};
const size_t g_genericToolbarEntryCount = sizeof(g_genericToolbarEntries) / sizeof(g_genericToolbarEntries[0]);

const ToolbarEntry g_displayToolbarEntries[] = {
    Switch(1040, "Grid", 703, g_iconGrid),
    Switch(1041, "Heliodon", 714, g_iconHeliodon),
    Switch(1042, "Rose", 804, g_iconRose),
    Switch(1043, "Trajectory", 860, g_iconTrajectory),
    Switch(1044, "Orthographic", 758, g_iconOrthographic),
    Switch(1045, "Walk", 873, g_iconWalk),
    Switch(1046, "Radiation", 786, g_iconRadiation),
    Switch(1047, "Thermal", 848, g_iconThermal),
    Switch(1048, "Sequence", 811, g_iconSequence),
    Switch(1050, "Georeference", 698, g_iconGeoreference),
    Switch(1052, "Distribution", 679, g_iconDistribution),
    Switch(1051, "Inspection", 721, g_iconInspection),
    SEPARATOR,
    Language(1101, "Arabic", 585, g_iconArabic),
    Language(1102, "English", 586, g_iconEnglish),
    Language(1103, "French", 587, g_iconFrench),
    Language(1104, "Spanish", 588, g_iconSpanish),
    SEPARATOR,
    Command(1075, "Group", 941, g_iconGroup),
    SEPARATOR,
    Command(1071, "Schedule", 158, g_iconSchedule),
    Command(1081, "Resource", 976, g_iconResource),
    Command(1070, "Criteria", 160, g_iconCriteria),
    SEPARATOR,
    Command(1077, "Composite", 1002, g_iconComposite),
    Command(1076, "Mask", 745, g_iconMask),
    Command(1078, "PhaseShift", 766, g_iconPhaseShift),
    Command(1080, "Psychrometer", 784, g_iconPsychrometer),
    Switch(1082, "Render", 798, g_iconRender),
    Switch(1083, "Animation", 632, g_iconAnimation),
    Command(1085, "Stress", 832, g_iconStress),
    Switch(1092, "Simulation", 815, g_iconSimulation),
    Switch(1093, "Demo", 670, g_iconDemo),
    SEPARATOR,
    Command(1074, "Expertise", 691, g_iconExpertise),
    Command(1072, "Solver", 824, g_iconSolver),
    Command(89, "Learning", 731, g_iconLearning),
    Command(1201, "Revision", 801, g_iconRevision),
    Command(1202, "Solve", 823, g_iconSolve),
    SEPARATOR,
    Command(1073, "Script", 166, g_iconScript),
    Command(1049, "Run", 806, g_iconRun),
};
const size_t g_displayToolbarEntryCount = sizeof(g_displayToolbarEntries) / sizeof(g_displayToolbarEntries[0]);

wxBitmap ToolbarEntryBitmap(const ToolbarEntry& entry)
{
    switch (entry.id) {
    case 3: return MakeButtonBitmap(UndoToolIcon());
    case 2: return MakeButtonBitmap(RedoToolIcon());
    case wxID_ABOUT: return MakeAboutToolBitmap();
    default: break;
    }
    wxBitmap picture = MakeButtonBitmap(entry.icon);
    // The language pictures carry letters, which must read the same in Arabic: turned back.
    if (entry.language && g_language == 1) picture = wxBitmap(picture.ConvertToImage().Mirror(true), -1);
    return picture;
}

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
