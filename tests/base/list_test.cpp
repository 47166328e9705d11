#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/list.h"

namespace {

int g_freed = 0;
void CountingFree(void** slot)
{
    g_freed++;
    std::free(*slot);
    *slot = nullptr;
}

int* NewInt(int v)
{
    int* p = static_cast<int*>(std::malloc(sizeof(int)));
    *p = v;
    return p;
}

// Reads the list forward and backward and checks the links agree with count.
std::vector<int> Values(const List* list)
{
    std::vector<int> forward, backward;
    for (ListNode* n = list->head; n; n = n->next) forward.push_back(n->item ? *static_cast<int*>(n->item) : -1);
    for (ListNode* n = list->tail; n; n = n->prev) backward.insert(backward.begin(), n->item ? *static_cast<int*>(n->item) : -1);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(forward.size(), list->count);
    if (list->head) {
        EXPECT_EQ(list->head->prev, nullptr);
    }
    if (list->tail) {
        EXPECT_EQ(list->tail->next, nullptr);
    }
    if (list->count == 0) {
        EXPECT_TRUE(list->head == nullptr && list->tail == nullptr);
    }
    return forward;
}

class ListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_freed = 0;
        list = ListCreate(ListCompareInt, CountingFree);
    }
    void TearDown() override
    {
        if (list) ListDestroy(&list);
    }
    void Fill(std::initializer_list<int> values)
    {
        for (int v : values) ListAppend(list, NewInt(v));
    }
    List* list = nullptr;
};

TEST_F(ListTest, InsertAtPositions)
{
    int* a = NewInt(1);
    ASSERT_NE(ListInsertAt(list, a, 0), nullptr);  // empty list: head and tail
    EXPECT_EQ(list->head, list->tail);
    ListInsertAt(list, NewInt(3), 1);   // index == count appends
    ListInsertAt(list, NewInt(2), 1);   // in between takes that position
    ListInsertAt(list, NewInt(0), 0);
    EXPECT_EQ(Values(list), (std::vector<int>{0, 1, 2, 3}));
    int* stray = NewInt(9);
    EXPECT_EQ(ListInsertAt(list, stray, 5), nullptr);  // count + 1: nothing
    EXPECT_EQ(list->count, 4u);
    std::free(stray);
}

TEST_F(ListTest, IndexingPastTheEnd)
{
    EXPECT_EQ(ListItemAt(list, 0), nullptr);
    Fill({10, 20, 30});
    EXPECT_EQ(*static_cast<int*>(ListItemAt(list, 0)), 10);
    EXPECT_EQ(*static_cast<int*>(ListItemAt(list, 2)), 30);
    EXPECT_EQ(ListItemAt(list, 3), nullptr);
    EXPECT_EQ(ListItemAt(list, static_cast<uint32_t>(-1)), nullptr);
    EXPECT_EQ(ListNodeAt(list, 3), nullptr);
}

TEST_F(ListTest, RemovalsNeverFreeItems)
{
    EXPECT_EQ(ListRemoveHead(list), 0u);
    EXPECT_EQ(ListRemoveTail(list), 0u);
    Fill({1, 2, 3, 4, 5});
    std::vector<void*> items;
    for (ListNode* n = list->head; n; n = n->next) items.push_back(n->item);

    EXPECT_EQ(ListRemoveAt(list, 5), 5u);  // past the end: unchanged
    EXPECT_EQ(ListRemoveAt(list, 4), 4u);  // count - 1 is the tail
    EXPECT_EQ(ListRemoveAt(list, 1), 3u);
    EXPECT_EQ(ListRemoveHead(list), 2u);
    EXPECT_EQ(Values(list), (std::vector<int>{3, 4}));
    EXPECT_EQ(ListRemoveNode(list, list->tail), 1u);
    EXPECT_EQ(ListRemoveTail(list), 0u);
    Values(list);
    EXPECT_EQ(g_freed, 0);
    for (void* p : items) std::free(p);
}

TEST_F(ListTest, RemoveItemTakesTheFirstMatch)
{
    Fill({7, 8, 7});
    int key = 7;
    EXPECT_EQ(ListIndexOf(list, &key), 0);
    void* first = list->head->item;
    EXPECT_EQ(ListRemoveItem(list, &key), 2u);
    EXPECT_EQ(Values(list), (std::vector<int>{8, 7}));
    std::free(first);
    int missing = 99;
    EXPECT_EQ(ListRemoveItem(list, &missing), 2u);
    EXPECT_EQ(ListIndexOf(list, &missing), -1);
    EXPECT_EQ(ListFind(list, &missing), nullptr);
}

TEST_F(ListTest, NullKeyMatchesEverythingUnderIntCompare)
{
    Fill({5, 6});
    EXPECT_EQ(ListFind(list, nullptr), list->head->item);
    List* byPointer = ListCreate(ListComparePointer, nullptr);
    int x = 1;
    ListAppend(byPointer, &x);
    EXPECT_EQ(ListFind(byPointer, nullptr), nullptr);
    ListAppend(byPointer, nullptr);
    EXPECT_EQ(ListIndexOf(byPointer, nullptr), 1);
    EXPECT_EQ(ListFind(byPointer, &x), &x);
    ListDestroy(&byPointer);
}

TEST_F(ListTest, SearchWithoutCompareFindsNothing)
{
    List* plain = ListCreate(nullptr, nullptr);
    int x = 1;
    ListAppend(plain, &x);
    EXPECT_EQ(ListIndexOf(plain, &x), -1);
    EXPECT_EQ(ListFind(plain, &x), nullptr);
    EXPECT_EQ(ListRemoveItem(plain, &x), 1u);
    ListDestroy(&plain);
    EXPECT_EQ(plain, nullptr);
}

TEST_F(ListTest, RotateAndReverse)
{
    struct Case { int n; bool left; std::vector<int> expected; };
    const Case cases[] = {
        {1, true, {2, 3, 1}}, {1, false, {3, 1, 2}}, {2, true, {3, 1, 2}},
        {0, true, {1, 2, 3}}, {3, true, {1, 2, 3}}, {3, false, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        ListClear(list);
        Fill({1, 2, 3});
        if (c.left) ListRotateLeft(list, c.n);
        else ListRotateRight(list, c.n);
        EXPECT_EQ(Values(list), c.expected) << (c.left ? "left " : "right ") << c.n;
    }
    ListReverse(list);
    EXPECT_EQ(Values(list), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(*static_cast<int*>(list->head->item), 3);
    ListClear(list);
    Fill({4});
    ListReverse(list);
    EXPECT_EQ(Values(list), (std::vector<int>{4}));
}

TEST_F(ListTest, MoveToEnds)
{
    Fill({1, 2, 3});
    ListMoveToHead(list, list->tail);
    EXPECT_EQ(Values(list), (std::vector<int>{3, 1, 2}));
    ListMoveToTail(list, list->head);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));
    ListMoveToTail(list, list->head->next);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 2}));
    ListMoveToHead(list, list->head);  // already the head
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3, 2}));
}

TEST_F(ListTest, ClearFreesEachOwnedItemOnceAndKeepsNullItems)
{
    Fill({1, 2});
    ListAppend(list, nullptr);
    ListAppend(list, NewInt(3));
    ListClear(list);
    EXPECT_EQ(g_freed, 3);
    Values(list);
    ListAppend(list, NewInt(4));  // the list stays usable after a clear
    ListDestroy(&list);
    EXPECT_EQ(g_freed, 4);
    EXPECT_EQ(list, nullptr);
}

TEST(ListCompare, IntAndPointer)
{
    int a = 1, b = 2;
    EXPECT_EQ(ListCompareInt(&a, &b), -1);
    EXPECT_EQ(ListCompareInt(&b, &a), 1);
    EXPECT_EQ(ListCompareInt(&a, &a), 0);
    EXPECT_EQ(ListCompareInt(nullptr, &a), 0);
    int m = -5, p = 5;
    EXPECT_EQ(ListCompareInt(&m, &p), -1);  // signed
    EXPECT_EQ(ListComparePointer(&a, &a), 0);
    EXPECT_NE(ListComparePointer(&a, &b), 0);
}

TEST(ListFreeAndNull, NullsThePointer)
{
    void* p = std::malloc(8);
    FreeAndNull(&p);
    EXPECT_EQ(p, nullptr);
}

}  // namespace

namespace {

// Items that are their own value, so that no item needs freeing.
void* Tag(uintptr_t value) { return reinterpret_cast<void*>(value); }

std::vector<uintptr_t> Tags(const List* list)
{
    std::vector<uintptr_t> tags;
    for (ListNode* n = list->head; n; n = n->next) tags.push_back(reinterpret_cast<uintptr_t>(n->item));
    return tags;
}

}  // namespace

// Lists and nodes are freed one by one in any order and made again from what was freed: lists
// built side by side over many blocks of memory, half of them destroyed and the others
// thinned out from the middle, then more built in their place, each keep exactly their
// own items, and a node or list given out is never given out twice.
TEST(ListMemory, ListsFreedInAnyOrderAreMadeAgainWithoutSharingNodes)
{
    const uintptr_t lists = 60, items = 700;
    std::vector<List*> all;
    std::vector<std::vector<uintptr_t>> expected;
    auto build = [&](uintptr_t k) {
        List* list = ListCreate(ListComparePointer, nullptr);
        all.push_back(list);
        expected.emplace_back();
        for (uintptr_t i = 0; i < items; i++) {
            ListAppend(list, Tag(k * items + i + 1));
            expected.back().push_back(k * items + i + 1);
        }
    };
    for (uintptr_t k = 0; k < lists; k++) build(k);
    for (uintptr_t k = 0; k < lists; k += 2) {
        ListDestroy(&all[k]);
        expected[k].clear();
    }
    for (uintptr_t k = 1; k < lists; k += 2)
        for (uintptr_t i = 0; i < items / 2; i++) {
            const uintptr_t gone = expected[k][expected[k].size() / 2];
            ListRemoveItem(all[k], Tag(gone));
            expected[k].erase(expected[k].begin() + static_cast<std::ptrdiff_t>(expected[k].size() / 2));
        }
    for (uintptr_t k = lists; k < 2 * lists; k++) build(k);

    std::vector<const void*> seen;
    for (size_t k = 0; k < all.size(); k++) {
        if (!all[k]) continue;
        EXPECT_EQ(Tags(all[k]), expected[k]) << k;
        seen.push_back(all[k]);
        for (ListNode* n = all[k]->head; n; n = n->next) seen.push_back(n);
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
    for (List*& list : all)
        if (list) ListDestroy(&list);
}

TEST(ListMemory, ListsClearedTogetherAreEmptyAndUsableAgain)
{
    // More lists than are walked at once, of different lengths, one of them empty and one
    // slot null; nodes added in turn, as a document's group and task lists are.
    const uint32_t n = 150;
    std::vector<List*> lists(n);
    int items[4] = {1, 2, 3, 4};
    for (uint32_t i = 0; i < n; i++) lists[i] = ListCreate(ListComparePointer, nullptr);
    for (uint32_t round = 0; round < 40; round++)
        for (uint32_t i = 1; i < n; i++)
            if (round < i % 37) ListAppend(lists[i], &items[round % 4]);
    List* keep = lists[7];
    lists[7] = nullptr;
    ListClearTogether(lists.data(), n);
    for (uint32_t i = 0; i < n; i++) {
        if (!lists[i]) continue;
        EXPECT_EQ(lists[i]->count, 0u);
        EXPECT_EQ(lists[i]->head, nullptr);
        EXPECT_EQ(lists[i]->tail, nullptr);
        ASSERT_NE(ListAppend(lists[i], &items[0]), nullptr);
        EXPECT_EQ(lists[i]->head, lists[i]->tail);
        EXPECT_EQ(ListItemAt(lists[i], 0), &items[0]);
    }
    EXPECT_EQ(keep->count, 7u);
    EXPECT_EQ(ListItemAt(keep, 6), &items[2]);
    lists[7] = keep;
    for (List*& list : lists) ListDestroy(&list);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kBlocksAlone = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kBlocksAlone = true;
#else
constexpr bool kBlocksAlone = false;
#endif
#else
constexpr bool kBlocksAlone = false;
#endif

// The blocks that nothing holds go back a slice at a time: each call gives back at most the
// chunks it is asked for, none holding a node of a list still alive, until none is left; the
// lists kept keep their items, and lists made afterwards are whole.
TEST(ListMemory, EmptyChunksGoBackASliceAtATime)
{
    const uintptr_t lists = 40, items = 20000;
    std::vector<List*> all;
    for (uintptr_t k = 0; k < lists; k++) {
        all.push_back(ListCreate(ListComparePointer, nullptr));
        for (uintptr_t i = 0; i < items; i++) ListAppend(all.back(), Tag(k * items + i + 1));
    }
    List* kept = all[lists / 2];
    for (List*& list : all)
        if (list != kept) ListDestroy(&list);

    constexpr size_t kSlice = 16;
    std::vector<size_t> left{ListGiveBackFreeSome(kSlice)};
    while (left.back() > 0 && left.size() < 100000) left.push_back(ListGiveBackFreeSome(kSlice));
    EXPECT_EQ(left.back(), 0u);
    for (size_t k = 1; k < left.size(); k++) EXPECT_EQ(left[k], left[k - 1] - std::min(left[k - 1], kSlice)) << k;
    // Under the address sanitizer every block is its own allocation: there is no chunk to give.
    if (!kBlocksAlone) EXPECT_GT(left.size(), 10u) << "the destroyed lists' chunks went back at once";

    std::vector<uintptr_t> expected;
    for (uintptr_t i = 0; i < items; i++) expected.push_back(lists / 2 * items + i + 1);
    EXPECT_EQ(Tags(kept), expected);
    List* made = ListCreate(ListComparePointer, nullptr);
    for (uintptr_t i = 0; i < items; i++) ListAppend(made, Tag(i + 1));
    EXPECT_EQ(made->count, items);
    EXPECT_EQ(ListItemAt(made, items - 1), Tag(items));
    ListDestroy(&made);
    ListDestroy(&kept);
}
