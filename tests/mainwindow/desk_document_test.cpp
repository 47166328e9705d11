#include <fstream>
#include <functional>
#include <iterator>

#include <wx/statusbr.h>
#include <wx/weakref.h>

#include "desk_commands_support.h"
#include "window_language.h"
#include "base/view_bits.h"
#include "mainwindow/command_ids.h"
#include "reports/qo_report_page.h"

namespace {

std::string Slurp(const wxString& path)
{
    std::ifstream in(path.fn_str(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool HasFloorNamed(const char* name)
{
    for (const FloorRecord* floor : ListItems<const FloorRecord>(g_document->floors)) {
        const char* text = floor->attributes->count ? ListItemAs<const char>(floor->attributes, 0) : "";
        if (std::strcmp(text, name) == 0) return true;
    }
    return false;
}

}  // namespace

// The life of a project through the menus and the toolbar: saved under a name in any
// script to a new file, started anew, opened again and merged into itself.
TEST_F(DeskCommandsTest, NewSaveOpenAndMergeThroughTheMenusAndToolbar)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;

    Choose(d, wxID_NEW);
    EXPECT_EQ(d->GetTitle(), "Quenor Oskel - ");
    Edit(3, "Upper");

    // A never-saved project: Save asks for a file. The name is Arabic and the folder deep,
    // well past 256 characters in all.
    wxString deep = folder_.Path();
    for (int i = 0; i < 6; ++i) deep += wxFileName::GetPathSeparator() + wxString('d', 60);
    ASSERT_TRUE(wxFileName::Mkdir(deep, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const wxString file = deep + wxFileName::GetPathSeparator() + wxString::FromUTF8("\xD8\xA8\xD9\x8A\xD8\xAA.okf");
    ASSERT_GT(file.length(), 256u);
    prompts.files.push_back(file);
    Click(d, wxID_SAVE);
    ASSERT_TRUE(wxFileExists(file));
    EXPECT_EQ(d->GetTitle(), "Quenor Oskel - " + wxString::FromUTF8("\xD8\xA8\xD9\x8A\xD8\xAA"));
    EXPECT_EQ(PromptLine(d), "Save to a file ");
    EXPECT_EQ(wxString(DocumentPath(g_document)), file);
    EXPECT_EQ(JournalIsModified(), 0);

    // Saved: New asks nothing.
    Click(d, wxID_NEW);
    EXPECT_FALSE(HasFloorNamed("Upper"));
    EXPECT_EQ(d->GetTitle(), "Quenor Oskel - ");

    prompts.files.push_back(file);
    Choose(d, wxID_OPEN);
    EXPECT_TRUE(HasFloorNamed("Upper"));
    EXPECT_EQ(d->GetTitle(), "Quenor Oskel - " + wxString::FromUTF8("\xD8\xA8\xD9\x8A\xD8\xAA"));
    EXPECT_EQ(g_document->currentTool, 53);
    const uint32_t floors = g_document->floors->count;

    // A merge adds the file's floors, keeps the title and counts as a change: Close asks.
    prompts.files.push_back(file);
    Choose(d, CMD_MERGE);
    EXPECT_GT(g_document->floors->count, floors);
    EXPECT_EQ(wxString(DocumentPath(g_document)), file);
    EXPECT_EQ(JournalIsModified(), 1);

    // Save writes back to the opened file without asking.
    const std::string before = Slurp(file);
    Choose(d, wxID_SAVE);
    EXPECT_NE(Slurp(file), before);
    EXPECT_EQ(JournalIsModified(), 0);
    EXPECT_EQ(prompts.asked.size(), 3u);  // three file dialogs and no question
}

// After New and Open the scale field reads the plan's scale, the view the user draws in,
// while the document's active view is one without a scale of its own (the schedule).
TEST_F(DeskCommandsTest, NewAndOpenShowThePlansScale)
{
    TestDesk desk;
    ScriptedPrompts prompts;
    qoDesk* d = desk.desk;
    const auto scaleField = [d] { return d->GetStatusBar()->GetStatusText(4); };
    Choose(d, wxID_NEW);
    EXPECT_EQ(scaleField(), "Scale 1/136");
    // Saved zoomed in twice as far, then a new document and the saved one opened again.
    Mat4Scaling(&g_document->transforms[0].view, 0.2, 0.2, 0.2);
    const wxString file = folder_.File("zoomed.okf");
    prompts.files.push_back(file);
    Choose(d, wxID_SAVE);
    Choose(d, wxID_NEW);
    EXPECT_EQ(scaleField(), "Scale 1/136");
    prompts.files.push_back(file);
    Choose(d, wxID_OPEN);
    EXPECT_NE(g_document->activeViewKind, static_cast<int32_t>(VIEW_PLAN));
    EXPECT_EQ(scaleField(), "Scale 1/68");
}

// Unsaved work survives every way a save offer can fail to save: a cancelled dialog and
// a write that cannot happen (a folder that is a regular file, which even root cannot
// write into).
TEST_F(DeskCommandsTest, AFailedOrCancelledSaveKeepsTheUnsavedWork)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    folder_.Write("plain", "not a folder");
    const wxString impossible = folder_.File("plain") + wxFileName::GetPathSeparator() + "p.okf";
    const struct {
        const char* what;
        int command;
        wxString file;  // the Save-as answer; "" cancels the dialog
    } cases[] = {
        {"New, Save as cancelled", wxID_NEW, ""},
        {"New, write fails", wxID_NEW, impossible},
        {"Open, Save as cancelled", wxID_OPEN, ""},
        {"Merge, write fails", CMD_MERGE, impossible},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompts prompts;
        Edit(9, "Unsaved");
        prompts.answers.push_back(ANSWER_YES);
        prompts.files.push_back(c.file);
        Choose(d, c.command);
        EXPECT_TRUE(HasFloorNamed("Unsaved"));
        EXPECT_EQ(JournalIsModified(), 1);
        EXPECT_EQ(prompts.asked.size(), 2u);  // the offer and the Save-as dialog, nothing more
        if (!c.file.empty()) {
            EXPECT_EQ(PromptLine(d), "Alert! Unable to save to the given file  ");
        }
    }
}

TEST_F(DeskCommandsTest, CloseStaysOpenUnlessTheWorkIsSavedOrLetGo)
{
    TestDesk desk;
    wxWeakRef<qoDesk> d(desk.desk);
    Edit(9, "Unsaved");
    const struct {
        const char* what;
        std::vector<SaveAnswer> answers;
        std::vector<wxString> files;
    } staying[] = {
        {"Cancel", {ANSWER_CANCEL}, {}},
        {"Yes, then the Save-as dialog cancelled", {ANSWER_YES}, {""}},
    };
    for (const auto& c : staying) {
        SCOPED_TRACE(c.what);
        ScriptedPrompts prompts;
        prompts.answers.assign(c.answers.begin(), c.answers.end());
        prompts.files.assign(c.files.begin(), c.files.end());
        Choose(d, wxID_EXIT);
        ASSERT_TRUE(RunEventsUntilSettled());
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->IsShown());
        EXPECT_TRUE(HasFloorNamed("Unsaved"));
    }
    // No lets the work go and the window closes.
    ScriptedPrompts prompts;
    prompts.answers.push_back(ANSWER_NO);
    Choose(d, wxID_EXIT);
    EXPECT_TRUE(RunEventsUntil([&] { return !d; }));
}

TEST_F(DeskCommandsTest, ADroppedFileOpensUnlessConnected)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    AddFloor(4, "Dropped");
    const wxString file = folder_.File("dropped.okf");
    ASSERT_EQ(ProjectFileWrite(file.wc_str()), 1);
    wxCommandEvent fresh;
    d->OnNew(fresh);
    ASSERT_FALSE(HasFloorNamed("Dropped"));

    // The event takes the list over.
    auto files = [&] { return new wxString[2]{file, folder_.File("ignored.okf")}; };
    {
        ScriptedPrompts prompts;
        g_document->connected = 1;
        wxDropFilesEvent drop(wxEVT_DROP_FILES, 2, files());
        d->ProcessWindowEvent(drop);
        ASSERT_EQ(prompts.told.size(), 1u);
        EXPECT_EQ(prompts.told[0], "Disconnect from server");
        EXPECT_FALSE(HasFloorNamed("Dropped"));
        g_document->connected = 0;
    }
    wxDropFilesEvent drop(wxEVT_DROP_FILES, 2, files());
    d->ProcessWindowEvent(drop);
    EXPECT_TRUE(HasFloorNamed("Dropped"));
    EXPECT_EQ(d->GetTitle(), "Quenor Oskel - dropped");
}

// Whatever replaces or extends the document lets go of the previous project's report: the
// report page says there is none, and the HTML export has nothing of it left to write.
TEST_F(DeskCommandsTest, EveryLifeCycleCommandLetsGoOfThePreviousReport)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    const wxString file = folder_.File("next.okf");
    ASSERT_EQ(ProjectFileWrite(file.wc_str()), 1);
    const struct {
        const char* what;
        std::function<void()> run;
        bool asksForFile;
    } cases[] = {
        {"New", [&] { Choose(d, wxID_NEW); }, false},
        {"Open", [&] { Choose(d, wxID_OPEN); }, true},
        {"Drop", [&] {
             wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, new wxString[1]{file});
             d->ProcessWindowEvent(drop);
         }, false},
        {"Merge", [&] { Choose(d, CMD_MERGE); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedPrompts prompts;
        if (c.asksForFile) prompts.files.push_back(file);
        Choose(d, CMD_THERMAL_PERFORMANCE);
        qoReportPage* page = d->GetReportPage();
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->ToText().Find("Thermal performance"), wxNOT_FOUND);
        ASSERT_STRNE(g_replyBuffer, "");
        c.run();
        EXPECT_EQ(page->ToText().Trim(false).Trim(true), "There is no available report yet!");
        EXPECT_STREQ(g_replyBuffer, "") << "the export would write the previous project's report";
    }
}

// A file saved in another language rebuilds the interface in that language, once its
// script has run; a file of the same language and panes keeps the interface.
TEST_F(DeskCommandsTest, OpenRebuildsOnlyForAnotherLanguageOrOtherPanes)
{
    TestDesk desk;
    qoDesk* d = desk.desk;
    ScriptedPrompts prompts;
    const wxString english = folder_.File("english.okf");
    const wxString french = folder_.File("french.okf");
    ASSERT_EQ(ProjectFileWrite(english.wc_str()), 1);
    g_language = 3;
    ASSERT_EQ(ProjectFileWrite(french.wc_str()), 1);
    g_language = 2;

    wxMenuBar* bar = d->GetMenuBar();
    prompts.files.push_back(english);
    Choose(d, wxID_OPEN);
    EXPECT_EQ(d->GetMenuBar(), bar);

    prompts.files.push_back(french);
    Choose(d, wxID_OPEN);
    EXPECT_EQ(g_language, 3);
    EXPECT_NE(d->GetMenuBar(), bar);
    EXPECT_EQ(d->GetAuiManager().GetPane("Floor canvas").caption, qoApplication::GetMessage(152));
    EXPECT_EQ(d->GetTitle(), qoApplication::GetMessage(0) + "french");

    // A merge of the English file keeps the French interface.
    bar = d->GetMenuBar();
    prompts.files.push_back(english);
    Choose(d, CMD_MERGE);
    EXPECT_EQ(g_language, 3);
    EXPECT_EQ(d->GetMenuBar(), bar);
}

// A project saved in another language turns the whole window into that language, whether
// it is chosen with Open or dropped on the window: menus, tools pane, pane captions,
// browser and title alike, in either direction.
TEST_F(DeskCommandsTest, AProjectOfAnotherLanguageTurnsTheWholeWindowIntoIt)
{
    const wxString arabic = folder_.File("arabic.okf");
    const wxString english = folder_.File("english.okf");
    g_language = 1;
    ASSERT_EQ(ProjectFileWrite(arabic.wc_str()), 1);
    g_language = 2;
    ASSERT_EQ(ProjectFileWrite(english.wc_str()), 1);
    const struct {
        const char* how;
        bool drop;
        int32_t before;
        const wxString* file;
        int32_t after;
    } cases[] = {
        {"Open Arabic in English", false, 2, &arabic, 1},
        {"Open English in Arabic", false, 1, &english, 2},
        {"Drop Arabic on English", true, 2, &arabic, 1},
        {"Drop English on Arabic", true, 1, &english, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        g_language = c.before;
        TestDesk desk;
        ASSERT_EQ(PartsNotIn(desk.desk, c.before), std::vector<std::string>{});
        ScriptedPrompts prompts;
        if (c.drop) {
            wxDropFilesEvent drop(wxEVT_DROP_FILES, 1, new wxString[1]{*c.file});
            desk.desk->ProcessWindowEvent(drop);
        } else {
            prompts.files.push_back(*c.file);
            Choose(desk.desk, wxID_OPEN);
        }
        EXPECT_EQ(g_language, c.after);
        EXPECT_EQ(PartsNotIn(desk.desk, c.after), std::vector<std::string>{});
        EXPECT_TRUE(RunEventsUntilSettled());
    }
}
