#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "base/services.h"
#include "geometry/solar.h"
#include "model/document.h"
#include "model/floor.h"
#include "model/maquette.h"
#include "model/messages.h"
#include "model/part.h"
#include "model/selection.h"
#include "model/settings.h"
#include "script/script_cell.h"
#include "script/script_document.h"
#include "script/script_primitives.h"
#include "script/script_runner.h"
#include "tests/support/fake_services.h"

namespace {

class ScriptDocumentTest : public ::testing::Test {
protected:
    FakeServices fake;
    void SetUp() override
    {
        DocumentFollowScriptHooks();
        DocumentCreate(0);
    }
    void TearDown() override { DocumentDestroy(); }
};

TEST_F(ScriptDocumentTest, InterpreterReadsTheDocument)
{
    std::strcpy(g_document->scriptText, "(define x 1)");
    ASSERT_NE(g_scriptPorts.projectText, nullptr);
    EXPECT_STREQ(g_scriptPorts.projectText(), "(define x 1)");

    uint32_t count = 0;
    ASSERT_NE(g_scriptPorts.document.variables, nullptr);
    double* values = g_scriptPorts.document.variables(&count);
    EXPECT_EQ(values, g_variables);
    EXPECT_EQ(count, 12u);

    g_scriptPorts.document.setSnapStep(0.25, 0.5, 2);
    EXPECT_EQ(g_document->snapStep.x, 0.25);
    EXPECT_EQ(g_document->snapStep.z, 2);
    EXPECT_EQ(g_document->snapStep.w, 1);  // the schedule's step stays
    g_scriptPorts.document.setGridStep(3, 4, 5);
    EXPECT_EQ(g_document->grid.y, 4);
    EXPECT_EQ(g_document->grid.w, 1);  // the time step is the script's too

    int32_t year = 0, month = 0, day = 0;
    g_siteSun.month = 2;
    g_scriptPorts.document.siteDate(&year, &month, &day);
    EXPECT_EQ(year, g_siteSun.year);
    EXPECT_EQ(month, 2);

    // The parameter page is rebuilt for the variables tool, then the tool comes back.
    static int32_t toolSeen = 0;
    g_services.UpdateParameterPage = [] { toolSeen = g_document->currentTool; };
    g_scriptPorts.document.showVariables();
    EXPECT_EQ(toolSeen, 28);
    EXPECT_EQ(g_document->currentTool, 53);
}

TEST(ScriptDocumentHooks, DestroyTakesTheHooksBack)
{
    DocumentFollowScriptHooks();
    DocumentCreate(0);
    DocumentDestroy();
    EXPECT_EQ(g_scriptPorts.document.variables, nullptr);
    ASSERT_NE(g_scriptPorts.projectText, nullptr);
    EXPECT_STREQ(g_scriptPorts.projectText(), "");
}


// A library part's script defines a model procedure of its own. The maquette runs it and
// then gives the project its own definition back without re-running the project's script,
// whose top-level effects would otherwise repeat on every rebuild.
TEST_F(ScriptDocumentTest, MaquetteKeepsTheProjectsModelProcedureAcrossAPartScript)
{
    const int32_t language = g_language;
    g_language = 2;
    ScriptInstallServices();
    auto number = [](const wchar_t* name) {
        return ScriptLookupVariable(ScriptIntern(name), g_scriptGlobalEnv)->number;
    };
    std::strcpy(g_document->scriptText, "(state runs (+ runs 1)) (state model (function () (change built 1)))");
    ScriptEvaluateScript("(state runs 0) (state built 0) (state partBuilt 0)", 0);
    ScriptRunProjectScript();

    PartRecord* part = PartCreate();
    part->group = g_document->currentGroup;
    part->task = g_document->currentTask;
    part->floor = g_document->currentFloor;
    part->script = strdup("(state model (function () (change partBuilt (+ partBuilt 1))))");
    ListAppend(g_document->currentFloor->parts, part);
    MaquetteBuild();
    MaquetteBuild();
    EXPECT_EQ(number(L"partBuilt"), 2.0);
    EXPECT_EQ(number(L"runs"), 1.0);
    EXPECT_EQ(number(L"built"), 0.0);
    RunModelProcedure();  // the project's own procedure again
    EXPECT_EQ(number(L"built"), 1.0);
    EXPECT_EQ(number(L"partBuilt"), 2.0);

    ListRemoveItemFromTail(g_document->currentFloor->parts, part);
    PartDestroy(&part);
    g_language = language;
}

// While shared, a part's script sets the variables it runs with as alone: they are its part's
// values copied for the run, no copy's document, and the part keeps its own. The project's
// variables are the document's, saved with it: a run of the user's setting one is refused
// and said.
TEST_F(ScriptDocumentTest, WhileSharedAPartsScriptSetsItsOwnVariablesButNotTheProjects)
{
    const int32_t language = g_language;
    g_language = 2;
    ScriptInstallServices();
    ScriptEvaluateScript("(state partSeen 0)", 0);
    PartRecord* part = PartCreate();
    part->group = g_document->currentGroup;
    part->task = g_document->currentTask;
    part->floor = g_document->currentFloor;
    part->valueCount = 2;
    part->values = static_cast<double*>(std::malloc(2 * sizeof(double)));
    part->values[0] = 4;
    part->values[1] = 0;
    part->script = strdup("(state model (function () (بدول 2 (+ (بدول 1) 3)) "
                          "((function (t) (change t (* t 2)) (change partSeen t)) (بدول 2))))");
    ListAppend(g_document->currentFloor->parts, part);
    g_variables[0] = 1;
    const auto seen = [] { return ScriptLookupVariable(ScriptIntern(L"partSeen"), g_scriptGlobalEnv)->number; };
    for (int32_t connected : {0, 1}) {
        SCOPED_TRACE(connected);
        ScriptEvaluateScript("(change partSeen 0)", 0);
        g_document->connected = connected;
        fake.prompts.clear();
        MaquetteBuild();
        EXPECT_EQ(seen(), 14.0);
        EXPECT_TRUE(fake.prompts.empty() || fake.prompts.back().message != SCRIPT_CHANGE_WHILE_CONNECTED);
        EXPECT_EQ(part->values[0], 4.0);
        EXPECT_EQ(part->values[1], 0.0);
        EXPECT_EQ(g_variables[0], 1.0);
        g_document->connected = 0;
    }
    g_document->connected = 1;
    fake.prompts.clear();
    ScriptEvaluateScript("(بدول 1 9)", 0);
    g_document->connected = 0;
    EXPECT_EQ(g_variables[0], 1.0);
    ASSERT_FALSE(fake.prompts.empty());
    EXPECT_EQ(fake.prompts.back().message, SCRIPT_CHANGE_WHILE_CONNECTED);

    ListRemoveItemFromTail(g_document->currentFloor->parts, part);
    PartDestroy(&part);
    g_language = language;
}

}  // namespace
