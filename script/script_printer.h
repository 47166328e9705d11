#pragma once
// The printer: writes a value to the console as a sequence of lines (fragments).
#include <cstdint>

#include "base/services.h"
#include "script/script_cell.h"


void ScriptWrite(ScriptCell* value);
void ScriptWritePair(ScriptCell* pair);
