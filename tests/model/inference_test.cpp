/*
 * Runs InferExpertise on small sets of concepts, facts and rules and compares the text it leaves
 * in g_replyBuffer. The fixture builds a fresh g_document before a test and destroys it
 * afterwards; the static helpers fill that document, so they depend on SetUp having run. A test
 * states what is known, adds rules in the order they should be tried, calls InferExpertise and
 * reads the reply. An empty reply means that no rule fired, while a bare heading means that one
 * fired without anything to show.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/services.h"
#include "model/concept.h"
#include "model/document.h"
#include "model/fact.h"
#include "model/inference.h"
#include "model/messages.h"
#include "model/rule.h"

namespace {

class InferenceTest : public ::testing::Test {
protected:
    int32_t savedLanguage = 0;

    void SetUp() override
    {
        // g_language is a global that outlives the test, so its old value is kept here for
        // TearDown to put back.
        savedLanguage = g_language;
        g_language = 2;
        DocumentCreate(0);
        ASSERT_NE(g_document, nullptr);
    }

    void TearDown() override
    {
        DocumentDestroy();
        g_language = savedLanguage;
    }

    static ConceptRecord* Concept(const char* name, int32_t type = 1, int32_t display = 1)
    {
        ConceptRecord* c = ConceptCreate();
        std::strcpy(c->name, name);
        c->type = type;
        c->display = display;
        ListAppend(g_document->concepts, c);
        return c;
    }

    static FactRecord* Fact(ConceptRecord* c, const char* value, int32_t flags, RuleRecord* rule = nullptr,
                            int32_t relation = 0)
    {
        FactRecord* f = FactCreate();
        f->concept = c;
        f->relation = relation;
        std::strcpy(f->value, value);
        f->flags = flags;
        // The rule is stored in the field that matches the role bit in flags. A known fact passes
        // no rule, and both pointers are then left as FactCreate set them.
        if (flags & FACT_PREMISE) f->premiseRule = rule;
        if (flags & FACT_CONSEQUENCE) f->consequenceRule = rule;
        // Linking comes last, once the concept, value, flags and rule are filled in.
        FactLink(f);
        return f;
    }

    static void Known(ConceptRecord* c, const char* value, int32_t relation = 0) { Fact(c, value, 9, nullptr, relation); }

    // A rule "premise => consequence" appended to the document's rules.
    static RuleRecord* Rule(ConceptRecord* p, const char* pv, ConceptRecord* q, const char* qv, int32_t relation = 0)
    {
        RuleRecord* r = RuleCreate();
        ListAppend(g_document->rules, r);
        // The relation belongs to the premise; the consequence is made with relation 0.
        Fact(p, pv, 10, r, relation);
        Fact(q, qv, 12, r);
        return r;
    }

    static std::string Conclusion(const char* lines) { return std::string("Conclusion:\n") + lines; }
};

TEST_F(InferenceTest, ListsTheDerivedFactsOfDisplayedConcepts)
{
    ConceptRecord* occupancy = Concept("occupancy");
    ConceptRecord* ventilation = Concept("ventilation");
    Known(occupancy, "60");
    Rule(occupancy, "60", ventilation, "2");
    // Counted after the setup, so the facts of the rule and the known fact are already in it. An
    // equal count afterwards shows that the derived fact does not stay in the document.
    uint32_t before = g_document->facts->count;
    InferExpertise();
    EXPECT_EQ(std::string(g_replyBuffer), Conclusion("ventilation = 2.00\n"));
    EXPECT_EQ(g_document->facts->count, before);
}

TEST_F(InferenceTest, WalksTheRulesOnceInTheirOrder)
{
    ConceptRecord* a = Concept("a");
    ConceptRecord* b = Concept("b");
    ConceptRecord* c = Concept("c");
    Known(a, "1");
    RuleRecord* r1 = Rule(a, "1", b, "1");
    RuleRecord* r2 = Rule(b, "1", c, "1");
    InferExpertise();
    // The latest conclusion comes first: r1 derives b, r2 can then use b to derive c, and c is
    // listed above b.
    EXPECT_EQ(std::string(g_replyBuffer), Conclusion("c = 1.00\nb = 1.00\n"));

    // R2 before R1: b is not known yet when R2 is tried.
    ListRemoveItem(g_document->rules, r1);
    // Appending puts r1 at the tail, so the order is now r2, r1. A second pass over the rules
    // would derive c as well. The result also shows that b from the first run was forgotten, since
    // r2 would otherwise have fired.
    ListAppend(g_document->rules, r1);
    (void)r2;
    InferExpertise();
    EXPECT_EQ(std::string(g_replyBuffer), Conclusion("b = 1.00\n"));
}

TEST_F(InferenceTest, MatchesRelationsAsCodesAndTextsAsTexts)
{
    ConceptRecord* load = Concept("load");
    ConceptRecord* material = Concept("material", 0);
    ConceptRecord* finish = Concept("finish", 0);
    ConceptRecord* hidden = Concept("hidden", 1, 0);
    struct Case {
        ConceptRecord* known;
        const char* knownValue;
        int32_t knownRelation;
        ConceptRecord* premise;
        const char* premiseValue;
        int32_t premiseRelation;
        ConceptRecord* consequence;
        // Lines expected under the heading. An empty string means that the whole reply is empty,
        // heading included.
        const char* expected;
    } cases[] = {
        {load, "5", 3, load, "5", 3, finish, "finish = plaster\n"},
        {load, "7", 0, load, "5", 3, finish, ""},
        {material, "brick", 0, material, "brick", 0, finish, "finish = plaster\n"},
        {material, "stone", 0, material, "brick", 0, finish, ""},  // two words are not equal
        {load, "5", 0, load, "5", 0, hidden, "|"},
    };
    for (const Case& c : cases) {
        // The concepts serve all cases, but rules and facts are cleared so that a fact known in
        // one case cannot satisfy the premise of the next.
        ListClear(g_document->rules);
        ListClear(g_document->facts);
        Known(c.known, c.knownValue, c.knownRelation);
        Rule(c.premise, c.premiseValue, c.consequence, c.consequence == finish ? "plaster" : "1", c.premiseRelation);
        InferExpertise();
        // "|": a rule fired but derived nothing displayed.
        std::string expected = std::strcmp(c.expected, "|") == 0 ? Conclusion("")
                               : *c.expected                    ? Conclusion(c.expected)
                                                                : std::string();
        EXPECT_EQ(std::string(g_replyBuffer), expected) << c.knownValue << " " << c.premiseValue;
    }
}

TEST_F(InferenceTest, ALongConclusionOutgrowsTheBuffer)
{
    ConceptRecord* trigger = Concept("trigger");
    std::string name(200, 'x');
    ConceptRecord* wide = Concept(name.c_str());
    Known(trigger, "1");
    // Each rule adds a line of 200 + 8 = 208 characters, so the reply comes to about twice
    // REPLY_BUFFER_SIZE. The rules share one consequence, and the length check expects a line for
    // each of them: repeated conclusions are not merged.
    int32_t rules = 2 * REPLY_BUFFER_SIZE / 200;
    for (int32_t i = 0; i < rules; i++) Rule(trigger, "1", wide, "1");
    InferExpertise();
    size_t line = name.size() + std::strlen(" = 1.00\n");
    EXPECT_EQ(std::strlen(g_replyBuffer), std::strlen("Conclusion:\n") + rules * line);
    // With no rules left the long reply must give way to an empty one, not linger from the
    // previous call.
    ListClear(g_document->rules);
    InferExpertise();
    EXPECT_STREQ(g_replyBuffer, "");
}

}  // namespace
