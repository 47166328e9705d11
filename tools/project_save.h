#pragma once
// Saving the open project as the user does it: the file is written, and only a save that
// wrote every byte marks the journal's current state as the saved one.
#include <cstdint>

int32_t ProjectSave(const wchar_t* name);
