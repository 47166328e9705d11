#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/work.h"
#include "base/work_prices.h"

// A fixed shuffle of keys (splitmix64's finaliser).
inline uint64_t PairMix(uint64_t k)
{
    k = (k ^ (k >> 30)) * 0xBF58476D1CE4E5B9ull;
    k = (k ^ (k >> 27)) * 0x94D049BB133111EBull;
    return k ^ (k >> 31);
}

// A value by a pair of point numbers (a 64-bit key): open addressing in one block, cleared a
// batch at a time as it is made, charged. A table of nodes reserved for millions of pairs
// cleared its buckets in one go, a tenth of a second and more uncharged, and freed its nodes
// one by one.
template <typename Value>
class PairTable {
public:
    // Room for `count` pairs; false when meter says stop.
    bool Make(std::size_t count, WorkMeter* meter)
    {
        std::size_t size = 16;
        while (size < count + count / 2) size *= 2;
        mask_ = size - 1;
        slots_.reserve(size);
        while (slots_.size() < size) {
            const std::size_t batch = std::min<std::size_t>(size - slots_.size(), kWorkMeterBatch * 4);
            slots_.resize(slots_.size() + batch, Slot{EMPTY, Value{}});
            // A unit for each four slots cleared: the first touch of fresh pages costs more than
            // the clearing, and at a unit a page or so a quarter of a second passed between two
            // questions to the seam.
            if (meter && meter->Step(batch / PAIR_TABLE_SLOTS_PER_UNIT)) return false;
        }
        return true;
    }
    Value& operator[](uint64_t key)
    {
        std::size_t i = Probe(key);
        if (slots_[i].first == EMPTY) {
            // Three quarters full: room for more, which only a caller's wrong count would need.
            if (++used_ * 4 > slots_.size() * 3) {
                Grow();
                i = Probe(key);
            }
            slots_[i].first = key;
        }
        return slots_[i].second;
    }
    const Value* Find(uint64_t key) const
    {
        const std::size_t i = Probe(key);
        return slots_[i].first == key ? &slots_[i].second : nullptr;
    }
    // The slots, to walk the pairs: `At` is null where a slot holds none.
    std::size_t Slots() const { return slots_.size(); }
    const std::pair<uint64_t, Value>* At(std::size_t i) const { return slots_[i].first == EMPTY ? nullptr : &slots_[i]; }

private:
    typedef std::pair<uint64_t, Value> Slot;
    // No point is numbered UINT32_MAX, so no pair's key is all ones.
    static constexpr uint64_t EMPTY = UINT64_MAX;
    // The slot of the key, or the empty one where it would go (an empty slot holds Value{}).
    std::size_t Probe(uint64_t key) const
    {
        std::size_t i = PairMix(key) & mask_;
        while (slots_[i].first != key && slots_[i].first != EMPTY) i = (i + 1) & mask_;
        return i;
    }
    void Grow()
    {
        std::vector<Slot> old(2 * slots_.size(), Slot{EMPTY, Value{}});
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old)
            if (slot.first != EMPTY) slots_[Probe(slot.first)] = slot;
    }
    std::vector<Slot> slots_;
    std::size_t mask_ = 0, used_ = 0;
};
