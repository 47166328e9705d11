#pragma once
// Concepts of the knowledge base: named quantities or properties that facts are about.
#include <cstdint>

#include "base/list.h"

struct ConceptRecord {
    char name[256];
    int32_t type;      // 0 text, 1 number
    int32_t request;   // the knowledge page's "Request" column
    int32_t display;   // only facts of displayed concepts appear in the conclusions
    int32_t reserved;  // kept in the project file only
    List* facts;       // every fact about this concept; not owned
};

ConceptRecord* ConceptCreate();
// Frees the record and its fact list; the facts it listed forget it.
void ConceptDestroy(ConceptRecord** concept);
void ConceptInit(ConceptRecord* concept);
