#pragma once
// The builds the user starts (Run, a project opened or reverted, the user's own change, and
// the section after each) run on the main thread without returning to the event loop: they
// read Escape by the work they are charged as they go, so that a press, held or tapped,
// stops them at any point.
#include <cstdint>
#include <optional>
#include "base/work.h"

class qoStatusBar;

// Units of work between two reads of Escape: well under a quarter of a second of the kernel's
// dearest units (a solid's faces made one by one, a triangulation's points inserted) on a
// loaded machine, where four times as many kept a cut or a slab's caps from reading it for a
// second.
constexpr uint64_t USER_BUILD_READ_UNITS = uint64_t{1} << 16;

// While it lives (`user`: the work is the user's, no text from outside running), the work
// charged reads Escape, unless another stop seam is in place (an evaluation reads Escape
// itself). Once Escape has stopped it, everything after it stops at its first charge: the
// user asked for the work to end, the section after the build included.
class UserBuildStops {
public:
    explicit UserBuildStops(bool user = true);
    // A press the build did not read stops nothing after it.
    ~UserBuildStops();
    UserBuildStops(const UserBuildStops&) = delete;
    UserBuildStops& operator=(const UserBuildStops&) = delete;

private:
    std::optional<WorkEscapeStops> m_escape;
};

// "Run stopped, elements left without 3D (Run builds them):" and their count.
constexpr int32_t MSG_RUN_STOPPED = 1393;

// Run's build once its script has run: the whole model, the given-up elements included, and
// what the views make of it. Stopped (Escape), it says on the prompt line of `bar` that Run
// stopped and how many elements it left without 3D; whole, it takes that word of an earlier
// Run off the line.
void UserRunBuild(qoStatusBar* bar);

// Where the kernel tells that a solid the user's stopped build dropped waits to be freed
// (g_solidDropsWait): it is freed once the window has answered, in slices at its idle time,
// and in any case before the user's next build.
void UserBuildDropsWait();
