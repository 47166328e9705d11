#pragma once
// Creation tools of the planning and knowledge views: task bars in the schedule (25),
// dependencies between two bars (10), spaces of the criteria matrix (24) and skills of
// the solver view (22).
struct Transaction;

void ToolTask();
void ToolDependency();
void ToolSpace();
void ToolSkill();

// Objects: the new record; values: the record that was current before (task, space,
// skill), made current again when undo removes the new one while it is current.
void TaskHandler(Transaction* t);
void SpaceHandler(Transaction* t);
void SkillHandler(Transaction* t);
// Objects: the dependency.
void DependencyHandler(Transaction* t);
