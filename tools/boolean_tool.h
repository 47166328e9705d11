#pragma once
// The slab boolean (39): two slabs of the plan replaced by the intersection, difference,
// union or exclusion of their regions.
#include <cstdint>

struct Transaction;

// The operation the boolean page chose: 0 intersection, 1 subtraction, 2 union,
// 3 exclusion.
extern int32_t g_booleanOp;

void ToolBoolean();
void BooleanHandler(Transaction* t);
void BooleanToolReset();
