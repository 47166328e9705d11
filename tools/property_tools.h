#pragma once
// The property edits posted by the inspector, the browser and the main window: each
// changes one property of the selected objects as one transaction of its own id.
// - Value edits (ToolPropertyEdit): the field named by the tool's row takes the value of
//   the same field of the kind's template. Objects: pairs of an old-value cell and the
//   object; values: one new-value cell.
// - Move to the current floor (TOOL_MOVE_TO_FLOOR). Objects: the target floor; values:
//   pairs of an element and the floor it came from.
// - Skill learning (TOOL_SKILL_LEARNING). Objects: pairs of a training row and its skill.
// - Skill revision (TOOL_SKILL_REVISION). Objects: the skill; values: the network the
//   skill is not using at the moment.
// They act on a release (phase 2) only.
#include <cstdint>

struct CameraRecord;
struct Transaction;

// The 3D view's walk camera, which camera height edits also change while the Walk switch
// is on: the model's walk camera unless a test points it elsewhere; null: there is none.
extern CameraRecord* g_toolWalkCamera;

// "Disconnect from server": a value edit of the document's elements while connected, which no
// text of the session carries, is refused as the style and move tools refuse theirs.
constexpr int32_t PROPERTY_EDIT_WHILE_CONNECTED = 33;

void ToolPropertyEdit();
void ToolMoveToCurrentFloor();
void ToolSkillLearning();
void ToolSkillRevision();

void PropertyEditHandler(Transaction* t);
void MoveToCurrentFloorHandler(Transaction* t);
void SkillLearningHandler(Transaction* t);
void SkillRevisionHandler(Transaction* t);

// The row of a value edit: the kinds it edits (0: the selected floors), the field and the
// template it copies from. Null for an id that is no value edit.
struct PropertyEditRow {
    int32_t type;
    uint32_t kinds;
    const char* field;
    void* (*source)();  // the kind's template in the open document
    int32_t placement;  // how an edited object is placed again (property_tools.cpp)
};
const PropertyEditRow* PropertyEditRowFind(int32_t type);
