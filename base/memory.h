#pragma once
// How the process takes memory from the system. A large project is hundreds of megabytes
// of small records: every page the system hands over costs a fault, and those faults, not
// the reading itself, made opening a large project slow.
#include <cstddef>

// Keeps what the heap frees for the next document instead of giving it back to the system,
// and serves blocks up to the largest size malloc allows from the heap rather than from
// mappings of their own; the heap grows by tens of megabytes at a time, so that
// MemoryAdviseHeap sees the growth before it is used. Called once at start-up, before the
// first document.
void MemoryKeepFreed();

// Asks for large pages on the heap grown since the last call: one fault then serves 2 MiB
// instead of 4 KiB. Cheap when the heap has not grown; called as it grows (each new chunk
// of list nodes), so that most of a large document lands in large pages.
void MemoryAdviseHeap();

// Gives back to the system what the heap and the pools of list blocks hold free, which they
// keep otherwise (MemoryKeepFreed): for a large build given up, whose memory nothing will
// take again soon. Costs a walk of the heap's free blocks and of the pools' chunks.
void MemoryGiveBack();
// MemoryGiveBack a slice at a time, for a window that answers between slices: each call gives
// a bounded part of what the pools hold free to the heap, then the heap's free pages to the
// system. True while some is left for the next call.
bool MemoryGiveBackSlice();
// Gives the heap's free pages back to the system, the pools left as they are: called after
// each part of a large freeing, so that no one call hands the system hundreds of megabytes. Its
// walk of the heap's free blocks takes some ten milliseconds on a large heap, however little is
// new.
void MemoryTrimHeap();

// A block of size bytes for data read whole and dropped soon after (a project file being
// read), in large pages where the system has them; null when memory runs out. Not cleared.
void* MemoryTakeLarge(size_t size);
void MemoryGiveLarge(void* block, size_t size);
