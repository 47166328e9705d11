#pragma once
// Facts of the knowledge base: a concept in a relation to a value. A rule owns its
// premise and consequence facts; known facts sit in the document's fact list.
#include <cstdint>

struct ConceptRecord;
struct RuleRecord;

// Relation codes, indexes into the relation texts "=", "<", "<=", ">", ">=", "<>".
constexpr int32_t FACT_RELATION_COUNT = 6;

// Flag bits.
constexpr int32_t FACT_KNOWN = 1;
constexpr int32_t FACT_PREMISE = 2;
constexpr int32_t FACT_CONSEQUENCE = 4;
constexpr int32_t FACT_ANY = 8;

struct FactRecord {
    ConceptRecord* concept;
    int32_t relation;
    int32_t certainty;
    int32_t flags;
    char value[256];  // for a number concept the text of a number
    RuleRecord* premiseRule;
    RuleRecord* consequenceRule;
};

FactRecord* FactCreate();
// Frees the fact, first taking it out of its concept's facts and the document's facts,
// which do not own it.
void FactDestroy(FactRecord** fact);
void FactInit(FactRecord* fact);
// 0 for the same concept, the same relation code and equal values (numerically equal for a
// number concept, the same text for a text concept); else 1.
int32_t FactCompare(const FactRecord* a, const FactRecord* b);
void FactLink(FactRecord* fact);
void FactUnlink(FactRecord* fact);
// Item free function of the document's fact list: frees the known facts that no rule
// owns and leaves the rules' facts (listed there only during inference) to their rules.
void FactFreeKnown(void** slot);
