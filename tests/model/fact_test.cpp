#include <gtest/gtest.h>

#include <cstring>

#include "model/concept.h"
#include "model/document.h"
#include "model/fact.h"
#include "model/rule.h"

namespace {

bool Holds(const List* list, const void* item) { return ListIndexOf(list, item) >= 0; }

class KnowledgeTest : public ::testing::Test {
protected:
    ConceptRecord* occupancy = nullptr;
    ConceptRecord* ventilation = nullptr;
    RuleRecord* rule = nullptr;

    void SetUp() override
    {
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
        occupancy = AddConcept("occupancy");
        ventilation = AddConcept("ventilation");
        occupancy->type = ventilation->type = 1;  // number concepts
        rule = RuleCreate();
        std::strcpy(rule->name, "R1");
        ListAppend(g_document->rules, rule);
    }

    void TearDown() override { DocumentDestroy(); }

    static ConceptRecord* AddConcept(const char* name)
    {
        ConceptRecord* c = ConceptCreate();
        std::strcpy(c->name, name);
        ListAppend(g_document->concepts, c);
        return c;
    }

    // As the knowledge tools make them: 9 known, 10 premise, 12 consequence.
    FactRecord* MakeFact(ConceptRecord* concept, int32_t relation, const char* value, int32_t flags)
    {
        FactRecord* f = FactCreate();
        f->concept = concept;
        f->relation = relation;
        std::strcpy(f->value, value);
        f->flags = flags;
        if (flags & FACT_PREMISE) f->premiseRule = rule;
        if (flags & FACT_CONSEQUENCE) f->consequenceRule = rule;
        return f;
    }
};

TEST_F(KnowledgeTest, Defaults)
{
    FactRecord* f = FactCreate();
    EXPECT_EQ(f->concept, nullptr);
    EXPECT_EQ(f->relation, 0);
    EXPECT_EQ(f->certainty, 100);
    EXPECT_EQ(f->flags, 8);
    EXPECT_STREQ(f->value, "0");
    EXPECT_EQ(f->premiseRule, nullptr);
    EXPECT_EQ(f->consequenceRule, nullptr);
    FactDestroy(&f);
    EXPECT_EQ(f, nullptr);
    ConceptRecord* c = ConceptCreate();
    EXPECT_STREQ(c->name, "");
    EXPECT_EQ(c->type + c->request + c->display + c->reserved, 0);
    EXPECT_EQ(c->facts->count, 0u);
    ConceptDestroy(&c);
    RuleRecord* r = RuleCreate();
    EXPECT_STREQ(r->name, "");
    EXPECT_EQ(r->premises->count + r->consequences->count, 0u);
    RuleDestroy(&r);
}

TEST_F(KnowledgeTest, CompareReadsValuesAsNumbersAndRelationsAsCodes)
{
    struct Case {
        ConceptRecord* concept2;
        int32_t relation1;
        const char* value1;
        int32_t relation2;
        const char* value2;
        int32_t expected;
    } cases[] = {
        {occupancy, 0, "2", 0, "2.00", 0},
        {occupancy, 0, "2", 3, "2", 1},
        {occupancy, 0, "5", 0, "5.0", 0},
        {occupancy, 0, "abc", 0, "xyz", 0},  // neither is a number: both read as 0
        {occupancy, 3, "5", 3, "5", 0},
        {occupancy, 3, "5", 0, "7", 1},
        {occupancy, 3, "5", 3, "6", 1},
        {ventilation, 0, "2", 0, "2", 1},
    };
    for (const Case& c : cases) {
        FactRecord* a = MakeFact(occupancy, c.relation1, c.value1, 9);
        FactRecord* b = MakeFact(c.concept2, c.relation2, c.value2, 9);
        EXPECT_EQ(FactCompare(a, b), c.expected) << c.value1 << " " << c.value2;
        EXPECT_EQ(FactCompare(b, a), c.expected);
        FactDestroy(&a);
        FactDestroy(&b);
    }
}

TEST_F(KnowledgeTest, CompareReadsTextConceptsAsText)
{
    ConceptRecord* material = AddConcept("material");
    struct Case {
        const char* value1;
        const char* value2;
        int32_t expected;
    } cases[] = {
        {"brick", "brick", 0},
        {"brick", "stone", 1},
        {"2", "2.00", 1},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        FactRecord* a = MakeFact(material, 0, c.value1, 9);
        FactRecord* b = MakeFact(material, 0, c.value2, 9);
        EXPECT_EQ(FactCompare(a, b), c.expected) << c.value1 << " " << c.value2;
        EXPECT_EQ(FactCompare(b, a), c.expected);
        FactDestroy(&a);
        FactDestroy(&b);
    }
}

TEST_F(KnowledgeTest, LinkPutsKnownFactsInTheDocumentAndRuleFactsInTheirRule)
{
    FactRecord* known = MakeFact(occupancy, 0, "60", 9);
    FactRecord* premise = MakeFact(occupancy, 0, "60", 10);
    FactRecord* consequence = MakeFact(ventilation, 0, "2", 12);
    FactLink(known);
    FactLink(premise);
    FactLink(consequence);
    EXPECT_TRUE(Holds(g_document->facts, known));
    EXPECT_TRUE(Holds(occupancy->facts, known));
    EXPECT_TRUE(Holds(rule->premises, premise));
    EXPECT_TRUE(Holds(occupancy->facts, premise));
    EXPECT_FALSE(Holds(g_document->facts, premise));
    EXPECT_TRUE(Holds(rule->consequences, consequence));
    EXPECT_TRUE(Holds(ventilation->facts, consequence));
    EXPECT_EQ(g_document->facts->count, 1u);

    FactUnlink(known);
    FactUnlink(premise);
    EXPECT_FALSE(Holds(g_document->facts, known));
    EXPECT_FALSE(Holds(occupancy->facts, known));
    EXPECT_FALSE(Holds(rule->premises, premise));
    EXPECT_EQ(occupancy->facts->count, 0u);
    // Unlinked, they live on in their transactions; here the test frees them.
    FactDestroy(&known);
    FactDestroy(&premise);
}

TEST_F(KnowledgeTest, DestroyedRuleLeavesNoFactInAConcept)
{
    FactLink(MakeFact(occupancy, 0, "60", 10));
    FactLink(MakeFact(ventilation, 0, "2", 12));
    ASSERT_EQ(occupancy->facts->count, 1u);
    ListRemoveItem(g_document->rules, rule);
    RuleDestroy(&rule);
    EXPECT_EQ(rule, nullptr);
    EXPECT_EQ(occupancy->facts->count, 0u);
    EXPECT_EQ(ventilation->facts->count, 0u);
}

TEST_F(KnowledgeTest, DestroyedConceptLeavesNoDanglingConceptInItsFacts)
{
    FactRecord* premise = MakeFact(occupancy, 0, "60", 10);
    FactLink(premise);
    ListRemoveItem(g_document->concepts, occupancy);
    ConceptDestroy(&occupancy);
    EXPECT_EQ(premise->concept, nullptr);
    // The rule frees the fact later without touching the freed concept.
}

TEST_F(KnowledgeTest, ClearingTheDocumentsFactsFreesOnlyTheKnownFacts)
{
    FactLink(MakeFact(occupancy, 0, "60", 9));
    FactRecord* consequence = MakeFact(ventilation, 0, "2", 12);
    FactLink(consequence);
    ListAppend(g_document->facts, consequence);  // as inference lists a derived fact
    ListClear(g_document->facts);
    EXPECT_EQ(occupancy->facts->count, 0u);
    EXPECT_TRUE(Holds(rule->consequences, consequence));
    EXPECT_EQ(consequence->consequenceRule, rule);
    // A known fact still listed at document teardown is freed there too (leak check).
    FactLink(MakeFact(occupancy, 0, "70", 9));
}

}  // namespace
