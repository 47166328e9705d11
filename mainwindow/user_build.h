#pragma once
// The builds the user starts (Run, a project opened or reverted, the user's own change, and
// the section after each) run on the main thread without returning to the event loop: they
// read Escape by the work they are charged as they go, so that a press, held or tapped,
// stops them at any point.
#include <cstdint>
#include <optional>
#include "base/work.h"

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
