#include "model/build_progress.h"

#include <algorithm>

#include "base/services.h"
#include "base/work.h"
#include "geometry/region.h"
#include "model/element.h"
#include "model/slab.h"
#include "model/wall.h"

namespace {

// An element's build with nothing much to it: its faces, its fill and a few cuts.
constexpr uint64_t kElementUnits = uint64_t{1} << 14;
// What a wall's opening adds: its cut through every solid of the wall.
constexpr uint64_t kOpeningUnits = uint64_t{1} << 14;
// A slab's units per pair of its contours' points: crossing holes cut each other.
constexpr uint64_t kSlabPairUnits = 8;

BuildProgress* s_active = nullptr;

}  // namespace

int32_t BuildProgressPercent(uint64_t begun, uint64_t total, uint64_t charged, uint64_t estimate)
{
    if (!total) return 1;
    begun = std::min(begun, total);
    const double work = static_cast<double>(charged);
    const double within = begun ? work / (work + std::max<double>(static_cast<double>(estimate), 1)) : 0.0;
    const double done = (begun ? static_cast<double>(begun - 1) : 0.0) + within;
    return std::clamp(1 + static_cast<int32_t>(98.0 * done / static_cast<double>(total)), 1, 99);
}

uint64_t BuildProgressEstimate(const void* element)
{
    const auto* e = static_cast<const ElementHeader*>(element);
    if (!e) return kElementUnits;
    if (e->kind == KIND_SLAB) {
        const SlabRecord* slab = static_cast<const SlabRecord*>(e);
        const uint64_t points = slab->contours ? static_cast<uint64_t>(std::max(RegionPointCount(slab->contours), 0)) : 0;
        return kElementUnits + kSlabPairUnits * points * points;
    }
    if (e->kind == KIND_WALL) {
        const WallRecord* wall = static_cast<const WallRecord*>(e);
        return kElementUnits + kOpeningUnits * (wall->openings ? wall->openings->count : 0);
    }
    return kElementUnits;
}

BuildProgress::BuildProgress(uint64_t total) : m_total(total)
{
    if (g_workShouldStop == Charged && s_active) {
        // Within another's stretch: this one tells its own, to the same seam.
        m_outer = s_active;
        m_forward = s_active->m_forward;
        s_active = this;
        return;
    }
    if (!g_workShouldStop) return;
    m_forward = g_workShouldStop;
    m_outerUsers = g_workUsersEscape;
    WorkSeamInstall(Charged);
    // What the charges reach is still the user's seam when it was.
    g_workUsersEscape = m_outerUsers;
    m_installed = true;
    m_outer = s_active;
    s_active = this;
}

BuildProgress::~BuildProgress()
{
    if (s_active == this) s_active = m_outer;
    if (m_installed) WorkSeamRestore(WorkSeam{m_forward, m_outerUsers});
}

void BuildProgress::Begin(const void* element)
{
    if (m_begun < m_total) ++m_begun;
    m_charged = 0;
    m_estimate = BuildProgressEstimate(element);
    Show();
}

bool BuildProgress::Charged(uint64_t units)
{
    BuildProgress* meter = s_active;
    if (!meter) return false;
    meter->m_charged += units;
    if (meter->m_begun) meter->Show();
    return meter->m_forward && meter->m_forward(units);
}

void BuildProgress::Show()
{
    const int32_t percent = BuildProgressPercent(m_begun, m_total, m_charged, m_estimate);
    if (percent <= m_shown) return;
    m_shown = percent;
    ShowProgress(percent);
}
