#pragma once
// Creation tools of the planning and knowledge views: task bars in the schedule (25),
// dependencies between two bars (10), spaces of the criteria matrix (24), skills of the
// solver view (22), and the optimiser run that makes its result undoable (19).
struct Transaction;

void ToolTask();
void ToolDependency();
void ToolSpace();
void ToolSkill();
// On a release: runs the genetic optimiser and records its new generation list.
void ToolOptimal();

// Objects: the new record; values: the record that was current before (task, space,
// skill), made current again when undo removes the new one while it is current.
void TaskHandler(Transaction* t);
void SpaceHandler(Transaction* t);
void SkillHandler(Transaction* t);
// Objects: the dependency.
void DependencyHandler(Transaction* t);
// Objects: the generation list before the run, then the one it produced. Whichever is in
// force is the document's; the other belongs to the transaction, which frees it.
void OptimalHandler(Transaction* t);
void OptimalRelease(Transaction* t);
