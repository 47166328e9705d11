#pragma once
// Entry points of modules that are not part of the kernel yet. Each has a stand-in in
// pending.cpp with the smallest sensible body; the module that owns it replaces the
// stand-in (and removes it from here) when it arrives.
#include <cstdint>
