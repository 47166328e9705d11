/*
 * Computes the outline number and completion of each listed task in one pass. Outline climbs to
 * the nearest ancestor already numbered and fills in the way back down, while Completion recurses
 * into the children. Their maps are shared across the whole pass, so common ancestors and subtrees
 * are not worked out again. The result can also hold ancestors outside the list, with an outline
 * only.
 */
#include "pages/planning/schedule_tasks.h"

#include <vector>

#include "base/list.h"
#include "model/task.h"

namespace {

using Texts = std::unordered_map<const TaskRecord*, ScheduleTaskText>;

// The outline of a task whose parent's is known or a root's; parents are looked up
// first, each once.
const std::string& Outline(Texts& texts, std::unordered_map<const TaskRecord*, int>& positions, const TaskRecord* task)
{
    auto found = texts.find(task);
    if (found != texts.end() && !found->second.outline.empty()) return found->second.outline;
    std::vector<const TaskRecord*> chain;
    for (const TaskRecord* t = task; t; t = t->parent) {
        auto known = texts.find(t);
        if (known != texts.end() && !known->second.outline.empty()) break;
        chain.push_back(t);
        if (chain.size() > 100000) break;  // a cycle in a damaged tree: stop climbing
    }
    // Runs from the topmost ancestor down, so a parent's outline is stored before its children
    // read it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const TaskRecord* t = *it;
        std::string outline = "1";
        if (t->parent) {
            // The first child having a position means the whole sibling list was numbered earlier;
            // otherwise all siblings are numbered at once, which avoids a walk through the list
            // for each task.
            if (t->parent->children && !positions.count(t->parent->children->head ? static_cast<const TaskRecord*>(t->parent->children->head->item) : nullptr)) {
                int position = 1;
                for (ListNode* n = t->parent->children->head; n; n = n->next)
                    positions.emplace(static_cast<const TaskRecord*>(n->item), position++);
            }
            auto parent = texts.find(t->parent);
            const std::string parentOutline = parent != texts.end() && !parent->second.outline.empty() ? parent->second.outline : "1";
            // The third child of a root's second child becomes 1, 1.2, 1.2.3. A task absent from
            // its parent's list gets position 0.
            auto position = positions.find(t);
            outline = parentOutline + "." + std::to_string(position != positions.end() ? position->second : 0);
        }
        texts[t].outline = outline;
    }
    return texts[task].outline;
}

// Weighted completion of a task's subtree in percent, each subtree summed once.
double Completion(Texts& texts, std::unordered_map<const TaskRecord*, double>& done, const TaskRecord* task, int depth)
{
    if (!task->children || task->children->count == 0) return task->completion;
    auto known = done.find(task);
    if (known != done.end()) return known->second;
    if (depth > 100000) return 0;
    double sum = 0;
    for (ListNode* n = task->children->head; n; n = n->next) {
        const auto* child = static_cast<const TaskRecord*>(n->item);
        // A child with children of its own counts with a fixed weight of 100, a leaf with its own
        // weight. A leaf of weight 50 at 80 percent and a group at 60 give (4000 + 6000) / 200 =
        // 50.
        if (child->children && child->children->count > 0) sum += Completion(texts, done, child, depth + 1) * 100.0;
        else sum += child->weight * child->completion;
    }
    const double value = sum / (static_cast<double>(task->children->count) * 100.0);
    done[task] = value;
    return value;
}

}  // namespace

std::unordered_map<const TaskRecord*, ScheduleTaskText> ScheduleTaskTexts(const List* tasks)
{
    Texts texts;
    std::unordered_map<const TaskRecord*, int> positions;
    std::unordered_map<const TaskRecord*, double> completions;
    // A null list yields an empty map.
    for (ListNode* n = tasks ? tasks->head : nullptr; n; n = n->next) {
        const auto* task = static_cast<const TaskRecord*>(n->item);
        Outline(texts, positions, task);
        texts[task].completion = Completion(texts, completions, task, 0);
    }
    return texts;
}
