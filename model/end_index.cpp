#include "model/end_index.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "base/work.h"

namespace {

// Cells a tenth of a millimetre wide: far wider than the 1e-10 tolerance, so a point
// and anything that coincides with it lie in the same cell or in a neighbour. Cells are
// centred on the multiples of their width: drawn points mostly lie on round figures, which
// then sit in the middle of one cell instead of on the corner of eight.
constexpr double CELLS_PER_METRE = 1e4;

struct Key {
    int64_t x, y, z;
    bool operator==(const Key& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct KeyHash {
    size_t operator()(const Key& k) const
    {
        uint64_t h = static_cast<uint64_t>(k.x) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<uint64_t>(k.y) + 0x7F4A7C159E3779B9ull + (h << 6) + (h >> 2);
        h ^= static_cast<uint64_t>(k.z) + 0x94D049BB133111EBull + (h << 6) + (h >> 2);
        return static_cast<size_t>(h);
    }
};

int64_t Cell(double v)
{
    const double c = v * CELLS_PER_METRE + 0.5;
    if (!(c > -4.0e18)) return INT64_MIN;  // also NaN: such a point coincides with nothing
    if (c > 4.0e18) return INT64_MAX;
    // The floor, without a call to the library: the truncation, one less below a negative
    // fraction. Past 2^52 every double is whole and the truncation exact.
    const int64_t t = static_cast<int64_t>(c);
    return t - (static_cast<double>(t) > c ? 1 : 0);
}

Key KeyOf(const Vec4& p)
{
    return Key{Cell(p.x), Cell(p.y), Cell(p.z)};
}

struct PointerHash {
    size_t operator()(const void* p) const { return static_cast<size_t>(reinterpret_cast<uintptr_t>(p) >> 4); }
};

constexpr int32_t NONE = -1;

// One filed element. Its number in the index's entries is its order in the list. Each of
// its ends (one when both lie in one cell) is a link, entry * 2 + end, in the chain of
// its cell, in descending order of the numbers; the first's newer link is the last, so
// that a search for the first element in the list's order starts there and a link leaves
// its chain at once, however many elements end in one point.
struct Entry {
    const void* element;  // null once removed
    Key keys[2];
    int32_t next[2];   // the older link of the chain of keys[end], or NONE
    int32_t newer[2];  // the newer link, or the oldest for the newest
};

// The key a value of a map stands for, read back from the entries.
struct CellOfLink {
    static Key Of(const std::vector<Entry>& entries, int32_t link)
    {
        return entries[static_cast<size_t>(link >> 1)].keys[link & 1];
    }
};
struct ElementOfEntry {
    static const void* Of(const std::vector<Entry>& entries, int32_t number)
    {
        return entries[static_cast<size_t>(number)].element;
    }
};

// Key to entry (or link) number in one flat table, open addressing with linear probing,
// at most half full. A slot holds the value and part of the key's hash only: the key
// itself is read back from the entries, which keeps a slot to 8 bytes. A floor of a
// million walls thus costs a few allocations instead of several per wall, and a lookup
// touches neighbouring slots instead of a chain of scattered nodes.
template <typename K, typename Hash, typename KeyOf>
class FlatMap {
public:
    explicit FlatMap(const std::vector<Entry>* entries) : entries_(entries) {}

    // The slot of key, or -1.
    int64_t Slot(const K& key) const
    {
        if (slots_.empty()) return -1;
        const uint64_t h = Mix(key);
        for (size_t i = h & mask_;; i = (i + 1) & mask_) {
            const Bucket& c = slots_[i];
            if (!c.check) return -1;
            if (c.check == Check(h) && KeyOf::Of(*entries_, c.value) == key) return static_cast<int64_t>(i);
        }
    }
    // The value of key, or null.
    int32_t* Find(const K& key)
    {
        int64_t i = Slot(key);
        return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)].value;
    }
    // The value of key, added as fresh when missing; valid until the next Get.
    int32_t& Get(const K& key, int32_t fresh)
    {
        int64_t found = Slot(key);
        if (found >= 0) return slots_[static_cast<size_t>(found)].value;
        if (2 * (used_ + 1) > slots_.size()) Resize(std::max<size_t>(16, 2 * slots_.size()));
        const uint64_t h = Mix(key);
        size_t i = h & mask_;
        while (slots_[i].check) i = (i + 1) & mask_;
        slots_[i] = Bucket{Check(h), fresh};
        used_++;
        return slots_[i].value;
    }
    // Empties slot i (as Slot gave it), moving back the later slots of its run that would
    // no longer be reachable past the hole.
    void EraseAt(int64_t slot)
    {
        size_t i = static_cast<size_t>(slot);
        for (size_t j = (i + 1) & mask_; slots_[j].check; j = (j + 1) & mask_) {
            size_t home = Mix(KeyOf::Of(*entries_, slots_[j].value)) & mask_;
            if (((j - home) & mask_) >= ((j - i) & mask_)) {
                slots_[i] = slots_[j];
                i = j;
            }
        }
        slots_[i].check = 0;
        used_--;
    }
    void Erase(const K& key)
    {
        int64_t i = Slot(key);
        if (i >= 0) EraseAt(i);
    }
    void Clear()
    {
        std::vector<Bucket>().swap(slots_);
        used_ = 0;
        mask_ = 0;
    }
    // Starts loading the slot a lookup of key begins at. The instruction itself: g++ 12
    // dropped __builtin_prefetch here as if it did nothing.
    void Prefetch(const K& key) const
    {
        if (slots_.empty()) return;
        const Bucket* slot = slots_.data() + (Mix(key) & mask_);
#if defined(__x86_64__) || defined(__i386__)
        asm volatile("prefetcht0 %0" : : "m"(*slot));
#else
        __builtin_prefetch(slot);
#endif
    }
    // Room for n keys without growing.
    void Reserve(size_t n)
    {
        size_t size = 16;
        while (size < 2 * n) size *= 2;
        if (size > slots_.size()) Resize(size);
    }

private:
    struct Bucket {
        uint32_t check;  // never 0 in a used slot
        int32_t value;
    };
    const std::vector<Entry>* entries_;
    std::vector<Bucket> slots_;
    size_t used_ = 0;
    size_t mask_ = 0;

    static uint64_t Mix(const K& key) { return Hash()(key) * 0x9E3779B97F4A7C15ull; }
    static uint32_t Check(uint64_t h) { return static_cast<uint32_t>(h >> 32) | 1u; }
    void Resize(size_t size)
    {
        std::vector<Bucket> old(size, Bucket{0, 0});
        old.swap(slots_);
        mask_ = size - 1;
        for (const Bucket& c : old) {
            if (!c.check) continue;
            size_t i = Mix(KeyOf::Of(*entries_, c.value)) & mask_;
            while (slots_[i].check) i = (i + 1) & mask_;
            slots_[i] = c;
        }
    }
};

}  // namespace

struct EndIndex {
    EndIndexEndsFn ends;
    std::vector<Entry> entries;
    FlatMap<Key, KeyHash, CellOfLink> cells{&entries};                   // cell -> first link of its chain
    FlatMap<const void*, PointerHash, ElementOfEntry> where{&entries};  // element -> its entry
    size_t removed = 0;  // entries of removed elements still in entries
    // What the list looked like when the index last followed it.
    uint32_t count = 0;
    ListNode* head = nullptr;
    ListNode* tail = nullptr;
    const void* tailItem = nullptr;
};

namespace {

bool SameCell(const Entry& e) { return e.keys[1] == e.keys[0]; }

int32_t& Older(EndIndex* index, int32_t link) { return index->entries[static_cast<size_t>(link >> 1)].next[link & 1]; }
int32_t& Newer(EndIndex* index, int32_t link) { return index->entries[static_cast<size_t>(link >> 1)].newer[link & 1]; }

void Unfile(EndIndex* index, int32_t number)
{
    Entry& entry = index->entries[static_cast<size_t>(number)];
    for (int end = 0; end < 2; end++) {
        if (end == 1 && SameCell(entry)) break;
        int64_t slot = index->cells.Slot(entry.keys[end]);
        if (slot < 0) continue;
        int32_t* head = index->cells.Find(entry.keys[end]);
        const int32_t link = number * 2 + end, older = entry.next[end], newer = entry.newer[end];
        if (*head == link) {
            if (older == NONE) {
                index->cells.EraseAt(slot);
                continue;
            }
            Newer(index, older) = newer;  // the oldest
            *head = older;
            continue;
        }
        Older(index, newer) = older;
        if (older != NONE) Newer(index, older) = newer;
        else Newer(index, *head) = newer;  // the oldest now
    }
}

void File(EndIndex* index, int32_t number)
{
    Entry& entry = index->entries[static_cast<size_t>(number)];
    Vec4 start, end;
    index->ends(entry.element, &start, &end);
    entry.keys[0] = KeyOf(start);
    entry.keys[1] = KeyOf(end);
    entry.next[1] = NONE;
    for (int k = 0; k < 2; k++) {
        if (k == 1 && SameCell(entry)) break;
        int32_t& head = index->cells.Get(entry.keys[k], NONE);
        const int32_t link = number * 2 + k;
        if (head == NONE) {
            entry.next[k] = NONE;
            entry.newer[k] = link;
            head = link;
            continue;
        }
        // In the order of the numbers: an element appended goes first at once, one moved
        // goes back to where its number puts it.
        int32_t newer = NONE, older = head;
        while (older != NONE && (older >> 1) > number) {
            newer = older;
            older = Older(index, older);
        }
        entry.next[k] = older;
        if (newer == NONE) {
            entry.newer[k] = Newer(index, head);
            Newer(index, head) = link;
            head = link;
            continue;
        }
        Older(index, newer) = link;
        entry.newer[k] = newer;
        if (older != NONE) Newer(index, older) = link;
        else Newer(index, head) = link;  // the oldest now
    }
}

void Drop(EndIndex* index, int32_t number)
{
    Unfile(index, number);
    index->where.Erase(index->entries[static_cast<size_t>(number)].element);
    index->entries[static_cast<size_t>(number)].element = nullptr;
    index->removed++;
}

void Add(EndIndex* index, const void* element)
{
    const int32_t number = static_cast<int32_t>(index->entries.size());
    // One probe for the usual case of an element not filed yet.
    int32_t* slot = &index->where.Get(element, number);
    if (*slot != number) {
        Drop(index, *slot);
        slot = &index->where.Get(element, number);
    }
    index->entries.push_back(Entry{element, {}, {NONE, NONE}, {NONE, NONE}});
    *slot = number;
    File(index, number);
}

void Clear(EndIndex* index)
{
    index->entries.clear();
    index->cells.Clear();
    index->where.Clear();
    index->removed = 0;
}

// Files the live elements again under new numbers, in the same order, once the removed
// ones outnumber them.
void Compact(EndIndex* index)
{
    if (index->removed < 64 || 2 * index->removed < index->entries.size()) return;
    std::vector<const void*> live;
    live.reserve(index->entries.size() - index->removed);
    for (const Entry& e : index->entries)
        if (e.element) live.push_back(e.element);
    Clear(index);
    index->cells.Reserve(2 * live.size());
    index->where.Reserve(live.size());
    for (const void* element : live) Add(index, element);
}

void Snapshot(EndIndex* index, const List* list)
{
    index->count = list->count;
    index->head = list->head;
    index->tail = list->tail;
    index->tailItem = list->tail ? list->tail->item : nullptr;
}

bool InSync(const EndIndex* index, const List* list)
{
    return index->count == list->count && index->head == list->head && index->tail == list->tail &&
           (!list->tail || list->tail->item == index->tailItem);
}

void Sync(EndIndex* index, const List* list)
{
    if (InSync(index, list)) return;
    ListNode* from = nullptr;
    bool appended = false;
    if (index->count == 0 && index->entries.empty()) {
        from = list->head;
        appended = true;
    } else if (list->count > index->count && list->head == index->head) {
        ListNode* node = list->tail;
        for (uint32_t k = list->count - index->count; node && k > 0; k--) node = node->prev;
        if (node && node == index->tail && node->item == index->tailItem) {
            from = node->next;
            appended = true;
        }
    }
    if (!appended) {
        Clear(index);
        from = list->head;
        index->cells.Reserve(2 * list->count);
        index->where.Reserve(list->count);
    }
    for (ListNode* node = from; node; node = node->next)
        if (node->item) Add(index, node->item);
    Snapshot(index, list);
}

}  // namespace

EndIndex* EndIndexCreate(EndIndexEndsFn ends)
{
    EndIndex* index = new (std::nothrow) EndIndex();
    if (index) index->ends = ends;
    return index;
}

void EndIndexDestroy(EndIndex** index)
{
    delete *index;
    *index = nullptr;
}

void* EndIndexFind(EndIndex* index, const List* list, const Vec4* point, const void* skip, int32_t* atStart,
                   WorkMeter* meter)
{
    Sync(index, list);
    int64_t xs[2] = {Cell(point->x - EPSILON), Cell(point->x + EPSILON)};
    int64_t ys[2] = {Cell(point->y - EPSILON), Cell(point->y + EPSILON)};
    int64_t zs[2] = {Cell(point->z - EPSILON), Cell(point->z + EPSILON)};
    int32_t best = NONE;
    int32_t bestAtStart = 0;
    for (int i = 0; i < 2; i++) {
        if (i == 1 && xs[1] == xs[0]) break;
        for (int j = 0; j < 2; j++) {
            if (j == 1 && ys[1] == ys[0]) break;
            for (int k = 0; k < 2; k++) {
                if (k == 1 && zs[1] == zs[0]) break;
                const int32_t* head = index->cells.Find(Key{xs[i], ys[j], zs[k]});
                if (!head) continue;
                // Oldest first: the first that coincides is the first in the list's order.
                for (int32_t link = Newer(index, *head);; link = Newer(index, link)) {
                    const int32_t number = link >> 1;
                    const Entry& entry = index->entries[static_cast<size_t>(number)];
                    if (meter) meter->Step();
                    if (best != NONE && number >= best) break;
                    if (entry.element != skip) {
                        Vec4 start, end;
                        index->ends(entry.element, &start, &end);
                        // An element whose ends coincide has no direction to join by.
                        if (Vec4Compare(&start, &end) != 0) {
                            if (Vec4Compare(point, &start) == 0) {
                                best = number, bestAtStart = 1;
                                break;
                            }
                            if (Vec4Compare(point, &end) == 0) {
                                best = number, bestAtStart = 0;
                                break;
                            }
                        }
                    }
                    if (link == *head) break;
                }
            }
        }
    }
    if (atStart) *atStart = bestAtStart;
    return best == NONE ? nullptr : const_cast<void*>(index->entries[static_cast<size_t>(best)].element);
}

void EndIndexRemove(EndIndex* index, List* list, const void* element)
{
    bool followed = InSync(index, list);
    uint32_t before = list->count;
    for (ListNode* node = list->tail; node; node = node->prev)
        if (node->item == element) {
            ListRemoveNode(list, node);
            break;
        }
    if (!followed || list->count == before) return;
    if (int32_t* found = index->where.Find(element)) {
        Drop(index, *found);
        Compact(index);
    }
    Snapshot(index, list);
}

void EndIndexReserve(EndIndex* index, uint32_t count)
{
    try {
        index->entries.reserve(count);
        index->cells.Reserve(2 * static_cast<size_t>(count));
        index->where.Reserve(count);
    } catch (const std::bad_alloc&) {
    }
}

void EndIndexMoved(EndIndex* index, const List* list, const void* element)
{
    // Catch up first, so that the element is filed under its new ends even when the list
    // grew since the last look.
    Sync(index, list);
    int32_t* found = index->where.Find(element);
    if (!found) return;
    const int32_t number = *found;
    Unfile(index, number);
    File(index, number);
}

void EndIndexPrefetch(const EndIndex* index, const Vec4* start, const Vec4* end)
{
    index->cells.Prefetch(KeyOf(*start));
    index->cells.Prefetch(KeyOf(*end));
}
