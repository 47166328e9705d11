#pragma once
// The one table of the language's primitives: each one's name and function, whether it
// only borrows its operands, how its work and memory are priced, a call that shows it at
// work, and what a text every copy of a shared document applies may do with it. Every
// primitive is registered from here, and whether such a text may call it is decided here.
#include <cstddef>
#include <cstdint>

#include "script/script_cell.h"

// What a text every copy applies (a peer's, or one of no known source) may do with a
// primitive, by what the primitive reads and changes.
enum ScriptPrimitiveClass : uint8_t {
    SCRIPT_CLASS_NONE = 0,  // not classed: never in the table
    // Reads only its operands (and makes its result): the same on every copy.
    SCRIPT_CLASS_PURE,
    // Reads or changes the shared document, or the source's own state (its generator, its
    // definitions): every copy holds the same of them.
    SCRIPT_CLASS_SHARED,
    // Reads what a copy holds of its own for the user's texts; for a text every copy
    // applies, the value every copy shares instead (the entry's `shared` says which).
    SCRIPT_CLASS_SHARED_VALUE,
    // Reads or changes what a copy holds of its own (the user's name and users, the
    // selection, the inspector, the optimiser's run): refused from a text every copy
    // applies, with the restricted note and its name. Script links and imported files,
    // which act for the user, keep it.
    SCRIPT_CLASS_COPY_LOCAL,
    // Reaches the user's settings, outside programs, servers or menu commands: refused
    // from every text from outside (a peer's, a link's, an imported file's), with the
    // restricted note and its name.
    SCRIPT_CLASS_USER_ONLY,
};

// A price a primitive charges: the constant's name and its units (or bytes a unit).
struct ScriptPrice {
    const char* name;
    uint64_t value;
};

// How a primitive's work and memory are charged, from its operands and what it makes.
struct ScriptPricing {
    const char* work;
    const char* memory;
    const ScriptPrice* prices;
    size_t priceCount;
};

struct ScriptPrimitiveEntry {
    const wchar_t* name;
    ScriptPrimitiveFn function;
    // It neither keeps nor returns its operand list: the evaluator may lend it one.
    bool borrows;
    ScriptPrimitiveClass kind;
    const ScriptPricing* pricing;
    // A small text that calls it validly, in a new document (where the document's camera is
    // id 2 and the first element a text makes takes id 7).
    const char* sample;
    // For SCRIPT_CLASS_SHARED_VALUE, what a text every copy applies reads; else any finer
    // check the primitive makes from its operands, or null.
    const char* shared;
    // A call with the dearest operands the entry's price and class name, where the sample is
    // not one (a write where the sample reads); null: the sample is.
    const char* dearest = nullptr;
};

// The entry's call at its dearest: what a run of every entry on the whole path (the window
// answering, the follow-up built) makes.
inline const char* ScriptPrimitiveDearestCall(const ScriptPrimitiveEntry& entry)
{
    return entry.dearest ? entry.dearest : entry.sample;
}

// The table, in registration order, and its length.
const ScriptPrimitiveEntry* ScriptPrimitiveTable(size_t* count);
// The entry of a primitive cell, or null for one the table did not register.
const ScriptPrimitiveEntry* ScriptPrimitiveEntryOf(const ScriptCell* primitive);
// The evaluator's one check before it calls a primitive whose class refuses some texts: 1,
// after the restricted note with the primitive's name, when the text under evaluation (or
// what set it off) may not call it; else 0.
int32_t ScriptPrimitiveRefused(const ScriptCell* primitive);
