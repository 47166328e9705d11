#pragma once
// Rules of the knowledge base: when every premise is known, the consequences follow.
#include "base/list.h"

struct RuleRecord {
    char name[256];
    List* premises;      // owned facts
    List* consequences;  // owned facts
};

RuleRecord* RuleCreate();
void RuleDestroy(RuleRecord** rule);
void RuleInit(RuleRecord* rule);
