#pragma once
// Long loops of the kernel (the vertex index, terrain, smoothing, contour checks, joining
// holes, booleans) ask one cheap seam, as they go, whether to stop: the work they did since
// they last asked is charged to whoever runs them, and the answer is true when that one
// wants the work stopped now (a spent budget, a passed deadline, Escape). The kernel knows
// nothing of who that is; with no seam installed nothing ever stops.
//
// A loop that is told to stop leaves the rest of its work undone and returns what its
// caller treats as a failure (null, 0): nothing half made is ever kept.
#include <cstdint>
#include <new>

// Charges `units` of work; true: stop now. Null: never stop.
extern bool (*g_workShouldStop)(uint64_t units);

// How many times the seam has said stop, ever: a caller whose callees may have been
// stopped (leaving their work undone) compares it before and after.
extern uint64_t g_workStops;

// How many builds ran out of memory, ever: a build whose memory the system refused stops as
// if told to (WorkOrOutOfMemory), and whoever runs it compares this before and after to
// give it up and say so.
extern uint64_t g_workOutOfMemory;

// Runs make(): a failed allocation in it counts as a stop (and as running out of memory), so
// that the build it is part of is left undone as a stopped one is and the program goes on.
// True when make() ran to its end.
template <typename Make>
bool WorkOrOutOfMemory(Make&& make)
{
    try {
        make();
        return true;
    } catch (const std::bad_alloc&) {
        ++g_workOutOfMemory;
        ++g_workStops;
        return false;
    }
}

// True while the stop seam in place is the one that reads the user's Escape on a build the
// user started: what that seam stops is given up to the user's choice (said, and made by a
// change to it, Run or opening), never made again by the user's next action. Kept by whoever
// puts a seam in place (WorkEscapeStops, WorkSeamInstall), never told from a seam's address:
// a wrapper that forwards to the user's seam is still the user's, and two functions of the
// same code may share one address.
extern bool g_workUsersEscape;

// A stop seam and whether it is the user's, as WorkSeamInstall found them.
struct WorkSeam {
    bool (*shouldStop)(uint64_t units);
    bool users;
};
// Puts `shouldStop` in place (not the user's); returns what was, for WorkSeamRestore.
WorkSeam WorkSeamInstall(bool (*shouldStop)(uint64_t units));
void WorkSeamRestore(const WorkSeam& outer);

inline bool WorkShouldStop(uint64_t units)
{
    if (!g_workShouldStop || !g_workShouldStop(units)) return false;
    ++g_workStops;
    return true;
}

// A loop's own meter: it asks the seam once every kWorkMeterBatch units, so that the
// question costs nothing next to the work, and keeps the answer once it is yes.
constexpr uint64_t kWorkMeterBatch = 1024;

struct WorkMeter {
    uint64_t pending = 0;
    bool stopped = false;
    // Counts `units` more; true once the work must stop.
    bool Step(uint64_t units = 1)
    {
        pending += units;
        if (pending >= kWorkMeterBatch && !stopped) Flush();
        return stopped;
    }
    // Charges what is pending now; true once the work must stop.
    bool Flush()
    {
        const uint64_t units = pending;
        pending = 0;
        if (!stopped && units && WorkShouldStop(units)) stopped = true;
        return stopped;
    }
    // Counts `units` more a batch at a time, and no further once told to stop: a large charge
    // (a sort that runs whole, a block of fresh memory) then holds no stop back by more than a
    // batch.
    bool StepInBatches(uint64_t units)
    {
        for (; units > kWorkMeterBatch; units -= kWorkMeterBatch)
            if (Step(kWorkMeterBatch)) return true;
        return Step(units);
    }
};

// While it lives, and when no other stop seam is in place, the work charged reads Escape once
// every `readUnits` units, the first charge included; with another seam in place it does
// nothing. `latched`: once Escape has been read held, every later charge stops too, the key
// let go or not. `users`: the seam is the one of a build the user started (g_workUsersEscape).
class WorkEscapeStops {
public:
    WorkEscapeStops(uint64_t readUnits, bool latched, bool users = false);
    ~WorkEscapeStops();
    WorkEscapeStops(const WorkEscapeStops&) = delete;
    WorkEscapeStops& operator=(const WorkEscapeStops&) = delete;

private:
    WorkSeam m_outer;
    bool m_installed = false;
};
