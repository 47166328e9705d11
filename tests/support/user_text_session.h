#pragma once
// A fresh document with the script as the user's console has it: the keywords, the services,
// and the steps a text records going to the journal; put back as it was afterwards.
#include "model/document.h"
#include "script/script_cell.h"
#include "script/script_document.h"
#include "script/script_runner.h"
#include "tests/support/fake_services.h"
#include "tools/journal.h"
#include "tools/posted_steps.h"

struct UserTextSession {
    FakeServices fake;

    UserTextSession()
    {
        DocumentFollowScriptHooks();
        DocumentCreate(0);
        JournalInstall();
        ScriptInitKeywords();
        ScriptInstallServices();
        g_scriptPorts.document.recordStep = PostedStepRecord;
        g_scriptPorts.document.refreshBrowser = PostedBrowserRefresh;
    }
    ~UserTextSession()
    {
        g_scriptPorts.document = ScriptDocumentHooks{};
        DocumentDestroy();
        TransactionTypesReset();
    }
    UserTextSession(const UserTextSession&) = delete;
    UserTextSession& operator=(const UserTextSession&) = delete;
};
