#pragma once
// The icon set of the toolbars and the tools pane, and the makers of the button pictures.
//
// Icons are XPM pictures held as constant arrays of lines. The builder picks an icon for each
// control and hands it to MakeButtonBitmap (toolbars) or MakeToolButtonBitmap (tools pane);
// both lay it on the button-face colour, mask that colour and mirror the result in the
// Arabic interface.
#include <cstddef>

#include <wx/bitmap.h>
#include <wx/string.h>

// Generic toolbar.
extern const char* const g_iconNew[];
extern const char* const g_iconOpen[];
extern const char* const g_iconSave[];
extern const char* const g_iconMerge[];
extern const char* const g_iconLayout[];
extern const char* const g_iconUndo[];
extern const char* const g_iconRedo[];
extern const char* const g_iconAbout[];

// Display toolbar.
extern const char* const g_iconGrid[];
extern const char* const g_iconHeliodon[];
extern const char* const g_iconRose[];
extern const char* const g_iconTrajectory[];
extern const char* const g_iconOrthographic[];
extern const char* const g_iconWalk[];
extern const char* const g_iconRadiation[];
extern const char* const g_iconThermal[];
extern const char* const g_iconSequence[];
extern const char* const g_iconGeoreference[];
extern const char* const g_iconDistribution[];
extern const char* const g_iconInspection[];
extern const char* const g_iconArabic[];
extern const char* const g_iconEnglish[];
extern const char* const g_iconFrench[];
extern const char* const g_iconSpanish[];
extern const char* const g_iconGroup[];
extern const char* const g_iconSchedule[];
extern const char* const g_iconResource[];
extern const char* const g_iconCriteria[];
extern const char* const g_iconComposite[];
extern const char* const g_iconMask[];
extern const char* const g_iconPhaseShift[];
extern const char* const g_iconPsychrometer[];
extern const char* const g_iconRender[];
extern const char* const g_iconAnimation[];
extern const char* const g_iconStress[];
extern const char* const g_iconSimulation[];
extern const char* const g_iconDemo[];
extern const char* const g_iconExpertise[];
extern const char* const g_iconSolver[];
extern const char* const g_iconLearning[];
extern const char* const g_iconRevision[];
extern const char* const g_iconSolve[];
extern const char* const g_iconScript[];
extern const char* const g_iconRun[];

// Tools pane; g_iconTextArabic replaces g_iconText in the Arabic interface.
extern const char* const g_iconCurve[];
extern const char* const g_iconWall[];
extern const char* const g_iconOpening[];
extern const char* const g_iconBeam[];
extern const char* const g_iconPost[];
extern const char* const g_iconSlab[];
extern const char* const g_iconSymbol[];
extern const char* const g_iconDimension[];
extern const char* const g_iconTask[];
extern const char* const g_iconDependency[];
extern const char* const g_iconSkill[];
extern const char* const g_iconSpace[];
extern const char* const g_iconText[];
extern const char* const g_iconTextArabic[];
extern const char* const g_iconPart[];
extern const char* const g_iconSelection[];
extern const char* const g_iconOrigin[];
extern const char* const g_iconDisplacement[];
extern const char* const g_iconRotation[];
extern const char* const g_iconSymmetry[];
extern const char* const g_iconExpansion[];
extern const char* const g_iconBoolean[];
extern const char* const g_iconDuplication[];
extern const char* const g_iconColour[];
extern const char* const g_iconFlooding[];
extern const char* const g_iconStipple[];
extern const char* const g_iconOptimal[];
extern const char* const g_iconVariation[];
extern const char* const g_iconDeletion[];
extern const char* const g_iconRaster[];
extern const char* const g_iconAnchor[];
extern const char* const g_iconCamera[];
extern const char* const g_iconElevation[];
extern const char* const g_iconFloor[];
extern const char* const g_iconLamp[];
extern const char* const g_iconPanoramic[];
extern const char* const g_iconEnlargement[];
extern const char* const g_iconReduction[];
extern const char* const g_iconExhaustive[];
extern const char* const g_iconInformation[];
extern const char* const g_iconLegend[];
extern const char* const g_iconView[];
extern const char* const g_iconCompass[];
extern const char* const g_iconClimate[];
extern const char* const g_iconStructure[];
extern const char* const g_iconFlight[];
extern const char* const g_iconOption[];

// Width of a tools-pane picture: 75 in the Arabic interface (g_language 1), else 100.
int ToolButtonWidth();

// The 16 x 16 picture of a toolbar tool. An icon that cannot be decoded leaves the bare,
// fully masked background.
wxBitmap MakeButtonBitmap(const char* const* xpm);

// The ToolButtonWidth() x 21 picture of a tools-pane button: the icon against the left edge
// and the label from x = 25, in the largest size of the interface font that fits beside
// the icon, centred in the height. The Arabic picture is its mirror image with the label
// still reading correctly: icon at the right, label ending next to it.
wxBitmap MakeToolButtonBitmap(const char* const* xpm, const wxString& label);

// One size that a label was measured at: the font's point size, and the label's width and
// height in pixels at that size.
struct LabelExtent {
    int pointSize;
    int width;
    int height;
};
// The largest point size among `extents` at which the label fits an area of `areaWidth` x
// `areaHeight` pixels; the smallest size measured when it fits at none; 0 when nothing
// was measured.
int FitLabelPointSize(const LabelExtent* extents, size_t count, int areaWidth, int areaHeight);

// Icons whose choice depends on the interface language: in Arabic the Undo tool shows the
// Redo icon and the other way round, and the Text button shows the letter nun.
const char* const* UndoToolIcon();
const char* const* RedoToolIcon();
const char* const* TextButtonIcon();

// The About tool's picture: MakeButtonBitmap's in English, French and Spanish; in Arabic the
// icon as decoded, keeping its own transparency and left unmirrored.
wxBitmap MakeAboutToolBitmap();
