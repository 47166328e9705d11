#pragma once
// How the process takes memory from the system. A large project is hundreds of megabytes
// of small records: every page the system hands over costs a fault, and those faults, not
// the reading itself, made opening a large project slow.
#include <cstddef>

// Keeps what the heap frees for the next document instead of giving it back to the system,
// and serves blocks up to the largest size malloc allows from the heap rather than from
// mappings of their own. Called once at start-up, before the first document.
void MemoryKeepFreed();

// A block of size bytes for data read whole and dropped soon after (a project file being
// read), in large pages where the system has them; null when memory runs out. Not cleared.
void* MemoryTakeLarge(size_t size);
void MemoryGiveLarge(void* block, size_t size);
