/*
 * Walks g_document from one catalogue to the next and appends every part to a single string, so a
 * test takes the string before an edit, takes it again later and compares the two. CatalogueState
 * drives the walk, and the small functions above it turn one list each into text. Links are
 * printed as ids or names, not addresses, so a record rebuilt with the same content compares
 * equal. Nothing in the model is changed by taking the state.
 */
#pragma once
// Prints the catalogues of the document (groups with their members' attributes, tasks and
// resources, composites and materials, the knowledge base) so that a test can compare
// the whole of it before and after an edit. Lists whose order the edits keep print in
// order; those an undo appends back to (a task's elements, a composite's users, a
// task's assignments, every list of facts) print sorted.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "model/composite.h"
#include "model/concept.h"
#include "model/document.h"
#include "model/element.h"
#include "model/fact.h"
#include "model/group.h"
#include "model/material.h"
#include "model/resource.h"
#include "model/rule.h"
#include "model/task.h"

// Reads the items through ElementHeader whatever list is passed, tasks included, so it suits only
// records whose id lies where that header has it. A null item counts as -1 and an empty list gives
// an empty string. Ids 7 and 3 give " 7 3", or " 3 7" when sorted.
inline std::string CatalogueIds(const List* list, bool sorted)
{
    std::vector<int32_t> ids;
    for (ElementHeader* e : ListItems<ElementHeader>(list)) ids.push_back(e ? e->id : -1);
    // Sorts the numbers before they become text, so 9 comes before 10.
    if (sorted) std::sort(ids.begin(), ids.end());
    std::string s;
    for (int32_t id : ids) s += " " + std::to_string(id);
    return s;
}

// The brackets keep neighbouring facts apart once they are joined. A missing concept prints as "?"
// and a missing rule as "-", but f itself must not be null.
inline std::string CatalogueFact(const FactRecord* f)
{
    char line[2048];
    // snprintf bounds the text to the buffer: at most 2047 characters and the terminator.
    std::snprintf(line, sizeof line, "[%s %d %s %d %d %s %s]", f->concept ? f->concept->name : "?", f->relation,
                  f->value, f->certainty, f->flags, f->premiseRule ? f->premiseRule->name : "-",
                  f->consequenceRule ? f->consequenceRule->name : "-");
    return line;
}

inline std::string CatalogueFacts(const List* list, bool sorted)
{
    std::vector<std::string> facts;
    // Each fact is formatted first and the finished strings are sorted, so the order depends on
    // content alone. Equal facts both stay in the list, which makes a duplicate visible.
    for (FactRecord* f : ListItems<FactRecord>(list)) facts.push_back(CatalogueFact(f));
    if (sorted) std::sort(facts.begin(), facts.end());
    std::string s;
    for (const std::string& f : facts) s += f;
    return s;
}

inline std::string CatalogueTexts(const List* list)
{
    std::string s;
    // The bar precedes every text, so an empty one still leaves a mark: "a" and "" give "|a|".
    // Null needs its own word because it can't be appended to a std::string.
    for (const char* text : ListItems<const char>(list)) s += std::string("|") + (text ? text : "(null)");
    return s;
}

// currents: also the current resource and rule, which the commands keep valid.
inline std::string CatalogueState(bool currents = true)
{
    DocumentState* d = g_document;
    std::string s;
    char line[2048];
    for (GroupRecord* g : ListItems<GroupRecord>(d->groups)) {
        s += "group " + std::string(g->name) + " " + std::to_string(g->visible) + " fields" + CatalogueTexts(g->fields);
        s += " members" + CatalogueIds(g->members, false) + "\n";
        for (ElementHeader* e : ListItems<ElementHeader>(g->members)) {
            // Checks the back link too: a member listed here whose own group pointer names another
            // group is marked.
            s += "  " + std::to_string(e->id) + (e->group == g ? "" : " (other group)") + CatalogueTexts(e->attributes);
            s += "\n";
        }
    }
    s += "tasks" + CatalogueIds(d->tasks, false) + "\n";
    for (TaskRecord* t : ListItems<TaskRecord>(d->tasks)) {
        // The parent pointer and the children list are printed separately, so a task linked at one
        // end only changes the text. A task without a parent prints -1.
        s += " task " + std::to_string(t->id) + " parent " + std::to_string(t->parent ? t->parent->id : -1);
        s += " children" + CatalogueIds(t->children, false) + " elements" + CatalogueIds(t->elements, true);
        std::vector<std::string> assignments;
        for (AssignmentRecord* a : ListItems<AssignmentRecord>(t->assignments))
            assignments.push_back(a->resource->name + std::to_string(a->rate));
        std::sort(assignments.begin(), assignments.end());
        s += " assignments";
        for (const std::string& a : assignments) s += " " + a;
        s += "\n";
    }
    for (ResourceRecord* r : ListItems<ResourceRecord>(d->resources)) {
        // %g keeps six significant digits, so 1234567 prints as 1.23457e+06 and smaller
        // differences don't show. Its arguments must be floating point; an integer field needs %d.
        std::snprintf(line, sizeof line, "resource %s %g %g %g %g %g %g:", r->name, r->style, r->unit, r->prices[0],
                      r->prices[1], r->prices[2], r->prices[3]);
        s += line;
        // Assignments as the resource lists them, in list order, whereas the task's side above is
        // sorted.
        for (AssignmentRecord* a : ListItems<AssignmentRecord>(r->assignments)) {
            std::snprintf(line, sizeof line, " (%d %g %g)", a->task ? a->task->id : -1, a->priceKind, a->rate);
            s += line;
        }
        s += "\n";
    }
    // With currents false the line is missing altogether, so compare only states taken with the
    // same argument.
    if (currents) s += "current resource " + std::string(d->currentResource ? d->currentResource->name : "-") + "\n";
    for (CompositeRecord* c : ListItems<CompositeRecord>(d->composites)) {
        s += "composite " + std::string(c->name) + " users" + CatalogueIds(c->users, true) + " layers";
        for (LayerRecord* l : ListItems<LayerRecord>(c->layers)) {
            std::snprintf(line, sizeof line, " %s:%g%s", l->material ? l->material->name : "?", l->thickness,
                          l->composite == c ? "" : "(other composite)");
            s += line;
        }
        s += "\n";
    }
    for (MaterialRecord* m : ListItems<MaterialRecord>(d->materials)) {
        // Only the number of layers is printed here; the layers themselves appear under their
        // composites.
        std::snprintf(line, sizeof line, "material %s %g %g %g %g %g %g %g %g %g %g %g %g %g layers %u\n", m->name,
                      m->density, m->conductivity, m->specificHeat, m->vapour, m->modulus, m->hatch, m->texture,
                      m->textureScale, m->fillColour, m->alpha, m->delta, m->xi, m->zeta, m->layers->count);
        s += line;
    }
    for (ConceptRecord* c : ListItems<ConceptRecord>(d->concepts)) {
        std::snprintf(line, sizeof line, "concept %s %d %d %d facts ", c->name, c->type, c->request, c->display);
        // The facts are appended outside the buffer, so its size doesn't limit how many can be
        // printed.
        s += line + CatalogueFacts(c->facts, true) + "\n";
    }
    s += "fact base " + CatalogueFacts(d->facts, true) + "\n";
    // Premises and consequences stay apart, so a fact that moves from one side to the other is
    // noticed.
    for (RuleRecord* r : ListItems<RuleRecord>(d->rules))
        s += "rule " + std::string(r->name) + " if " + CatalogueFacts(r->premises, true) + " then " +
             CatalogueFacts(r->consequences, true) + "\n";
    if (currents) s += "current rule " + std::string(d->currentRule ? d->currentRule->name : "-") + "\n";
    return s;
}
