#pragma once
// Reading a primitive's operands, shared by the primitive families.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "geometry/vector.h"
#include "script/script_cell.h"

// The operand at a 0-based index; the empty list when there is none.
ScriptCell* ScriptArg(ScriptCell* operands, int32_t index);
// Truncation towards zero into 32 bits; out-of-range values saturate, not-a-number is 0.
int32_t ScriptTruncate(double v);
// The elements of a list, in order (the operands of a primitive).
std::vector<ScriptCell*> ScriptOperands(ScriptCell* list);
// Copies the first count operands into out; 0 when one is missing or not a number.
int32_t ScriptReadNumbers(ScriptCell* operands, double* out, size_t count);
// Reads optional numbers from the front into out while the operands are numbers; returns
// the operands left from the first one of another type (or the end); the slots not read
// keep what they held.
ScriptCell* ScriptReadOptional(ScriptCell* operands, double* out, size_t count);
// The text of a string cell in UTF-8 into a field of `size` bytes. 1 when it fits; a
// text longer than the field is refused with the too-long note and 0 (the field unchanged).
int32_t ScriptCopyField(const ScriptCell* string, char* field, size_t size);
// Point operands read while the operands are lists, at most count: each takes up to three
// numbers from the front of its list over the slot's default. *read counts the points
// read; returns the operands left.
ScriptCell* ScriptReadPoints(ScriptCell* operands, Vec4* points, size_t count, size_t* read);
// The note of a primitive refused because a count it was given, or the counts of one call
// multiplied together, lie past the limits of the solid builders (SolidCountsFit).
constexpr int32_t SCRIPT_COUNT_NOTE = 1220;
// The note of copies refused because together they cost more than one call may make
// (SolidCopiesFit); the limit follows it.
constexpr int32_t SCRIPT_COPY_NOTE = 1221;
// The one check of the counts of every primitive that builds or lists by count: 1 when the
// counts (truncated as counts are) and their product with multiplied (the size of what they
// multiply) keep within those limits; else the count note and 0, and the primitive makes
// nothing.
int32_t ScriptCountsFit(std::initializer_list<double> counts, double multiplied = 1);
