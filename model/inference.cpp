#include "model/inference.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "base/services.h"
#include "model/concept.h"
#include "model/document.h"
#include "model/fact.h"
#include "model/messages.h"
#include "model/rule.h"
#include "model/text.h"

namespace {

const char* const kRelations[FACT_RELATION_COUNT] = {"=", "<", "<=", ">", ">=", "<>"};

bool Known(const List* facts, const FactRecord* premise)
{
    for (const FactRecord* f : ListItems<const FactRecord>(facts))
        if (FactCompare(f, premise) == 0) return true;
    return false;
}

void AppendLine(std::string* text, const FactRecord* f)
{
    text->append(f->concept->name);
    text->push_back(' ');
    text->append(f->relation >= 0 && f->relation < FACT_RELATION_COUNT ? kRelations[f->relation] : "?");
    text->push_back(' ');
    if (f->concept->type != 1) {
        text->append(f->value);
        text->push_back('\n');
        return;
    }
    double v = std::atof(f->value);
    int size = std::snprintf(nullptr, 0, "%.*f\n", g_decimals, v);
    if (size <= 0) return;
    std::string number(static_cast<size_t>(size) + 1, '\0');
    std::snprintf(&number[0], number.size(), "%.*f\n", g_decimals, v);
    number.resize(static_cast<size_t>(size));
    text->append(number);
}

}  // namespace

void InferExpertise()
{
    DocumentState* d = g_document;
    std::string text;
    List* facts = d->facts;
    uint32_t m = facts->count;
    for (RuleRecord* rule : ListItems<RuleRecord>(d->rules)) {
        uint32_t met = 0;
        for (const FactRecord* p : ListItems<const FactRecord>(rule->premises))
            if (Known(facts, p)) met++;
        if (met == 0 || met != rule->premises->count) continue;
        for (FactRecord* c : ListItems<FactRecord>(rule->consequences)) ListAppend(facts, c);
    }
    if (facts->count > m) {
        const wchar_t* title = GetMessageRaw(657);
        text.append(Utf8FromWide(title));
        text.append(":\n");
    }
    while (facts->count > m) {
        const FactRecord* f = static_cast<const FactRecord*>(facts->tail->item);
        if (f->concept && f->concept->display) AppendLine(&text, f);
        ListRemoveTail(facts);  // the fact itself stays with its rule
    }
    ReplyBufferSet(text.data(), text.size());
}
