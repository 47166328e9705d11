#pragma once
// A real document for the main window's tests: created with the default project, floors
// and cameras named as the user names them, and destroyed with the fixture.
#include <cstdlib>
#include <cstring>

#include "model/camera.h"
#include "model/document.h"
#include "model/elevation.h"
#include "model/floor.h"
#include "model/task.h"

// Gives the element `name` as its first attribute, the name the browser shows.
inline void NameElement(ElementHeader* element, const char* name)
{
    if (element->attributes->count == 0) ListAppend(element->attributes, std::calloc(256, 1));
    std::strncpy(static_cast<char*>(ListItemAt(element->attributes, 0)), name, 255);
}

inline FloorRecord* AddFloor(double level, const char* name)
{
    FloorRecord* floor = FloorCopy(g_document->floorTemplate);
    floor->level = level;
    FloorLink(floor);
    NameElement(floor, name);
    return floor;
}

inline TaskRecord* AddTask(double start, double end)
{
    TaskRecord* task = TaskCopy(g_document->taskTemplate);
    task->start.x = start;
    task->end.x = end;
    TaskLink(task);
    return task;
}

struct ProjectDocument {
    DocumentState* saved = nullptr;
    ProjectDocument()
    {
        saved = g_document;
        g_document = nullptr;
        DocumentCreate(0);
    }
    ~ProjectDocument()
    {
        DocumentDestroy();
        g_document = saved;
    }
};
