#pragma once
// What lets a member join a junction of many in proportion: the members and the points of
// the outline in the order of the members, each found by its azimuth and the order it came
// in, and the turn still left for the closing pair. Only the junction walk keeps it.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>

#include "base/list.h"

struct JunctionIndex {
    typedef std::pair<double, uint64_t> Key;
    std::map<Key, ListNode*> members;  // each member's node in the junction's list
    std::unordered_map<const void*, Key> keyOf;
    std::map<Key, ListNode*> points;  // by the key of a pair's first member: its point's node in the outline
    ListNode* closing = nullptr;      // the closing pair's point's node, or null
    double remaining = 0.0;           // the turn the members before the closing pair leave
    uint64_t next = 0;
};
