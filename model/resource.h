#pragma once
// Resources with unit prices, and the assignments that charge them to tasks.
#include <cstdint>

#include "base/list.h"

struct TaskRecord;

struct ResourceRecord {
    char name[256];
    double style;  // 0 Human, 1 Equipment, 2 Supply
    double unit;   // 0..6: u, d, m, m², m³, kg, t
    double prices[4];  // standard, overtime, per use, per occurrence
    List* assignments; // owned
};

struct AssignmentRecord {
    ResourceRecord* resource;
    TaskRecord* task;
    double priceKind;  // 0..3
    double rate;
};

ResourceRecord* ResourceCreate();
void ResourceDestroy(ResourceRecord** resource);
void ResourceInit(ResourceRecord* resource);
double ResourceCost(const ResourceRecord* resource);

AssignmentRecord* AssignmentCreate();
void AssignmentDestroy(AssignmentRecord** assignment);
void AssignmentInit(AssignmentRecord* assignment);
double AssignmentCost(const AssignmentRecord* assignment);
