#pragma once
// The current records of the document and the templates they feed, the selection
// queries the tools run, and three document-wide helpers.
#include <cstdint>

#include "base/list.h"

struct CompositeRecord;
struct FloorRecord;
struct ElevationRecord;
struct CameraRecord;
struct SkillRecord;
struct SpaceRecord;
struct TaskRecord;
struct GroupRecord;

// The script variables.
extern int32_t g_variableCount;
extern double* g_variables;

// flags: 1 the beam, post, slab and wall templates; 2 the opening's frame; 4 its glazing.
void DocumentSetCurrentComposite(CompositeRecord* composite, int32_t flags);
void DocumentSetCurrentFloor(FloorRecord* floor);
void DocumentSetCurrentElevation(ElevationRecord* elevation);
void DocumentSetCurrentCamera(CameraRecord* camera);
void DocumentSetCurrentSkill(SkillRecord* skill);
void DocumentSetCurrentSpace(SpaceRecord* space);
void DocumentSetCurrentTask(TaskRecord* task);
void DocumentSetCurrentGroup(GroupRecord* group);
// The floors changed: every solid is made again, the model procedure's too. A change made
// by a text from outside leaves the solids as they are and asks the views for the model
// work, which the user's procedures do after the text, as the user's.
void DocumentRemakeSolids();

void SelectionClear();
// Appends every selected element whose kind bit is in the mask.
void SelectedObjects(List* out, uint32_t kindMask);
// Appends the selected elements that the active view kind shows.
void SelectedObjectsInView(List* out);
int32_t SelectionCount();

void DocumentAnalyseBeams(uint32_t kindMask);
// Rebuilds the task list in tree order from its first task, the root.
void DocumentOrderTasks();
// g_variableCount variables, each 1.0.
void VariablesReset();
