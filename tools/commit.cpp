#include "tools/commit.h"

#include "base/services.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "tools/creation_handlers.h"
#include "tools/polygon_tools.h"
#include "tools/deletion_tools.h"
#include "tools/geometral_tool.h"
#include "tools/planning_tools.h"

namespace {

// What an element creation on a floor redraws; walls and beams add the composite page,
// beams and posts the stress page.
constexpr uint32_t ELEMENT_VIEWS = VIEW_MODEL | VIEW_SHADING_MASK | VIEW_LAYOUT | VIEW_NO_WINDOW;

// Constant data only: the journal installs the handlers while static objects are still
// being built.
const CommitType kTypes[] = {
    {TOOL_ANCHOR, AnchorHandler, 408, VIEW_PLAN, REFRESH_PLAIN},
    {TOOL_BEAM, BeamHandler, 256, ELEMENT_VIEWS | VIEW_COMPOSITE | VIEW_STRESS, REFRESH_MAQUETTE},
    {TOOL_CAMERA, CameraHandler, 429, VIEW_PLAN, REFRESH_PLAIN},
    {TOOL_POST, PostHandler, 268, ELEMENT_VIEWS | VIEW_STRESS, REFRESH_MAQUETTE},
    {TOOL_CURVE, CurveHandler, 206, VIEW_PLAN | VIEW_LAYOUT, REFRESH_PLAIN},
    {TOOL_DIMENSION, DimensionHandler, 283, VIEW_PLAN | VIEW_LAYOUT, REFRESH_PLAIN},
    {TOOL_ELEVATION, ElevationHandler, 452, VIEW_PLAN, REFRESH_PLAIN},
    {TOOL_FLOOR, FloorHandler, 441, VIEW_FACADE, REFRESH_PLAIN},
    {TOOL_LAMP, LampHandler, 420, VIEW_PLAN | VIEW_3D, REFRESH_PLAIN},
    {TOOL_OPENING, OpeningHandler, 225, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_RASTER, RasterHandler, 400, VIEW_PLAN | VIEW_3D | VIEW_LAYOUT, REFRESH_PLAIN},
    {TOOL_SYMBOL, SymbolHandler, 293, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_SLAB, SlabHandler, 321, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_TEXT, TextHandler, 375, VIEW_PLAN | VIEW_LAYOUT, REFRESH_PLAIN},
    {TOOL_PART, PartHandler, 388, VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE},
    {TOOL_VERTEX, VertexHandler, 393, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_VIEW, ViewHandler, 460, VIEW_LAYOUT, REFRESH_PLAIN},
    {TOOL_WALL, WallHandler, 213, ELEMENT_VIEWS | VIEW_COMPOSITE, REFRESH_MAQUETTE},
    // Planning and knowledge records.
    {TOOL_TASK, TaskHandler, 347, VIEW_SCHEDULE, REFRESH_PLAIN},
    {TOOL_DEPENDENCY, DependencyHandler, 365, VIEW_SCHEDULE, REFRESH_PLAIN},
    {TOOL_SPACE, SpaceHandler, 334, VIEW_CRITERIA | VIEW_PLAN, REFRESH_PLAIN},
    {TOOL_SKILL, SkillHandler, 304, VIEW_SOLVER, REFRESH_PLAIN},
    {TOOL_OPTIMAL, OptimalHandler, 244, VIEW_MODEL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE},
    // Refreshes what the make-current touched itself: that depends on the connection.
    {TOOL_GEOMETRAL, GeometralHandler, 57, 0, 0},
    {TOOL_DELETION, DeleteHandler, 138, ELEMENT_VIEWS | VIEW_SCHEDULE | VIEW_CRITERIA | VIEW_SOLVER, REFRESH_MAQUETTE},
    {TOOL_DELETE_VERTEX, DeleteVertexHandler, 149, ELEMENT_VIEWS, REFRESH_MAQUETTE},
};

}  // namespace

const CommitType* CommitTypeFind(int32_t type)
{
    for (const CommitType& row : kTypes)
        if (row.type == type) return &row;
    return nullptr;
}

void CommitInstallHandlers()
{
    for (const CommitType& row : kTypes) g_undoHandlers[row.type] = row.handler;
}

void CommitAnnounce(const Transaction* t)
{
    const CommitType* row = t ? CommitTypeFind(t->type) : nullptr;
    if (!row) return;
    if (row->doneMessage) ShowPrompt(t->applied ? row->doneMessage : row->doneMessage + 1, "");
    if (row->viewMask) UpdateViews(static_cast<int32_t>(row->viewMask), row->work);
}

Transaction* CommitBegin(int32_t type)
{
    Transaction* t = TransactionCreate();
    if (t) t->type = type;
    return t;
}

int32_t CommitAdd(Transaction* t, void* object) { return t && ListAppend(t->objects, object) ? 1 : 0; }

int32_t CommitAddValue(Transaction* t, void* value) { return t && ListAppend(t->values, value) ? 1 : 0; }

void CommitPush(Transaction* t)
{
    if (!t) return;
    JournalPush(t);
    ApplyTransaction();
}

int32_t CommitDrop(Transaction* t)
{
    List* journal = g_document ? g_document->journal : nullptr;
    if (!t || !journal || !journal->tail || journal->tail->item != t) return 0;
    if (t->applied) {
        t->applied = 0;
        if (t->type >= 0 && t->type < TOOL_COUNT && g_undoHandlers[t->type]) g_undoHandlers[t->type](t);
    }
    ListRemoveTail(journal);
    TransactionDestroy(&t);
    return 1;
}

void CommitPushApplied(Transaction* t)
{
    if (!t) return;
    // Applied before the journal sees it: should the journal have to destroy it, what it
    // holds is the model's by now.
    t->applied = 1;
    JournalPush(t);
}
