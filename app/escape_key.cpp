#include "app/escape_key.h"

#include <algorithm>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/popupwin.h>
#include <wx/utils.h>
#include <wx/weakref.h>

#include "mainwindow/prompt_box.h"

bool EscapeKeyStep(EscapeKeyState* state, bool held, bool windowUp)
{
    if (!held) {
        state->swallowed = false;
        return false;
    }
    if (windowUp) state->swallowed = true;
    return !state->swallowed;
}

namespace {

EscapeKeyState s_state;

// The prompt box only shows what the prompt line cannot hold, often the very "press Escape
// to stop it" of the work under way: it goes at any key, and the Escape that put it away is
// still the user's for that work.
bool EscapePutsAway(wxPopupWindow* popup) { return popup && !dynamic_cast<qoPromptBox*>(popup); }

// Menus open, modal dialogs up and the popups of ours seen so far. Weak references: a
// window destroyed while up (its frame closed) does not hold Escape off for good.
class ClosableWindows : public wxEventFilter, public wxModalDialogHook {
public:
    bool Up()
    {
        Prune();
        if (!m_menus.empty() || m_modal > 0) return true;
        return std::any_of(m_popups.begin(), m_popups.end(), [](const wxWeakRef<wxPopupWindow>& p) {
            return p && p->IsShown() && EscapePutsAway(p.get());
        });
    }

    int FilterEvent(wxEvent& event) override
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_MENU_OPEN) {
            wxMenu* menu = static_cast<wxMenuEvent&>(event).GetMenu();
            if (menu && std::find(m_menus.begin(), m_menus.end(), menu) == m_menus.end()) m_menus.emplace_back(menu);
        } else if (type == wxEVT_MENU_CLOSE) {
            // The press that closes it is still the window's.
            Closing();
            wxMenu* menu = static_cast<wxMenuEvent&>(event).GetMenu();
            if (!menu) m_menus.clear();
            m_menus.erase(std::remove_if(m_menus.begin(), m_menus.end(),
                                         [menu](const wxWeakRef<wxMenu>& m) { return m.get() == menu; }),
                          m_menus.end());
        } else if (type == wxEVT_SHOW || type == wxEVT_CREATE) {
            wxPopupWindow* popup = dynamic_cast<wxPopupWindow*>(event.GetEventObject());
            if (EscapePutsAway(popup)) {
                if (type == wxEVT_SHOW && !static_cast<wxShowEvent&>(event).IsShown()) Closing();
                Prune();
                const auto same = [popup](const wxWeakRef<wxPopupWindow>& p) { return p.get() == popup; };
                if (std::none_of(m_popups.begin(), m_popups.end(), same)) m_popups.emplace_back(popup);
            }
        }
        return Event_Skip;
    }

    int Enter(wxDialog*) override
    {
        ++m_modal;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        Closing();
        if (m_modal > 0) --m_modal;
    }

private:
    void Closing() { EscapeKeyStep(&s_state, wxGetKeyState(WXK_ESCAPE), true); }
    void Prune()
    {
        m_menus.erase(std::remove_if(m_menus.begin(), m_menus.end(), [](const wxWeakRef<wxMenu>& m) { return !m; }),
                      m_menus.end());
        m_popups.erase(
            std::remove_if(m_popups.begin(), m_popups.end(), [](const wxWeakRef<wxPopupWindow>& p) { return !p; }),
            m_popups.end());
    }

    std::vector<wxWeakRef<wxMenu>> m_menus;
    std::vector<wxWeakRef<wxPopupWindow>> m_popups;
    int m_modal = 0;
};

ClosableWindows* s_windows = nullptr;

}  // namespace

void EscapeKeyWatch()
{
    if (s_windows) return;
    s_windows = new ClosableWindows;
    wxEvtHandler::AddFilter(s_windows);
    s_windows->Register();
}

bool EscapeClosableWindowUp() { return s_windows && s_windows->Up(); }

bool EscapeReadsDown(bool held) { return EscapeKeyStep(&s_state, held, EscapeClosableWindowUp()); }
