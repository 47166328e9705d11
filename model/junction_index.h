#pragma once
// What lets a member join or leave a junction of many in proportion: the members and the
// points of the outline in the order of the members, each found by its azimuth and the
// order it came in, the turn still left for the closing pair, and the members' heights.
// Only the junction walk keeps it.
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "base/list.h"

struct JunctionIndex {
    typedef std::pair<double, uint64_t> Key;
    // What a member was when it joined, as a member leaving changes the rest by it.
    struct Member {
        Key key;
        double height;
        double turn;  // of the pair it begins; 0 for the last
    };
    std::map<Key, ListNode*> members;  // each member's node in the junction's list
    std::unordered_map<const void*, Member> of;
    std::map<Key, ListNode*> points;  // by the key of a pair's first member: its point's node in the outline
    ListNode* closing = nullptr;      // the closing pair's point's node, or null
    double remaining = 0.0;           // the turn the members before the closing pair leave
    std::multiset<double> heights;    // the members'
    uint64_t next = 0;
};
