#include "model/fact.h"

#include <cstdlib>
#include <cstring>

#include "model/concept.h"
#include "model/document.h"
#include "model/element.h"
#include "model/rule.h"

namespace {

void Forget(FactRecord* f)
{
    if (f->concept && f->concept->facts) ListRemoveItemFromTail(f->concept->facts, f);
}

}  // namespace

FactRecord* FactCreate()
{
    FactRecord* f = static_cast<FactRecord*>(std::calloc(1, sizeof(FactRecord)));
    if (f) FactInit(f);
    return f;
}

void FactDestroy(FactRecord** fact)
{
    FactRecord* f = *fact;
    if (!f) return;
    Forget(f);
    if (g_document && g_document->facts) ListRemoveItemFromTail(g_document->facts, f);
    std::free(f);
    *fact = nullptr;
}

void FactInit(FactRecord* fact)
{
    fact->concept = nullptr;
    fact->relation = 0;
    fact->certainty = 100;
    fact->flags = FACT_ANY;
    std::strcpy(fact->value, "0");
    fact->premiseRule = nullptr;
    fact->consequenceRule = nullptr;
}

int32_t FactCompare(const FactRecord* a, const FactRecord* b)
{
    if (a->concept != b->concept || a->relation != b->relation) return 1;
    // Read as numbers, any two words would be 0 and equal.
    if (!a->concept || a->concept->type != 1) return std::strcmp(a->value, b->value) == 0 ? 0 : 1;
    return std::atof(a->value) == std::atof(b->value) ? 0 : 1;
}

void FactLink(FactRecord* fact)
{
    if (fact->concept) ListAppend(fact->concept->facts, fact);
    if (fact->premiseRule) ListAppend(fact->premiseRule->premises, fact);
    if (fact->consequenceRule) ListAppend(fact->consequenceRule->consequences, fact);
    if (fact->flags & FACT_KNOWN) ListAppend(g_document->facts, fact);
}

void FactUnlink(FactRecord* fact)
{
    if (fact->concept) ListRemoveItemFromTail(fact->concept->facts, fact);
    if (fact->premiseRule) ListRemoveItemFromTail(fact->premiseRule->premises, fact);
    if (fact->consequenceRule) ListRemoveItemFromTail(fact->consequenceRule->consequences, fact);
    if (fact->flags & FACT_KNOWN) ListRemoveItemFromTail(g_document->facts, fact);
}

void FactFreeKnown(void** slot)
{
    FactRecord* f = static_cast<FactRecord*>(*slot);
    *slot = nullptr;
    if (!f || f->premiseRule || f->consequenceRule) return;
    // The document's list is being cleared node by node: only the concept lets go here.
    Forget(f);
    std::free(f);
}
