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
#include "model/wall.h"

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

// The four walls of an 8 x 5 m room on the current floor.
inline void AddRoomWalls()
{
    const double corners[5][2] = {{0, 0}, {8, 0}, {8, 5}, {0, 5}, {0, 0}};
    for (int k = 0; k < 4; k++) {
        WallRecord* w = WallCopy(g_document->wallTemplate);
        Vec4 a = Vec4Make(corners[k][0], corners[k][1], 0), b = Vec4Make(corners[k + 1][0], corners[k + 1][1], 0);
        WallSetEnds(w, &a, &b);
        WallLink(w);
    }
}
