#include "mainwindow/tools_pane.h"

#include <wx/bmpbuttn.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>

#include "app/application.h"
#include "mainwindow/desk.h"
#include "mainwindow/icons.h"
#include "base/services.h"

namespace {

const ToolButtonEntry kInsertionButtons[] = {
    {9, 202, g_iconCurve},      {31, 209, g_iconWall},       {18, 221, g_iconOpening},  {6, 252, g_iconBeam},
    {8, 264, g_iconPost},       {23, 317, g_iconSlab},       {21, 289, g_iconSymbol},   {11, 279, g_iconDimension},
    {25, 343, g_iconTask},      {10, 361, g_iconDependency}, {22, 300, g_iconSkill},    {24, 330, g_iconSpace},
    {26, 371, g_iconText},      {27, 384, g_iconPart},
};

const ToolButtonEntry kModificationButtons[] = {
    {53, 59, g_iconSelection},  {40, 65, g_iconOrigin},      {41, 71, g_iconDisplacement}, {50, 77, g_iconRotation},
    {52, 91, g_iconSymmetry},   {51, 83, g_iconExpansion},   {39, 97, g_iconBoolean},      {42, 104, g_iconDuplication},
    {45, 116, g_iconColour},    {46, 122, g_iconFlooding},   {47, 128, g_iconStipple},     {19, 240, g_iconOptimal},
    {28, 247, g_iconVariation}, {48, 134, g_iconDeletion},
};

const ToolButtonEntry kDisplayButtons[] = {
    {20, 396, g_iconRaster},      {5, 404, g_iconAnchor},       {7, 425, g_iconCamera},
    {13, 448, g_iconElevation},   {14, 437, g_iconFloor},       {17, 416, g_iconLamp},
    {54, 168, g_iconPanoramic},   {55, 173, g_iconEnlargement}, {56, 176, g_iconReduction},
    {57, 179, g_iconExhaustive},  {58, 185, g_iconInformation}, {16, 190, g_iconLegend},
    {30, 456, g_iconView},
};

const ToolButtonEntry kSettingButtons[] = {
    {34, 652, g_iconCompass}, {33, 645, g_iconClimate}, {35, 833, g_iconStructure},
    {36, 693, g_iconFlight},  {37, 756, g_iconOption},
};

template <size_t N>
constexpr size_t CountOf(const ToolButtonEntry (&)[N])
{
    return N;
}

#ifdef __WXGTK3__
// GTK3 pads a button by some 8 pixels a side, which would cut the edges off pictures exactly
// as wide as the pane; the tool buttons keep only their frame, as they do elsewhere.
struct CssAccess : wxWindow {
    static void Tighten(wxWindow* window)
    {
        void (wxWindow::*apply)(const char*) = &CssAccess::GTKApplyCssStyle;
        (window->*apply)("button { padding: 0; min-width: 0; min-height: 0; }");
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

const ToolGroupEntry g_toolGroups[] = {
    {1060, 201, kInsertionButtons, CountOf(kInsertionButtons)},
    {1061, 48, kModificationButtons, CountOf(kModificationButtons)},
    {1062, 151, kDisplayButtons, CountOf(kDisplayButtons)},
    {1063, 812, kSettingButtons, CountOf(kSettingButtons)},
};
const size_t g_toolGroupCount = sizeof(g_toolGroups) / sizeof(g_toolGroups[0]);

const char* const* ToolButtonIcon(const ToolButtonEntry& entry)
{
    return entry.id == 26 ? TextButtonIcon() : entry.icon;
}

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
    size_t next = 0;
    for (size_t g = 0; g < g_toolGroupCount; ++g) {
        const ToolGroupEntry& group = g_toolGroups[g];
        wxToggleButton* toggle = new wxToggleButton(m_toolsPane, group.toggleId, qoApplication::GetMessage(group.label),
                                                    wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator, "check");
        *toggles[g] = toggle;
        toggle->SetValue(true);
        m_toolsSizer->Add(toggle, 0, wxEXPAND, 0);

        wxBoxSizer* sizer = new wxBoxSizer(wxVERTICAL);
        *sizers[g] = sizer;
        sizer->SetMinSize(width, 50);
        for (size_t b = 0; b < group.buttonCount; ++b) {
            const ToolButtonEntry& entry = group.buttons[b];
            wxBitmap picture = MakeToolButtonBitmap(ToolButtonIcon(entry), qoApplication::GetMessage(entry.label));
            wxBitmapButton* button = new wxBitmapButton(m_toolsPane, entry.id, picture, wxDefaultPosition,
                                                        wxDefaultSize, wxBU_AUTODRAW, wxDefaultValidator, "button");
            TightenButton(button);
            if (next < sizeof(buttons) / sizeof(buttons[0])) *buttons[next++] = button;
            sizer->Add(button, 0, wxEXPAND, 0);
        }
        m_toolsSizer->Add(sizer, 0, wxEXPAND, 0);
    }

    wxAuiPaneInfo info;
    info.Name("Tools pane")
        .Caption(qoApplication::GetMessage(197))
        .BestSize(width, 100)
        .MinSize(width, 100)
        .Left()
        .CloseButton(true);
    m_auiManager.AddPane(m_toolsPane, info);
    if (!(g_viewMode & 0x80000)) m_auiManager.GetPane("Tools pane").Hide();
}

void qoDesk::OnToolGroupToggle(wxCommandEvent& event)
{
    wxBoxSizer* group = nullptr;
    switch (event.GetId()) {
    case 1060: group = m_insertionSizer; break;
    case 1061: group = m_modificationSizer; break;
    case 1062: group = m_displaySizer; break;
    case 1063: group = m_settingSizer; break;
    default: return;
    }
    if (!group || !m_toolsSizer) return;
    m_toolsSizer->Show(group, event.GetInt() != 0);
    m_toolsSizer->Layout();
}
