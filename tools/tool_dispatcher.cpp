#include "tools/tool_dispatcher.h"
#include "tools/tool_shared_uses.h"

#include "model/document.h"
#include "model/gl_draw.h"
#include "base/services.h"
#include "base/view_bits.h"
#include "tools/creation_tools.h"
#include "tools/polygon_tools.h"
#include "tools/selection_tools.h"
#include "tools/deletion_tools.h"
#include "tools/geometral_tool.h"
#include "tools/interface_seams.h"
#include "tools/planning_tools.h"
#include "tools/property_tools.h"
#include "tools/style_tools.h"
#include "tools/tool_snap.h"
#include "model/shared_session.h"
#include "tools/creation_gesture.h"
// Catalogue commands.
#include "tools/group_commands.h"
#include "tools/knowledge_commands.h"
#include "tools/material_commands.h"
#include "tools/planning_commands.h"
#include "tools/boolean_tool.h"
#include "tools/extents_tools.h"
#include "tools/move_tools.h"
#include "tools/rotate_tools.h"

ToolFunction ToolTable[TOOL_COUNT];
char g_toolText[TOOL_TEXT_SIZE];
double g_toolValue = -1.0;

namespace {

struct TableInit {
    TableInit() { ToolTableReset(); }
} s_tableInit;

// Through the matrices of the view's current OpenGL context, at window depth 0: the views
// dispatch from their event handlers with their context current.
bool ConvertPoint(DocumentState* d, int32_t x, int32_t y)
{
    switch (d->activeViewKind) {
    case VIEW_PLAN: case VIEW_SCHEDULE: case VIEW_LAYOUT: case VIEW_CRITERIA: case VIEW_SOLVER:
        GlUnprojectPoint(&d->currentPoint, x, y, 0);
        d->currentPoint.z = 0.0;
        return true;
    case VIEW_FACADE:
        GlUnprojectPoint(&d->currentPoint, x, y, 0);
        return true;
    default:
        return false;
    }
}

void Snap(DocumentState* d)
{
    Vec4* p = &d->currentPoint;
    switch (d->activeViewKind) {
    case VIEW_PLAN: ToolSnapPlan(p); break;
    case VIEW_FACADE: ToolSnapElevation(p); break;
    case VIEW_SCHEDULE: ToolSnapSchedule(p); break;
    case VIEW_LAYOUT: ToolSnapLayout(p); break;
    case VIEW_CRITERIA: ToolSnapCriteria(p); break;
    case VIEW_SOLVER: ToolSnapSolver(p); break;
    default: break;
    }
}

// The model point a pointing tool takes for window pixel (x, y): converted for the active
// view and snapped, unless the tool pans or zooms. The one way from a pixel to a point, for
// every phase and for the read-out, so that a press lands where the read-out says. False
// when the view has no conversion (the point is then left as it was).
bool PointerPoint(DocumentState* d, int32_t x, int32_t y)
{
    const int32_t id = d->currentTool;
    const bool converted = ConvertPoint(d, x, y);
    const bool panOrZoom = id == TOOL_PANORAMIC || id == TOOL_ENLARGEMENT || id == TOOL_REDUCTION;
    if (converted && !panOrZoom) Snap(d);
    return converted && !panOrZoom;
}

// A press refused while shared: its drag and release do nothing, and say nothing more.
bool s_pressRefused = false;

// Whether this phase of tool `id` is kept from the tool while the document is shared.
bool UseRefused(int32_t id, int32_t phase)
{
    const bool pressRefused = s_pressRefused;
    if (phase == 0 || phase == 2) s_pressRefused = false;
    const int32_t message = ToolSharedRefusal(id);
    if (!message || !SharedChangeWouldPart()) return false;
    switch (phase) {
    case 0:
        s_pressRefused = true;
        ShowPrompt(message, "");
        return true;
    case 1: return true;
    case 2:
        if (!pressRefused) ShowPrompt(message, "");
        return true;
    default: return false;  // the hover only invites
    }
}

bool CreationTool(int32_t id)
{
    switch (id) {
    case TOOL_ANCHOR: case TOOL_BEAM: case TOOL_CAMERA: case TOOL_POST: case TOOL_CURVE: case TOOL_DEPENDENCY:
    case TOOL_DIMENSION: case TOOL_ELEVATION: case TOOL_FLOOR: case TOOL_LAMP: case TOOL_OPENING: case TOOL_RASTER:
    case TOOL_SYMBOL: case TOOL_SKILL: case TOOL_SLAB: case TOOL_SPACE: case TOOL_TASK: case TOOL_TEXT: case TOOL_PART:
    case TOOL_VIEW: case TOOL_WALL: return true;
    default: return false;
    }
}

}  // namespace

ToolSharedUse ToolSharedUseOf(int32_t id)
{
    if (id <= TOOL_NONE || id >= TOOL_COUNT || !ToolTable[id] || ToolTable[id] == ToolNoOp) return TOOL_USE_NONE;
    switch (id) {
    case TOOL_REDO: case TOOL_UNDO: case TOOL_GEOMETRAL: case TOOL_DELETION: case TOOL_DELETE_VERTEX:
        return TOOL_USE_SENT;
    case TOOL_SELECTION: case TOOL_PANORAMIC: case TOOL_ENLARGEMENT: case TOOL_REDUCTION: case TOOL_EXHAUSTIVE:
    case TOOL_INFORMATION: case TOOL_ORIGIN:
        return TOOL_USE_LOCAL;
    default: break;
    }
    if (id >= TOOL_SELECT_BY_TAG && id <= TOOL_SELECT_BY_KIND) return TOOL_USE_LOCAL;
    // Every other tool changes the document: one added to the table is refused while
    // connected until it is known to change nothing the copies share, or to send its change.
    return TOOL_USE_CHANGE;
}

int32_t ToolSharedRefusal(int32_t id)
{
    if (ToolSharedUseOf(id) != TOOL_USE_CHANGE) return 0;
    return CreationTool(id) ? CREATION_WHILE_CONNECTED : SHARED_CHANGE_REFUSED;
}

bool ToolRefusedWhileShared(int32_t id)
{
    const int32_t message = ToolSharedRefusal(id);
    if (!message || !SharedChangeWouldPart()) return false;
    ShowPrompt(message, "");
    return true;
}

void ToolTableReset()
{
    ToolTable[TOOL_NONE] = nullptr;
    for (int32_t k = TOOL_NONE + 1; k < TOOL_COUNT; k++) ToolTable[k] = ToolNoOp;
    ToolTable[TOOL_REDO] = ToolRedo;
    ToolTable[TOOL_UNDO] = ToolUndo;

    // Selection and view navigation.
    ToolTable[TOOL_SELECTION] = ToolSelect;
    ToolTable[TOOL_PANORAMIC] = ToolPan;
    ToolTable[TOOL_ENLARGEMENT] = ToolZoom;
    ToolTable[TOOL_REDUCTION] = ToolZoom;
    for (int32_t id = TOOL_SELECT_BY_TAG; id <= TOOL_SELECT_BY_KIND; id++) ToolTable[id] = ToolSelectWhere;
    // Element creation.
    ToolTable[TOOL_ANCHOR] = ToolAnchor;
    ToolTable[TOOL_BEAM] = ToolBeam;
    ToolTable[TOOL_CAMERA] = ToolCamera;
    ToolTable[TOOL_POST] = ToolPost;
    ToolTable[TOOL_DIMENSION] = ToolDimension;
    ToolTable[TOOL_ELEVATION] = ToolElevation;
    ToolTable[TOOL_FLOOR] = ToolFloor;
    ToolTable[TOOL_LAMP] = ToolLamp;
    ToolTable[TOOL_OPENING] = ToolOpening;
    ToolTable[TOOL_RASTER] = ToolRaster;
    ToolTable[TOOL_SYMBOL] = ToolSymbol;
    ToolTable[TOOL_TEXT] = ToolText;
    ToolTable[TOOL_PART] = ToolPart;
    ToolTable[TOOL_VIEW] = ToolView;
    ToolTable[TOOL_WALL] = ToolWall;
    // Polygons and their vertices.
    ToolTable[TOOL_CURVE] = ToolCurve;
    ToolTable[TOOL_SLAB] = ToolSlab;
    ToolTable[TOOL_VERTEX] = ToolVertex;
    // Planning and knowledge records, the make-current step and deletion.
    ToolTable[TOOL_GEOMETRAL] = ToolGeometral;
    ToolTable[TOOL_DEPENDENCY] = ToolDependency;
    ToolTable[TOOL_OPTIMAL] = ToolOptimal;
    ToolTable[TOOL_SKILL] = ToolSkill;
    ToolTable[TOOL_SPACE] = ToolSpace;
    ToolTable[TOOL_TASK] = ToolTask;
    ToolTable[TOOL_DELETION] = ToolDelete;
    ToolTable[TOOL_DELETE_VERTEX] = ToolDeleteVertex;
    // Catalogue commands, posted by the pages with phase 2.
    const ToolFunction catalogue[] = {
        GroupInsertCommand, GroupImportCommand, GroupRenameCommand, GroupAssignCommand, GroupRemoveCommand,
        GroupVisibilityCommand, FieldInsertCommand, FieldUpdateCommand, FieldRemoveCommand, AttributeUpdateCommand,
        TaskAssignCommand, TaskReparentCommand, ResourceInsertCommand, ResourceRenameCommand, ResourceUpdateCommand,
        ResourceRemoveCommand, AssignmentInsertCommand, AssignmentUpdateCommand, AssignmentRateCommand,
        AssignmentRemoveCommand, CompositeInsertCommand, CompositeRenameCommand, CompositeRemoveCommand,
        CompositeAssignCommand, LayerInsertCommand, LayerTypeCommand, LayerThicknessCommand, LayerRemoveCommand,
        MaterialInsertCommand, MaterialRenameCommand, MaterialUpdateCommand, MaterialRemoveCommand,
        ConceptInsertCommand, ConceptRenameCommand, ConceptUpdateCommand, ConceptRemoveCommand, FactInsertCommand,
        FactConceptCommand, FactRelationCommand, FactValueCommand, FactCertaintyCommand, FactRemoveCommand,
        RuleInsertCommand, RuleRenameCommand, RuleRemoveCommand};
    static_assert(sizeof catalogue / sizeof catalogue[0] == TOOL_RULE_REMOVE - TOOL_GROUP_INSERTION + 1,
                  "one command per catalogue id");
    for (int32_t k = 0; k <= TOOL_RULE_REMOVE - TOOL_GROUP_INSERTION; k++) ToolTable[TOOL_GROUP_INSERTION + k] = catalogue[k];
    // Moving, turning, mirroring and combining; fitting the view; asking the web.
    ToolTable[TOOL_ORIGIN] = ToolOrigin;
    ToolTable[TOOL_DISPLACEMENT] = ToolDisplace;
    ToolTable[TOOL_DUPLICATION] = ToolDuplicate;
    ToolTable[TOOL_ROTATION] = ToolRotate;
    ToolTable[TOOL_EXPANSION] = ToolExpand;
    ToolTable[TOOL_SYMMETRY] = ToolSymmetry;
    ToolTable[TOOL_BOOLEAN] = ToolBoolean;
    ToolTable[TOOL_EXHAUSTIVE] = ToolViewToExtents;
    ToolTable[TOOL_INFORMATION] = ToolInformation;
    // Property edits, the move to the current floor, skill training and the style tools.
    for (int32_t id = TOOL_ANCHOR_ABSCISSA; id <= TOOL_WALL_INCLINATION; id++)
        if (PropertyEditRowFind(id)) ToolTable[id] = ToolPropertyEdit;
    ToolTable[TOOL_MOVE_TO_FLOOR] = ToolMoveToCurrentFloor;
    ToolTable[TOOL_SKILL_LEARNING] = ToolSkillLearning;
    ToolTable[TOOL_SKILL_REVISION] = ToolSkillRevision;
    ToolTable[TOOL_WIDTH] = ToolWidth;
    ToolTable[TOOL_SMOOTH] = ToolSmooth;
    ToolTable[TOOL_COLOUR] = ToolColour;
    ToolTable[TOOL_FLOODING] = ToolFlood;
    ToolTable[TOOL_STIPPLE] = ToolStipple;
}

void ToolDispatcher(int32_t x, int32_t y, int32_t phase)
{
    DocumentState* d = g_document;
    if (!d) return;
    int32_t id = d->currentTool;
    // A release that ends a press in a view, not a command posted at its release alone.
    const bool endsGesture = phase == 2 && (d->toolPhase == 0 || d->toolPhase == 1);
    bool snapped = false;
    if (id > TOOL_LAST_POINTING) {
        d->currentPoint = Vec4Make(static_cast<double>(x), static_cast<double>(y), 0.0, 1.0);
    } else {
        snapped = PointerPoint(d, x, y);
        switch (phase) {
        case 0: d->gestureStart = d->currentPoint; break;
        case 1:
            Vec4Subtract(&d->dragVector, &d->currentPoint, &d->gestureStart);
            d->dragVector.w = 1.0;
            break;
        case 3: ShowPointerReadout(&d->currentPoint); break;
        default: break;
        }
    }
    d->toolPhase = phase;
    if (id > TOOL_NONE && id < TOOL_COUNT && ToolTable[id] && !UseRefused(id, phase)) ToolTable[id]();
    if (phase != 2 || !g_document) return;
    g_document->toolPhase = 3;
    // The release may have changed what lies under the pointer (the wall just drawn ends
    // there): the read-out is taken again from the model as the release left it, so that it
    // says where a press here, without a move, lands.
    if (endsGesture && snapped && g_document == d && d->currentTool == id) {
        PointerPoint(d, x, y);
        ShowPointerReadout(&d->currentPoint);
    }
}

void ToolNoOp() { ShowPrompt(1129, ""); }

void ToolRedo()
{
    if (g_document->toolPhase != 2) return;
    if (g_document->connected == 1) {
        g_toolPorts.sendRemoteCommand(L"(إعادة)");
        return;
    }
    ApplyTransaction();
    // The inspector shows the selection as the step left it.
    UpdateParameterPage();
}

void ToolUndo()
{
    if (g_document->toolPhase != 2) return;
    if (g_document->connected == 1) {
        g_toolPorts.sendRemoteCommand(L"(إلغاء)");
        return;
    }
    UndoTransaction();
    UpdateParameterPage();
}
