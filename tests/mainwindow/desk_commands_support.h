#pragma once
// The main window driven as a user drives it: commands sent from their menu items or
// toolbar tools, the questions of the commands answered from a script of answers, and a
// real document with its journal and interpreter.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>

#include "../app/app_test_support.h"
#include "app/status_services.h"
#include "base/services.h"
#include "mainwindow/browser_rows.h"
#include "mainwindow/command_ids.h"
#include "model/io/project_file.h"
#include "model/messages.h"
#include "project_fixture.h"
#include "script/script_runner.h"
#include "tests/gui_support/screen.h"
#include "tools/journal.h"
#include "widgets/prompts.h"

// What became of a key pressed in `window`.
enum KeyFate { KEY_STOPPED, KEY_RAN_COMMAND, KEY_REACHED_WINDOW };

// A key press delivered as wxGTK delivers it: the char hook first, which may keep the key;
// then the first accelerator table found from the window up to its frame, whose command
// goes as a menu command and, when nothing takes it, as a button click; else the key goes
// on to the window itself.
inline KeyFate PressKey(wxWindow* window, int flags, int key)
{
    wxKeyEvent press(wxEVT_KEY_DOWN);
    press.m_keyCode = key;
    press.SetControlDown((flags & wxACCEL_CTRL) != 0);
    press.SetAltDown((flags & wxACCEL_ALT) != 0);
    press.SetShiftDown((flags & wxACCEL_SHIFT) != 0);
    press.SetEventObject(window);
    wxKeyEvent hook(wxEVT_CHAR_HOOK, press);
    hook.SetEventObject(window);
    if (window->ProcessWindowEvent(hook) && !hook.IsNextEventAllowed()) return KEY_STOPPED;
    for (wxWindow* w = window; w; w = w->GetParent()) {
        const int command = w->GetAcceleratorTable()->GetCommand(press);
        if (command != -1) {
            wxCommandEvent menu(wxEVT_MENU, command);
            if (w->ProcessWindowEvent(menu)) return KEY_RAN_COMMAND;
            wxCommandEvent button(wxEVT_BUTTON, command);
            if (w->ProcessWindowEvent(button)) return KEY_RAN_COMMAND;
            break;
        }
        if (w->IsTopLevel()) break;
    }
    return KEY_REACHED_WINDOW;
}

// The answers the next questions get, in order, and what was asked.
struct ScriptedPrompts {
    std::deque<wxString> files;
    std::deque<SaveAnswer> answers;
    std::vector<wxString> asked;  // titles of file dialogs and texts of questions
    std::vector<wxString> told;
    std::vector<wxString> wildcards;  // the file types each file dialog offered
    std::vector<bool> cancelOffered;  // whether each question offered Cancel
    std::vector<SaveAnswer> byDefault;  // the answer Enter gives to each question

    static ScriptedPrompts*& Current()
    {
        static ScriptedPrompts* current = nullptr;
        return current;
    }
    ScriptedPrompts() : saved_(g_deskPrompts)
    {
        Current() = this;
        g_deskPrompts.chooseFile = [](wxWindow*, const wxString& title, const wxString& wildcard, long) {
            ScriptedPrompts* p = Current();
            p->asked.push_back(title);
            p->wildcards.push_back(wildcard);
            if (p->files.empty()) {
                ADD_FAILURE() << "unanswered file dialog " << title.utf8_string();
                return wxString();
            }
            wxString file = p->files.front();
            p->files.pop_front();
            return file;
        };
        g_deskPrompts.ask = [](const wxString& text, const wxString&, bool withCancel, SaveAnswer byDefault) {
            ScriptedPrompts* p = Current();
            p->asked.push_back(text);
            p->cancelOffered.push_back(withCancel);
            p->byDefault.push_back(byDefault);
            if (p->answers.empty()) {
                ADD_FAILURE() << "unanswered question " << text.utf8_string();
                return ANSWER_CANCEL;
            }
            SaveAnswer answer = p->answers.front();
            p->answers.pop_front();
            return answer;
        };
        g_deskPrompts.tell = [](const wxString& text, const wxString&) { Current()->told.push_back(text); };
    }
    ~ScriptedPrompts()
    {
        EXPECT_TRUE(files.empty()) << "file answers left over";
        EXPECT_TRUE(answers.empty()) << "answers left over";
        g_deskPrompts = saved_;
        Current() = nullptr;
    }

private:
    DeskPrompts saved_;
};

class DeskCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLanguage_ = g_language;
        savedViewMode_ = g_viewMode;
        g_language = 2;
        g_viewMode = VIEW_MODE_INITIAL;
        DisplayFlagsReset();
        InstallInterfaceServices();
        ScriptInstallServices();
        project_.reset(new ProjectDocument());
        JournalInstall();
    }
    void TearDown() override
    {
        project_.reset();
        ServicesReset();
        DisplayFlagsReset();
        g_language = savedLanguage_;
        g_viewMode = savedViewMode_;
    }

    // Chooses command `id` from its menu item, as a click does.
    static void Choose(qoDesk* desk, int id)
    {
        wxMenuItem* item = desk->GetMenuBar()->FindItem(id);
        ASSERT_NE(item, nullptr) << id;
        if (item->IsCheckable()) item->Check(!item->IsChecked());
        item->GetMenu()->SendEvent(id, item->IsCheckable() ? item->IsChecked() : -1);
    }
    // Clicks the tool `id` of the toolbar that holds it.
    static void Click(qoDesk* desk, int id)
    {
        wxAuiToolBar* holder = nullptr;
        for (const char* name : {"Generic toolbar", "Display toolbar"}) {
            auto* bar = wxDynamicCast(desk->GetAuiManager().GetPane(name).window, wxAuiToolBar);
            if (bar && bar->FindTool(id)) holder = bar;
        }
        ASSERT_NE(holder, nullptr) << id;
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(holder);
        if (holder->GetToolToggled(id) || (holder->FindTool(id)->GetKind() == wxITEM_CHECK)) {
            holder->ToggleTool(id, !holder->GetToolToggled(id));
            event.SetInt(holder->GetToolToggled(id) ? 1 : 0);
        }
        holder->ProcessWindowEvent(event);
    }

    static wxString PromptLine(qoDesk* desk) { return desk->GetStatusBar()->GetStatusText(1); }

    // A change outside the journal, marked as unsaved work.
    static FloorRecord* Edit(double level, const char* name)
    {
        FloorRecord* floor = AddFloor(level, name);
        JournalMarkUnsaved();
        return floor;
    }

    std::unique_ptr<ProjectDocument> project_;
    ScratchFolder folder_;

private:
    int32_t savedLanguage_ = 2;
    uint32_t savedViewMode_ = VIEW_MODE_INITIAL;
};
