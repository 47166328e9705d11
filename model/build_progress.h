#pragma once
// The gauge of a build the user chose whole. It tells progress by the elements it walks, and
// one element can be nearly all of it (a slab of a thousand holes): within an element it
// follows the work that element is charged, against an estimate of it. The gauge is the
// status services' (ShowProgress); the work is read where it is charged, on its way to the
// stop seam in place.
#include <cstdint>

// The gauge's percentage once `begun` of `total` elements have begun, the last of them
// charged `charged` units so far of about `estimate`: 1 to 99, so that the gauge shows while
// the build goes on. Within the element it rises as charged / (charged + estimate) does:
// ever slower, never to the element's end, however far the work outruns the estimate.
int32_t BuildProgressPercent(uint64_t begun, uint64_t total, uint64_t charged, uint64_t estimate);

// About the units the build of the element (a wall, beam, post, slab...) is charged: a slab's
// holes may cross each other, so its estimate grows with the square of its contours' points.
uint64_t BuildProgressEstimate(const void* element);

// While it lives, and when a stop seam is in place, every charge passes through it on the way
// to that seam (which still answers, the user's Escape included) and moves the gauge, never
// back. One within another (the given-up elements made after the walk) tells its own
// stretch until it ends.
class BuildProgress {
public:
    explicit BuildProgress(uint64_t total);
    ~BuildProgress();
    BuildProgress(const BuildProgress&) = delete;
    BuildProgress& operator=(const BuildProgress&) = delete;

    // The next element begins.
    void Begin(const void* element);

private:
    static bool Charged(uint64_t units);
    void Show();

    BuildProgress* m_outer = nullptr;
    bool (*m_forward)(uint64_t) = nullptr;
    bool m_installed = false;
    bool m_outerUsers = false;
    uint64_t m_total = 0, m_begun = 0, m_charged = 0, m_estimate = 0;
    int32_t m_shown = 0;
};
