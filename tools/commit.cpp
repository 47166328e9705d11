/*
 * Looks up, records and withdraws undoable edits through one constant table that ties each
 * transaction type to its handler, message number and refresh. A tool stages objects and values
 * with CommitBegin, CommitAdd and CommitAddValue, and CommitPush then hands the transaction to the
 * journal and has it applied. The journal reaches the handlers through g_undoHandlers, which
 * CommitInstallHandlers fills from the table, so that has to happen before a transaction is
 * applied. CommitAnnounce reads the same row again to report the result. CommitPushApplied and
 * CommitDrop serve gestures that change the model before their release.
 */
#include "tools/commit.h"

#include "base/services.h"
#include "base/view_bits.h"
#include "model/document.h"
#include "model/maquette.h"
#include "model/shared_session.h"
#include "tools/creation_handlers.h"
#include "tools/polygon_tools.h"
#include "tools/deletion_tools.h"
#include "tools/geometral_tool.h"
#include "tools/planning_tools.h"
// Catalogue commands.
#include "tools/group_commands.h"
#include "tools/knowledge_commands.h"
#include "tools/material_commands.h"
#include "tools/planning_commands.h"
#include "tools/boolean_tool.h"
#include "tools/move_tools.h"
#include "tools/rotate_tools.h"
#include "tools/property_tools.h"
#include "tools/style_tools.h"
#include "tools/import_commit.h"

namespace {

// What an element creation on a floor redraws; walls and beams add the composite page,
// beams and posts the stress page.
constexpr uint32_t ELEMENT_VIEWS = VIEW_MODEL | VIEW_SHADING_MASK | VIEW_LAYOUT | VIEW_NO_WINDOW;

// Catalogue commands: plan, facade, schedule, layout and group page; the views that show
// composites; those and the stress page and the windowless views.
constexpr uint32_t GROUP_PAGE_VIEWS = VIEW_PLAN | VIEW_FACADE | VIEW_SCHEDULE | VIEW_LAYOUT | VIEW_GROUP;
// Unlike ELEMENT_VIEWS this leaves out VIEW_NO_WINDOW, so the composite rows using it do not ask
// for the windowless views.
constexpr uint32_t COMPOSITE_VIEWS = VIEW_MODEL | VIEW_SHADING_MASK | VIEW_LAYOUT | VIEW_COMPOSITE;
// The layer insertion, thickness and removal rows use the whole set. The layer type row spells out
// COMPOSITE_VIEWS | VIEW_STRESS instead, which is this set without VIEW_NO_WINDOW.
constexpr uint32_t LAYER_VIEWS = COMPOSITE_VIEWS | VIEW_STRESS | VIEW_NO_WINDOW;
// What the transform tools redraw at least.
constexpr uint32_t TRANSFORM_VIEWS = VIEW_MODEL | VIEW_SCHEDULE | VIEW_SHADING_MASK | VIEW_LAYOUT;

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
    {TOOL_OPTIMAL, OptimalHandler, 244, VIEW_MODEL | VIEW_OPTIMAL, REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE},
    // Refreshes what the make-current touched itself: that depends on the connection.
    {TOOL_GEOMETRAL, GeometralHandler, 57, 0, 0},
    {TOOL_DELETION, DeleteHandler, 138, ELEMENT_VIEWS | VIEW_SCHEDULE | VIEW_CRITERIA | VIEW_SOLVER, REFRESH_MAQUETTE},
    {TOOL_DELETE_VERTEX, DeleteVertexHandler, 149, ELEMENT_VIEWS, REFRESH_MAQUETTE},    // Catalogue commands posted by the pages. Handlers that report once per element (0
    // here) refresh themselves; so does the attribute update, whose refresh depends on
    // the field.
    {TOOL_GROUP_INSERTION, GroupInsertHandler, 942, VIEW_GROUP, REFRESH_PLAIN},
    {TOOL_GROUP_IMPORT, GroupImportHandler, 945, GROUP_PAGE_VIEWS, REFRESH_PLAIN},
    {TOOL_GROUP_RENAME, GroupRenameHandler, 951, VIEW_GROUP, REFRESH_PLAIN},
    {TOOL_GROUP_CHANGE, GroupAssignHandler, 0, 0, 0},
    {TOOL_GROUP_REMOVE, GroupRemoveHandler, 956, GROUP_PAGE_VIEWS, REFRESH_PLAIN},
    {TOOL_GROUP_CHANGE_2, GroupVisibilityHandler, 954, VIEW_MODEL | VIEW_LAYOUT | VIEW_GROUP, REFRESH_MAQUETTE},
    {TOOL_FIELD_INSERTION, FieldInsertHandler, 960, VIEW_GROUP, REFRESH_PLAIN},
    {TOOL_FIELD_UPDATE, FieldUpdateHandler, 963, VIEW_GROUP, REFRESH_PLAIN},
    {TOOL_FIELD_REMOVE, FieldRemoveHandler, 966, GROUP_PAGE_VIEWS, REFRESH_PLAIN},
    {TOOL_ATTRIBUTE_UPDATE, AttributeUpdateHandler, 969, 0, 0},
    {TOOL_TASK_CHANGE, TaskAssignHandler, 0, 0, 0},
    {TOOL_TASK_CHANGE_2, TaskReparentHandler, 0, VIEW_SCHEDULE, REFRESH_PLAIN},
    {TOOL_RESOURCE_INSERTION, ResourceInsertHandler, 977, VIEW_RESOURCE, REFRESH_PLAIN},
    {TOOL_RESOURCE_RENAME, ResourceRenameHandler, 980, VIEW_RESOURCE, REFRESH_PLAIN},
    {TOOL_RESOURCE_UPDATE, ResourceUpdateHandler, 983, VIEW_RESOURCE, REFRESH_PLAIN},
    {TOOL_RESOURCE_REMOVE, ResourceRemoveHandler, 986, VIEW_RESOURCE, REFRESH_MAQUETTE},
    {TOOL_ASSIGNMENT_INSERTION, AssignmentInsertHandler, 990, VIEW_RESOURCE, REFRESH_MAQUETTE},
    {TOOL_ASSIGNMENT_UPDATE, AssignmentUpdateHandler, 993, VIEW_RESOURCE, REFRESH_MAQUETTE},
    {TOOL_ASSIGNMENT_RATE, AssignmentRateHandler, 996, VIEW_RESOURCE, REFRESH_PLAIN},
    {TOOL_ASSIGNMENT_REMOVE, AssignmentRemoveHandler, 999, VIEW_RESOURCE, REFRESH_MAQUETTE},
    {TOOL_COMPOSITE_INSERTION, CompositeInsertHandler, 1003, COMPOSITE_VIEWS, REFRESH_MAQUETTE},
    {TOOL_COMPOSITE_RENAME, CompositeRenameHandler, 1006, VIEW_COMPOSITE, REFRESH_PLAIN},
    {TOOL_COMPOSITE_REMOVE, CompositeRemoveHandler, 1012, COMPOSITE_VIEWS, REFRESH_MAQUETTE},
    {TOOL_COMPOSITE_CHANGE, CompositeAssignHandler, 0, 0, 0},
    {TOOL_LAYER_INSERTION, LayerInsertHandler, 1018, LAYER_VIEWS, REFRESH_MAQUETTE},
    {TOOL_LAYER_TYPE, LayerTypeHandler, 1021, COMPOSITE_VIEWS | VIEW_STRESS, REFRESH_MAQUETTE},
    {TOOL_LAYER_THICKNESS, LayerThicknessHandler, 1024, LAYER_VIEWS, REFRESH_MAQUETTE},
    {TOOL_LAYER_REMOVE, LayerRemoveHandler, 1027, LAYER_VIEWS, REFRESH_MAQUETTE},
    {TOOL_MATERIAL_INSERTION, MaterialInsertHandler, 1031, VIEW_COMPOSITE, REFRESH_PLAIN},
    {TOOL_MATERIAL_RENAME, MaterialRenameHandler, 1034, VIEW_COMPOSITE, REFRESH_PLAIN},
    {TOOL_MATERIAL_UPDATE, MaterialUpdateHandler, 1037, VIEW_3D | VIEW_COMPOSITE | VIEW_STRESS, REFRESH_MAQUETTE},
    {TOOL_MATERIAL_REMOVE, MaterialRemoveHandler, 1040, VIEW_COMPOSITE, REFRESH_PLAIN},
    {TOOL_CONCEPT_INSERTION, ConceptInsertHandler, 1044, VIEW_EXPERTISE, REFRESH_PLAIN},
    {TOOL_CONCEPT_RENAME, ConceptRenameHandler, 1047, VIEW_EXPERTISE, REFRESH_PLAIN},
    {TOOL_CONCEPT_UPDATE, ConceptUpdateHandler, 1050, VIEW_EXPERTISE, REFRESH_PLAIN},
    {TOOL_CONCEPT_REMOVE, ConceptRemoveHandler, 1053, VIEW_EXPERTISE, REFRESH_PLAIN},
    {TOOL_FACT_INSERTION, FactInsertHandler, 1057, VIEW_EXPERTISE, REFRESH_PLAIN},
    {TOOL_FACT_TYPE, FactConceptHandler, 1060, VIEW_EXPERTISE, REFRESH_PLAIN},
    {TOOL_FACT_TYPE + 1, FactRelationHandler, 1060, VIEW_EXPERTISE, REFRESH_PLAIN},
    {TOOL_FACT_TYPE + 2, FactValueHandler, 1060, VIEW_EXPERTISE, REFRESH_PLAIN},
    {TOOL_FACT_TYPE + 3, FactCertaintyHandler, 1060, VIEW_EXPERTISE, REFRESH_PLAIN},
    {TOOL_FACT_REMOVE, FactRemoveHandler, 1063, VIEW_EXPERTISE, REFRESH_PLAIN},
    {TOOL_RULE_INSERTION, RuleInsertHandler, 1067, VIEW_EXPERTISE, REFRESH_PLAIN},
    {TOOL_RULE_RENAME, RuleRenameHandler, 1070, VIEW_EXPERTISE, REFRESH_PLAIN},
    {TOOL_RULE_REMOVE, RuleRemoveHandler, 1073, VIEW_EXPERTISE, REFRESH_PLAIN},
    {TOOL_DELETE_VERTEX, DeleteVertexHandler, 149, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    // Moving, turning, mirroring and combining: the tools that make the change during the
    // gesture report and refresh themselves at the release.
    {TOOL_DISPLACEMENT, DisplaceHandler, 75, TRANSFORM_VIEWS | VIEW_STRESS | VIEW_SOLVER | VIEW_NO_WINDOW,
     REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE},
    {TOOL_DUPLICATION, DuplicateHandler, 108, TRANSFORM_VIEWS | VIEW_SOLVER, REFRESH_MAQUETTE},
    {TOOL_ROTATION, RotateHandler, 81, TRANSFORM_VIEWS | VIEW_STRESS | VIEW_NO_WINDOW,
     REFRESH_MAQUETTE | REFRESH_MODEL_PROCEDURE},
    {TOOL_EXPANSION, ExpandHandler, 0, 0, 0},  // message and views depend on the kind
    {TOOL_SYMMETRY, SymmetryHandler, 95, TRANSFORM_VIEWS, REFRESH_MAQUETTE},
    {TOOL_IMPORT, ImportHandler, 0, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_BOOLEAN, BooleanHandler, 101, VIEW_MODEL | VIEW_SHADING_MASK | VIEW_LAYOUT | VIEW_NO_WINDOW, REFRESH_MAQUETTE},
    // Property edits, the move to the current floor, skill training and the style tools.
    {TOOL_ANCHOR_ABSCISSA, PropertyEditHandler, 412, VIEW_PLAN, REFRESH_PLAIN},
    {TOOL_ANCHOR_ORDINATE, PropertyEditHandler, 414, VIEW_PLAN, REFRESH_PLAIN},
    {TOOL_BEAM_HEIGHT, PropertyEditHandler, 262, ELEMENT_VIEWS | VIEW_STRESS, REFRESH_MAQUETTE},
    {TOOL_CAMERA_VIEWER_HEIGHT, PropertyEditHandler, 433, VIEW_3D | VIEW_NO_WINDOW, REFRESH_MAQUETTE},
    {TOOL_CAMERA_TARGET_HEIGHT, PropertyEditHandler, 435, VIEW_3D | VIEW_NO_WINDOW, REFRESH_MAQUETTE},
    {TOOL_POST_LENGTH, PropertyEditHandler, 271, ELEMENT_VIEWS | VIEW_STRESS, REFRESH_MAQUETTE},
    {TOOL_POST_HEIGHT, PropertyEditHandler, 275, ELEMENT_VIEWS | VIEW_STRESS, REFRESH_MAQUETTE},
    {TOOL_POST_ANGLE, PropertyEditHandler, 277, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_DIMENSION_DISTANCE, PropertyEditHandler, 287, VIEW_PLAN | VIEW_LAYOUT, REFRESH_PLAIN},
    // Silent, and refreshes itself.
    {TOOL_MOVE_TO_FLOOR, MoveToCurrentFloorHandler, 0, 0, 0},
    {TOOL_FLOOR_MAJOR_SCALE, PropertyEditHandler, 444, VIEW_PLAN, REFRESH_MAQUETTE},
    {TOOL_FLOOR_MINOR_SCALE, PropertyEditHandler, 446, VIEW_PLAN, REFRESH_MAQUETTE},
    {TOOL_LAMP_HEIGHT, PropertyEditHandler, 423, VIEW_3D | VIEW_NO_WINDOW, REFRESH_MAQUETTE},
    {TOOL_OPENING_APRON, PropertyEditHandler, 230, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_OPENING_HEIGHT, PropertyEditHandler, 232, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_OPENING_ANGLE, PropertyEditHandler, 234, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_OPENING_STYLE, PropertyEditHandler, 236, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_OPENING_HINGE, PropertyEditHandler, 238, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_SYMBOL_HEIGHT, PropertyEditHandler, 296, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_SYMBOL_STYLE, PropertyEditHandler, 298, VIEW_PLAN | VIEW_LAYOUT, REFRESH_PLAIN},
    {TOOL_SKILL_PREMISE, PropertyEditHandler, 307, VIEW_SOLVER, REFRESH_PLAIN},
    {TOOL_SKILL_CONSEQUENCE, PropertyEditHandler, 309, VIEW_SOLVER, REFRESH_PLAIN},
    {TOOL_SKILL_RENAME, PropertyEditHandler, 311, VIEW_SOLVER, REFRESH_PLAIN},
    {TOOL_SKILL_LEARNING, SkillLearningHandler, 313, VIEW_SOLVER, REFRESH_PLAIN},
    {TOOL_SKILL_REVISION, SkillRevisionHandler, 315, VIEW_SOLVER, REFRESH_PLAIN},
    {TOOL_SLAB_HEIGHT, PropertyEditHandler, 324, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_SLAB_INFLUENCE, PropertyEditHandler, 326, 0, 0},
    {TOOL_SLAB_INCLINATION, PropertyEditHandler, 328, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_SPACE_AREA, PropertyEditHandler, 337, VIEW_MODEL | VIEW_LAYOUT | VIEW_CRITERIA, REFRESH_PLAIN | REFRESH_MAQUETTE},
    {TOOL_SPACE_HEIGHT, PropertyEditHandler, 339, VIEW_MODEL | VIEW_LAYOUT | VIEW_CRITERIA, REFRESH_PLAIN | REFRESH_MAQUETTE},
    {TOOL_SPACE_RENAME, PropertyEditHandler, 341, VIEW_LAYOUT | VIEW_CRITERIA, REFRESH_PLAIN},
    {TOOL_TASK_STYLE, PropertyEditHandler, 351, 0, 0},
    {TOOL_TASK_PRIORITY, PropertyEditHandler, 353, 0, 0},
    {TOOL_TASK_COMPLETION, PropertyEditHandler, 355, VIEW_PLAN | VIEW_3D | VIEW_SCHEDULE, REFRESH_MAQUETTE},
    // Its handler shows the messages: the catalogue words this undone message its own way.
    {TOOL_TASK_WEIGHT, PropertyEditHandler, 0, VIEW_SCHEDULE, REFRESH_PLAIN},
    {TOOL_TEXT_HEIGHT, PropertyEditHandler, 378, VIEW_PLAN | VIEW_LAYOUT, REFRESH_PLAIN},
    {TOOL_TEXT_ANGLE, PropertyEditHandler, 380, VIEW_PLAN | VIEW_LAYOUT, REFRESH_PLAIN},
    {TOOL_TEXT_RENAME, PropertyEditHandler, 382, VIEW_PLAN | VIEW_LAYOUT, REFRESH_PLAIN},
    {TOOL_WALL_HEIGHT, PropertyEditHandler, 217, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_WALL_INCLINATION, PropertyEditHandler, 219, ELEMENT_VIEWS, REFRESH_MAQUETTE},
    {TOOL_WIDTH, StyleHandler, 111, VIEW_PLAN | VIEW_LAYOUT, REFRESH_PLAIN},
    {TOOL_SMOOTH, StyleHandler, 114, VIEW_PLAN | VIEW_LAYOUT, REFRESH_PLAIN},
    {TOOL_COLOUR, StyleHandler, 120, VIEW_PLAN | VIEW_LAYOUT, REFRESH_PLAIN},
    {TOOL_FLOODING, StyleHandler, 126, VIEW_PLAN | VIEW_3D | VIEW_LAYOUT | VIEW_NO_WINDOW | VIEW_CRITERIA, REFRESH_MAQUETTE},
    {TOOL_STIPPLE, StyleHandler, 132, VIEW_PLAN | VIEW_LAYOUT, REFRESH_PLAIN},
};

}  // namespace

// The pointer returned leads into the static table, so it stays valid after the transaction that
// supplied the type is destroyed. PendingCreation::Finish relies on that when it refreshes after a
// drop.
const CommitType* CommitTypeFind(int32_t type)
{
    // A linear scan that stops at the first match, so the rows need no sorting and can stay
    // grouped by subject.
    for (const CommitType& row : kTypes)
        if (row.type == type) return &row;
    // Null is an ordinary answer that callers have to test: CommitAnnounce then stays silent, and
    // the creation gesture skips its refresh.
    return nullptr;
}

// Writes only the slots that the table names and leaves the others as they were. Running it again
// stores the same pointers.
void CommitInstallHandlers()
{
    // The type itself is the index, so a row's id has to lie from 0 to TOOL_COUNT - 1, the range
    // RecordQuietly tests before it reads the array. Types built by addition take slots of their
    // own: TOOL_FACT_TYPE to TOOL_FACT_TYPE + 3 fill four neighbouring slots with four different
    // handlers, though all four rows share message 1060.
    for (const CommitType& row : kTypes) g_undoHandlers[row.type] = row.handler;
}

// Message and refresh are independent of each other. TOOL_TASK_STYLE has message 351 and no views,
// so it only reports; TOOL_IMPORT has message 0 and a view set, so it only refreshes;
// TOOL_GROUP_CHANGE has neither, and its handler does both itself.
void CommitAnnounce(const Transaction* t)
{
    // The null test comes first because the type is read from t.
    const CommitType* row = t ? CommitTypeFind(t->type) : nullptr;
    if (!row) return;
    // The pair of messages must be neighbours, since the undone text is found by adding 1. For a
    // wall, 213 is shown when t->applied is set and 214 after an undo. A row whose undone text is
    // not the next number has to use 0 and let its handler speak, as TOOL_TASK_WEIGHT does.
    if (row->doneMessage) ShowPrompt(t->applied ? row->doneMessage : row->doneMessage + 1, "");
    // The same views are redrawn for apply and undo, so a row's mask has to cover what changes in
    // both directions. The bits are kept unsigned in the table and converted because the call
    // takes a signed mask.
    if (row->viewMask) UpdateViews(static_cast<int32_t>(row->viewMask), row->work);
}

// Until it is pushed, the transaction belongs to the caller, who has to push it or destroy it.
Transaction* CommitBegin(int32_t type)
{
    Transaction* t = TransactionCreate();
    // The type picks the handler and the table row later on, so it is set before anything can be
    // staged or pushed.
    if (t) t->type = type;
    return t;
}

// The conditional binds more loosely than &&, so this reads as (t && ListAppend(...)) ? 1 : 0, and
// a null t never reaches the list. On 0 the object has not joined the transaction and remains the
// caller's to release, as Insertion does with its record.
int32_t CommitAdd(Transaction* t, void* object) { return t && ListAppend(t->objects, object) ? 1 : 0; }

// Values have a list of their own, so their positions are counted apart from the objects. A floor
// creation, for example, keeps the new floor as object 0 and the formerly current one as value 0.
int32_t CommitAddValue(Transaction* t, void* value) { return t && ListAppend(t->values, value) ? 1 : 0; }

// Does not tell the caller whether the journal kept t. A caller that needs t afterwards has to
// compare it with the journal's newest entry, as PendingCreation::Record does.
void CommitPush(Transaction* t)
{
    if (!t) return;
    // Applying depends on a successful push, because ApplyTransaction takes no argument and works
    // from what the journal holds. When the push fails the handler does not run here, and t must
    // not be used again.
    if (JournalPush(t)) ApplyTransaction();
}

// Neither reports nor refreshes, so a caller that wants the withdrawn element gone from the screen
// has to update the views itself, as PendingCreation::Finish does.
int32_t CommitDrop(Transaction* t)
{
    List* journal = g_document ? g_document->journal : nullptr;
    // The newest entry is compared by address and t is not read, so a pointer to a transaction
    // that has since left the journal is only compared. An older entry is refused because later
    // edits may build on it.
    if (!t || !journal || !journal->tail || journal->tail->item != t) return 0;
    // Asked only once t is known to be the newest entry, and before anything changes, so a refusal
    // leaves model and journal as they were.
    if (SharedGateRefuses(SHARED_WRITER_JOURNAL_DROP)) return 0;
    // The revert has to come before the destruction: the handler takes the record out of the model
    // while it still exists, and the transaction then owns it again. Destroying first would leave
    // the model linked to freed memory or keep the record in it.
    JournalRevertQuietly(t);
    // The entry leaves the list before it is freed, so the journal does not keep a tail that
    // points to a destroyed transaction.
    ListRemoveTail(journal);
    // This clears at most the local copy of the pointer; the caller's own copy is dead after a
    // return of 1 and has to be forgotten.
    TransactionDestroy(&t);
    return 1;
}

// The change must be complete in the model before this call, because neither the handler nor
// CommitAnnounce is run from here.
void CommitPushApplied(Transaction* t)
{
    if (!t) return;
    // Applied before the journal sees it: should the journal have to destroy it, what it
    // holds is the model's by now. What the tool changed on the way is not known here.
    t->applied = 1;
    // CommitPush has no such call, since there the change is made by the type's handler and not by
    // the tool.
    MaquetteNoteUnknown();
    // The result is not needed here: the change is in the model whether or not the journal keeps
    // the entry. RecordQuietly checks the newest entry afterwards to learn which it was.
    JournalPush(t);
}
