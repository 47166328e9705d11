#pragma once
// A small project for the planning pages: a task tree (the root, three tasks, two
// sub-tasks), the four kinds of dependency with a finish-to-start chain as its critical
// path, and one link its predecessor breaks. Every task is named by its first attribute.
#include <cstdlib>
#include <cstring>

#include "base/list.h"
#include "model/dependency.h"
#include "model/document.h"
#include "model/selection.h"
#include "model/task.h"

inline char* ProjectText(const char* text)
{
    char* copy = static_cast<char*>(std::calloc(256, 1));
    std::strncpy(copy, text, 255);
    return copy;
}

class ScheduleProject {
public:
    TaskRecord *root, *foundations, *structure, *walls, *roof, *finishes;
    DependencyRecord *ss, *sf, *fs1, *fs2, *ff;

    ScheduleProject()
    {
        root = g_document->currentTask;
        // A row and a half apart: room for each bar's label above and completion below.
        Place(root, 0, 16, 7, "House");
        foundations = Child(root, 0, 4, 5.5, 100, "Foundations");
        structure = Child(root, 4, 13, 4, 0, "Structure");
        walls = Child(structure, 4, 9.9, 2.5, 50, "Walls");
        roof = Child(structure, 10, 13, 1, 0, "Roof");
        finishes = Child(root, 13, 16, -0.5, 25, "Finishes");
        // The critical path runs foundations, walls, roof through finish-to-start links.
        fs1 = Link(foundations, walls, 2);
        fs2 = Link(walls, roof, 2);
        ss = Link(walls, finishes, 0);
        ff = Link(roof, finishes, 3);
        sf = Link(finishes, foundations, 1);  // the predecessor ends after the successor starts
    }

    static void Place(TaskRecord* t, double start, double end, double row, const char* name)
    {
        t->start = Vec4Make(start, row, 0);
        t->end = Vec4Make(end, row, 0);
        while (t->attributes->count) ListRemoveTail(t->attributes);
        ListAppend(t->attributes, ProjectText(name));
    }

    TaskRecord* Child(TaskRecord* parent, double start, double end, double row, double completion, const char* name)
    {
        DocumentSetCurrentTask(parent);
        TaskRecord* t = TaskCopy(g_document->taskTemplate);
        Place(t, start, end, row, name);
        t->completion = completion;
        TaskLink(t);
        return t;
    }

    static DependencyRecord* Link(TaskRecord* p, TaskRecord* s, int32_t type)
    {
        DependencyRecord* d = DependencyCopy(g_document->dependencyTemplate);
        d->predecessor = p;
        d->successor = s;
        d->type = type;
        DependencyLink(d);
        return d;
    }
};

