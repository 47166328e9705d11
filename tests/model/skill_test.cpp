#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>

#include "model/element_id.h"
#include "base/random.h"
#include "model/skill.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"

namespace {

class SkillTest : public ModelTest {
protected:
    FakeServices services;
    uint32_t savedLimit = g_networkPassLimit;

    void TearDown() override
    {
        g_networkPassLimit = savedLimit;
        ModelTest::TearDown();
    }

    SkillRecord* NewSkill(int32_t p, int32_t c)
    {
        SkillRecord* s = SkillCopy(g_document->skillTemplate);
        s->premiseCount = p;
        s->consequenceCount = c;
        return s;
    }

    static void AddRow(SkillRecord* s, std::initializer_list<double> values)
    {
        double* row = static_cast<double*>(std::malloc(sizeof(double) * values.size()));
        size_t i = 0;
        for (double v : values) row[i++] = v;
        ListAppend(s->rows, row);
    }

    // A built network whose weights and biases are all 0.
    static LearningNetwork* ZeroNetwork(SkillRecord* s)
    {
        LearningNetwork* n = NetworkCreate();
        n->skill = s;
        EXPECT_EQ(NetworkBuild(n), 1);
        s->network = n;
        return n;
    }

    static Neuron& At(LearningNetwork* n, int32_t layer, uint32_t k) { return n->layers[layer].neurons[k]; }
};

TEST_F(SkillTest, TemplateDefaultsAndCopyLeavesTheLearningBehind)
{
    const SkillRecord* t = g_document->skillTemplate;
    EXPECT_EQ(t->kind, KIND_SKILL);
    EXPECT_EQ(t->premiseCount, 2);
    EXPECT_EQ(t->consequenceCount, 1);
    EXPECT_STREQ(t->name, "-");
    EXPECT_EQ(t->network, nullptr);
    EXPECT_EQ(t->position.w, 1.0);

    SkillRecord* s = NewSkill(2, 1);
    s->position = Vec4Make(3, 4, 0);
    AddRow(s, {0, 0, 0});
    AddRow(s, {1, 1, 1});
    g_networkPassLimit = 5;
    SkillTrain(s);
    ASSERT_NE(s->network, nullptr);
    SkillRecord* copy = SkillCopy(s);
    EXPECT_EQ(copy->network, nullptr);
    EXPECT_EQ(copy->rows->count, 0u);
    EXPECT_EQ(copy->finalError, 0.0);
    EXPECT_EQ(copy->premiseCount, 2);
    EXPECT_EQ(copy->position.x, 3.0);
    EXPECT_EQ(copy->task, root);
    SkillDestroy(&copy);
    SkillDestroy(&s);  // with its network and rows (leak check)
}

TEST_F(SkillTest, LinkUnlinkAndDestroyGiveTheIdBack)
{
    SkillRecord* s = NewSkill(2, 1);
    SkillLink(s);
    EXPECT_GE(ListIndexOf(group->members, s), 0);
    EXPECT_GE(ListIndexOf(root->elements, s), 0);
    EXPECT_GE(ListIndexOf(g_document->skills, s), 0);
    SkillUnlink(s);
    EXPECT_EQ(ListIndexOf(group->members, s), -1);
    EXPECT_EQ(ListIndexOf(root->elements, s), -1);
    EXPECT_EQ(ListIndexOf(g_document->skills, s), -1);
    int32_t id = s->id;
    SkillDestroy(&s);
    EXPECT_EQ(ElementFromId(id), nullptr);
}

TEST_F(SkillTest, TrainingWithoutRowsDoesNothing)
{
    SkillRecord* s = NewSkill(2, 1);
    SkillTrain(s);
    EXPECT_EQ(s->network, nullptr);
    EXPECT_TRUE(services.progress.empty());
    SkillDestroy(&s);
}

TEST_F(SkillTest, LogicalAndTrainsBelowTheErrorBound)
{
    SkillRecord* s = NewSkill(2, 1);
    for (auto row : {std::initializer_list<double>{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}}) AddRow(s, row);
    RandomSeed(7);
    g_networkPassLimit = 200000;
    SkillTrain(s);
    EXPECT_LT(s->finalError, 0.002);
    EXPECT_EQ(s->finalError, s->network->largestError);
    EXPECT_LT(services.progress.size(), 200001u);
    ASSERT_FALSE(services.progress.empty());
    EXPECT_EQ(services.progress.back(), 0);

    // The trained skill answers (1, 1) from the script variables.
    g_variableCount = 12;
    VariablesReset();
    g_variables[0] = 1.0;
    g_variables[1] = 1.0;
    SkillApply(s);
    EXPECT_GT(g_variables[2], 0.99);
    SkillDestroy(&s);
}

// The same premises with opposite consequences can never be learnt.
class UnlearnableSkillTest : public SkillTest {
protected:
    SkillRecord* s = nullptr;
    void SetUp() override
    {
        SkillTest::SetUp();
        s = NewSkill(1, 1);
        AddRow(s, {1, 0});
        AddRow(s, {1, 1});
        RandomSeed(1);
    }
    void TearDown() override
    {
        SkillDestroy(&s);
        SkillTest::TearDown();
    }
};

TEST_F(UnlearnableSkillTest, EscapeStopsTrainingAtTheEndOfAPass)
{
    services.escapeAfterPolls = 2;  // held from the third pass on
    SkillTrain(s);
    EXPECT_EQ(services.escapePolls, 3);
    ASSERT_EQ(services.progress.size(), 4u);  // one report per pass, then 0
    EXPECT_EQ(services.progress.back(), 0);
    EXPECT_GT(s->finalError, 0.002);
}

TEST_F(UnlearnableSkillTest, PassLimitStopsTrainingWithoutEscape)
{
    g_networkPassLimit = 40;
    SkillTrain(s);
    EXPECT_EQ(services.progress.size(), 41u);
    EXPECT_EQ(services.progress.back(), 0);
}

TEST_F(SkillTest, ProgressIsReportedFromTheLastSamplesErrorSum)
{
    SkillRecord* s = NewSkill(1, 1);
    AddRow(s, {0, 0.85});  // output 0.5 with zero weights: an error sum of 0.35
    ZeroNetwork(s);
    g_networkPassLimit = 1;
    NetworkTrain(s->network);
    EXPECT_NEAR(s->network->errorSum, 0.35, 1e-12);
    EXPECT_EQ(services.progress, (std::vector<int>{65, 0}));

    // Above 1.0 nothing is reported but the closing 0.
    SkillRecord* wide = NewSkill(1, 2);
    AddRow(wide, {0, 1.2, 1.2});
    ZeroNetwork(wide);
    services.progress.clear();
    NetworkTrain(wide->network);
    EXPECT_NEAR(wide->network->errorSum, 1.4, 1e-12);
    EXPECT_EQ(services.progress, (std::vector<int>{0}));
    SkillDestroy(&wide);
    SkillDestroy(&s);
}

TEST_F(SkillTest, SampleCounterPastTheRestartRandomisesAgain)
{
    SkillRecord* s = NewSkill(1, 1);
    AddRow(s, {1, 0});
    LearningNetwork* n = ZeroNetwork(s);
    n->sampleCounter = NETWORK_RESTART_SAMPLES;
    g_networkPassLimit = 1;
    RandomSeed(3);
    NetworkTrain(n);
    EXPECT_EQ(n->sampleCounter, 1u);
    EXPECT_NE(At(n, 0, 0).weights[0], 0.0);
    SkillDestroy(&s);
}

TEST_F(SkillTest, NegativeHiddenNetGivesValueAndDeltaZero)
{
    SkillRecord* s = NewSkill(2, 1);
    AddRow(s, {1, 1, 1});
    LearningNetwork* n = ZeroNetwork(s);
    NetworkRandomise(n);
    At(n, 1, 0).bias = -100.0;  // hidden neuron 0 of the first hidden layer
    n->inputs[0] = static_cast<double*>(s->rows->head->item);
    n->targets[0] = n->inputs[0] + 2;
    NetworkSetInputs(n, 0);
    NetworkForward(n);
    EXPECT_LT(At(n, 1, 0).net, 0.0);
    EXPECT_EQ(At(n, 1, 0).value, 0.0);
    NetworkError(n, 0);
    NetworkBackward(n, 0);
    EXPECT_EQ(At(n, 1, 0).delta, 0.0);
    EXPECT_EQ(At(n, 0, 0).changes[0], 0.0);
    EXPECT_NE(At(n, 1, 1).delta, 0.0);
    SkillDestroy(&s);
}

TEST_F(SkillTest, ApplyNeedsRoomForInputsAndOutputsInTheVariables)
{
    g_variableCount = 12;
    VariablesReset();
    SkillRecord* big = NewSkill(10, 3);
    SkillApply(big);  // no network yet
    ZeroNetwork(big);
    SkillApply(big);
    for (int32_t i = 0; i < 12; i++) EXPECT_EQ(g_variables[i], 1.0) << i;

    SkillRecord* fits = NewSkill(9, 3);
    ZeroNetwork(fits);
    SkillApply(fits);
    for (int32_t i = 0; i < 9; i++) EXPECT_EQ(g_variables[i], 1.0) << i;
    for (int32_t i = 9; i < 12; i++) EXPECT_EQ(g_variables[i], 0.5) << i;  // logistic of 0

    // Counts edited after training do not make it read or write past the network.
    fits->premiseCount = 11;
    g_variables[9] = 1.0;
    SkillApply(fits);
    EXPECT_EQ(g_variables[9], 0.5);
    SkillDestroy(&big);
    SkillDestroy(&fits);
}

}  // namespace
