/*
 * Builds the folding tools pane from static tables and handles the folding. Button and Group fill
 * the tables from the command table, and BuildToolsPane walks them to create a toggle and a column
 * of picture buttons for each group. It stores every control in the desk's matching member by
 * position, so the tables and the member lists must keep the same order. OnToolGroupToggle later
 * uses the stored sizers to show or hide a group.
 */
#include "mainwindow/tools_pane.h"

#include <wx/bmpbuttn.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include "base/services.h"
#include "base/view_bits.h"
#include "mainwindow/commands.h"
#include "mainwindow/desk.h"
#include "mainwindow/icons.h"
#include "widgets/texts.h"

namespace {

// The button of a tool command, from its row of the command table.
ToolButtonEntry Button(int id)
{
    const Command* command = FindCommand(id);
    // An unknown id still yields an entry, without text or icon. Dropping it would shift every
    // later button onto the wrong member in BuildToolsPane.
    return {id, command ? command->paneLabel : MENU_NO_TEXT, command ? command->icon : nullptr};
}

// The order here and in the three tables below is also the order of the member list in
// BuildToolsPane: a button added, moved or removed needs the same change there.
const ToolButtonEntry kInsertionButtons[] = {
    Button(TOOL_CURVE), Button(TOOL_WALL),  Button(TOOL_OPENING),   Button(TOOL_BEAM),       Button(TOOL_POST),
    Button(TOOL_SLAB),  Button(TOOL_SYMBOL), Button(TOOL_DIMENSION), Button(TOOL_TASK),      Button(TOOL_DEPENDENCY),
    Button(TOOL_SKILL), Button(TOOL_SPACE), Button(TOOL_TEXT),      Button(TOOL_PART),
};

const ToolButtonEntry kModificationButtons[] = {
    Button(TOOL_SELECTION), Button(TOOL_ORIGIN),      Button(TOOL_DISPLACEMENT), Button(TOOL_ROTATION),
    Button(TOOL_SYMMETRY),  Button(TOOL_EXPANSION),   Button(TOOL_BOOLEAN),      Button(TOOL_DUPLICATION),
    Button(TOOL_COLOUR),    Button(TOOL_FLOODING),    Button(TOOL_STIPPLE),      Button(TOOL_OPTIMAL),
    Button(TOOL_VARIATION), Button(TOOL_DELETION),
};

const ToolButtonEntry kDisplayButtons[] = {
    Button(TOOL_RASTER),    Button(TOOL_ANCHOR),      Button(TOOL_CAMERA),    Button(TOOL_ELEVATION),
    Button(TOOL_FLOOR),     Button(TOOL_LAMP),        Button(TOOL_PANORAMIC), Button(TOOL_ENLARGEMENT),
    Button(TOOL_REDUCTION), Button(TOOL_EXHAUSTIVE),  Button(TOOL_INFORMATION), Button(TOOL_LEGEND),
    Button(TOOL_VIEW),
};

const ToolButtonEntry kSettingButtons[] = {
    Button(TOOL_COMPASS), Button(TOOL_CLIMATE), Button(TOOL_STRUCTURE), Button(TOOL_FLIGHT), Button(TOOL_OPTION),
};

// N is deduced from the array, so the stored count cannot disagree with the table. The entry keeps
// a pointer to the buttons, which must therefore outlive it, as the static tables do.
template <size_t N>
ToolGroupEntry Group(int toggleId, const ToolButtonEntry (&buttons)[N])
{
    const Command* toggle = FindCommand(toggleId);
    return {toggleId, toggle ? toggle->label : MENU_NO_TEXT, buttons, N};
}

#ifdef __WXGTK3__
// GTK3 pads a button by some 8 pixels a side, which would cut the edges off pictures exactly
// as wide as the pane; the tool buttons keep only their frame, as they do elsewhere.
struct CssAccess : wxWindow {
    static void Tighten(wxWindow* window)
    {
        // Naming the method through the derived struct gives access to it, and the pointer's type
        // picks the overload taking only the style text. Being a pointer to a wxWindow member, it
        // can be applied to any window without a cast.
        void (wxWindow::*apply)(const char*) = &CssAccess::GTKApplyCssStyle;
        (window->*apply)("button { padding: 0; min-width: 0; min-height: 0; }");
        // The size measured with the old padding may be cached; dropping it makes the sizer
        // measure the button again.
        window->InvalidateBestSize();
    }
};
#endif

void TightenButton(wxWindow* button)
{
#ifdef __WXGTK3__
    CssAccess::Tighten(button);
#else
    (void)button;
#endif
}

}  // namespace

// The position of a group here selects its toggle and sizer members in BuildToolsPane, which lists
// four of each.
const ToolGroupEntry g_toolGroups[] = {
    Group(CMD_INSERTION_GROUP, kInsertionButtons),
    Group(CMD_MODIFICATION_GROUP, kModificationButtons),
    Group(CMD_DISPLAY_GROUP, kDisplayButtons),
    Group(CMD_SETTING_GROUP, kSettingButtons),
};
const size_t g_toolGroupCount = sizeof(g_toolGroups) / sizeof(g_toolGroups[0]);

// Asks the command again at each call, so the icon can follow the current language; the icon
// stored in the entry serves only when the command is not found.
const char* const* ToolButtonIcon(const ToolButtonEntry& entry)
{
    const Command* command = FindCommand(entry.id);
    return command ? CommandIcon(*command) : entry.icon;
}

// Creates the pane, then for each group a toggle followed by a sizer with its buttons, and last
// hands the pane to the AUI manager. Texts are drawn in the language in force at this moment.
void qoDesk::BuildToolsPane()
{
    const int width = ToolButtonWidth();
    m_toolsPane = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, "panel");
    m_toolsPane->SetBackgroundColour(*wxLIGHT_GREY);
    m_toolsPane->SetAutoLayout(true);
    m_toolsSizer = new wxBoxSizer(wxVERTICAL);
    m_toolsPane->SetSizer(m_toolsSizer);

    // The members of each group's toggle, sizer and buttons, in the tables' order.
    wxToggleButton** toggles[] = {&m_insertionToggle, &m_modificationToggle, &m_displayToggle, &m_settingToggle};
    wxBoxSizer** sizers[] = {&m_insertionSizer, &m_modificationSizer, &m_displaySizer, &m_settingSizer};
    // One flat list for all groups: Insertion fills places 0 to 13, Modification 14 to 27, Display
    // 28 to 40 and Setting 41 to 45.
    wxBitmapButton** buttons[] = {
        &m_curveButton,     &m_wallButton,         &m_openingButton,     &m_beamButton,        &m_postButton,
        &m_slabButton,      &m_symbolButton,       &m_dimensionButton,   &m_taskButton,        &m_dependencyButton,
        &m_skillButton,     &m_spaceButton,        &m_textButton,        &m_partButton,
        &m_selectionButton, &m_originButton,       &m_displacementButton, &m_rotationButton,   &m_symmetryButton,
        &m_expansionButton, &m_booleanButton,      &m_duplicationButton, &m_colourButton,      &m_floodingButton,
        &m_stippleButton,   &m_optimalButton,      &m_variationButton,   &m_deletionButton,
        &m_rasterButton,    &m_anchorButton,       &m_cameraButton,      &m_elevationButton,   &m_floorButton,
        &m_lampButton,      &m_panoramicButton,    &m_enlargementButton, &m_reductionButton,   &m_exhaustiveButton,
        &m_informationButton, &m_legendButton,     &m_viewButton,
        &m_compassButton,   &m_climateButton,      &m_structureButton,   &m_flightButton,      &m_optionButton,
    };
    // Runs on across the groups and is not reset: the first Modification button takes place 14.
    size_t next = 0;
    for (size_t g = 0; g < g_toolGroupCount; ++g) {
        const ToolGroupEntry& group = g_toolGroups[g];
        wxToggleButton* toggle = new wxToggleButton(m_toolsPane, group.toggleId, MessageText(group.label),
                                                    wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
        *toggles[g] = toggle;
        // Pressed means unfolded, which is how each group starts. SetValue sends no event, so
        // OnToolGroupToggle does not run here.
        toggle->SetValue(true);
        m_toolsSizer->Add(toggle, 0, wxEXPAND, 0);

        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        *sizers[g] = sizer;
        // Keeps a column as wide as a tool button and at least 50 pixels high while it is shown.
        sizer->SetMinSize(width, 50);
        for (size_t b = 0; b < group.buttonCount; ++b) {
            const ToolButtonEntry& entry = group.buttons[b];
            // The label is part of the bitmap, so a change of text or language needs a new
            // picture, not a new label.
            wxBitmap picture = MakeToolButtonBitmap(ToolButtonIcon(entry), MessageText(entry.label));
            wxBitmapButton* button = new wxBitmapButton(m_toolsPane, entry.id, picture, wxDefaultPosition,
                                                        wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
            // Done before the button joins the sizer, so that the layout uses the tightened size.
            TightenButton(button);
            // A button beyond the end of the list is still created and shown, but no member points
            // to it.
            if (next < sizeof(buttons) / sizeof(buttons[0])) *buttons[next++] = button;
            sizer->Add(button, 0, wxEXPAND, 0);
        }
        // The buttons sit in a sizer of their own beside the toggle, so hiding that sizer folds
        // the group and leaves its toggle in reach.
        m_toolsSizer->Add(sizer, 0, wxEXPAND, 0);
    }

    wxAuiPaneInfo info;
    info.Name("Tools pane")
        .Caption(MessageText(197))
        .BestSize(width, 100)
        .MinSize(width, 100)
        .Left()
        .CloseButton(true);
    m_auiManager.AddPane(m_toolsPane, info);
    // The pane is always built and registered; the view bit decides only whether it starts hidden,
    // so it can be shown later without building it again.
    if (!(g_viewMode & VIEW_TOOLS)) m_auiManager.GetPane("Tools pane").Hide();
}

// Folds or unfolds the group whose toggle was clicked, using the sizers stored by BuildToolsPane.
// An id that is not a group's toggle changes nothing.
void qoDesk::OnToolGroupToggle(wxCommandEvent& event)
{
    wxBoxSizer* group = nullptr;
    switch (event.GetId()) {
    case CMD_INSERTION_GROUP: group = m_insertionSizer; break;
    case CMD_MODIFICATION_GROUP: group = m_modificationSizer; break;
    case CMD_DISPLAY_GROUP: group = m_displaySizer; break;
    case CMD_SETTING_GROUP: group = m_settingSizer; break;
    default: return;
    }
    if (!group || !m_toolsSizer) return;
    // The event carries 1 when the toggle is pressed and 0 when it is released; showing or hiding
    // the sizer does the same to all its buttons.
    m_toolsSizer->Show(group, event.GetInt() != 0);
    // Show alone moves nothing: without a new layout a folded group would leave a gap above the
    // next toggle.
    m_toolsSizer->Layout();
}
