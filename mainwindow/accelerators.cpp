#include "mainwindow/accelerators.h"

#include <wx/defs.h>
#include <wx/event.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/textentry.h>

#include "mainwindow/commands.h"
#include "mainwindow/desk.h"
#include "model/messages.h"

namespace {

// The keys that wxGTK gives by itself to menu items with stock ids (New, Open, Save, Save
// as, Print, Review, Quit). Only our table binds keys, so these are stopped unless it
// holds them.
const struct {
    int flags;
    int key;
} kToolkitMenuKeys[] = {
    {wxACCEL_CTRL, 'N'}, {wxACCEL_CTRL, 'O'}, {wxACCEL_CTRL, 'S'}, {wxACCEL_CTRL | wxACCEL_SHIFT, 'S'},
    {wxACCEL_CTRL, 'P'}, {wxACCEL_CTRL | wxACCEL_SHIFT, 'P'}, {wxACCEL_CTRL, 'Q'},
};

int KeyFlags(const wxKeyEvent& event)
{
    return (event.ControlDown() ? wxACCEL_CTRL : 0) | (event.AltDown() ? wxACCEL_ALT : 0) |
           (event.ShiftDown() ? wxACCEL_SHIFT : 0);
}

// Whether a key must do nothing: its command's menu item is disabled, or it is one of
// the keys that the toolkit would bind to a stock menu item on its own while the table
// leaves it free.
bool KeyIsStopped(const wxAcceleratorTable& table, const wxMenuBar* bar, const wxKeyEvent& event)
{
    const int command = table.GetCommand(event);
    if (command != -1) {
        const wxMenuItem* item = bar ? bar->FindItem(command) : nullptr;
        return item && !item->IsEnabled();
    }
    const int flags = KeyFlags(event);
    for (const auto& key : kToolkitMenuKeys) {
        if (key.flags == flags && key.key == event.GetKeyCode()) return true;
    }
    return false;
}

// Whether the window that has the focus edits text: a text field of any kind (the
// console, the script editor, the entry of a combo box) or a cell editor of a grid.
bool WindowEditsText(const wxWindow* window)
{
    if (dynamic_cast<const wxTextEntryBase*>(window)) return true;
    for (const wxWindow* w = window; w && !w->IsTopLevel(); w = w->GetParent()) {
        const auto* grid = wxDynamicCast(w, wxGrid);
        if (grid && grid->IsCellEditControlShown()) return true;
    }
    return false;
}

// A grid whose cell is selected: typing starts editing the cell, as in any grid, and
// Ctrl+A, C, V and X act on it (the inspector does), so those keys stay with it.
bool WindowHoldsSelectedCell(const wxWindow* window)
{
    for (const wxWindow* w = window; w && !w->IsTopLevel(); w = w->GetParent()) {
        const auto* grid = wxDynamicCast(w, wxGrid);
        if (grid) return grid->GetGridCursorRow() >= 0 && grid->GetGridCursorCol() >= 0;
    }
    return false;
}

bool KeyActsOnCell(int flags, int key)
{
    if (!(flags & (wxACCEL_CTRL | wxACCEL_ALT))) return true;
    if ((flags & ~wxACCEL_SHIFT) != wxACCEL_CTRL) return false;
    return key == 'A' || key == 'C' || key == 'V' || key == 'X';
}

std::array<AcceleratorSpec, ACCELERATOR_COUNT> CommandKeys()
{
    std::array<AcceleratorSpec, ACCELERATOR_COUNT> keys{};
    size_t count = 0;
    for (size_t i = 0; i < g_commandCount && count < ACCELERATOR_COUNT; ++i) {
        const Command& command = g_commands[i];
        if (command.keyFlags) keys[count++] = {command.keyFlags, command.key, command.arabicKey, command.id};
    }
    return keys;
}

}  // namespace

const std::array<AcceleratorSpec, ACCELERATOR_COUNT> g_accelerators = CommandKeys();

bool KeyEditsText(int flags, int key)
{
    if (!(flags & (wxACCEL_CTRL | wxACCEL_ALT))) return true;
    if ((flags & ~wxACCEL_SHIFT) != wxACCEL_CTRL) return false;
    switch (key) {
    case 'A': case 'C': case 'V': case 'X': case 'Z': case 'Y': return true;
    default: return false;
    }
}

void AcceleratorEntriesFor(int32_t language, wxAcceleratorEntry entries[ACCELERATOR_COUNT])
{
    for (size_t i = 0; i < ACCELERATOR_COUNT; ++i) {
        const AcceleratorSpec& spec = g_accelerators[i];
        entries[i].Set(spec.flags, language == 1 ? spec.arabicKey : spec.key, spec.id);
    }
}

void qoDesk::BuildAccelerators()
{
    SetAcceleratorTable(wxNullAcceleratorTable);
    wxAcceleratorEntry entries[ACCELERATOR_COUNT];
    AcceleratorEntriesFor(g_language, entries);
    SetAcceleratorTable(wxAcceleratorTable(ACCELERATOR_COUNT, entries));
    // The keys pass here before the table and the toolkit see them.
    Unbind(wxEVT_CHAR_HOOK, &qoDesk::OnAcceleratorKey, this);
    Bind(wxEVT_CHAR_HOOK, &qoDesk::OnAcceleratorKey, this);
}

void qoDesk::OnAcceleratorKey(wxKeyEvent& event)
{
    const wxAcceleratorTable* table = GetAcceleratorTable();
    // A key that edits text stays with the field being edited, whatever the table binds to
    // it and whether or not its command is enabled. The toolkit still looks the key up in
    // the table after this hook and sends the command: that command is declined, so that
    // the key goes on to the field.
    const wxWindow* focus = wxDynamicCast(event.GetEventObject(), wxWindow);
    const int flags = KeyFlags(event);
    if ((KeyEditsText(flags, event.GetKeyCode()) && WindowEditsText(focus)) ||
        (KeyActsOnCell(flags, event.GetKeyCode()) && WindowHoldsSelectedCell(focus))) {
        m_declinedKeyCommand = table ? table->GetCommand(event) : -1;
        if (m_declinedKeyCommand != -1) CallAfter([this] { m_declinedKeyCommand = -1; });
        event.Skip();
        return;
    }
    if (table && KeyIsStopped(*table, GetMenuBar(), event)) return;
    event.Skip();
}

bool qoDesk::DeclinesKeyCommand(const wxCommandEvent& event)
{
    // The toolkit sends a key's command with no event object, as a menu command and, when
    // that is declined, as a button click; menu items, tools and buttons name themselves.
    if (m_declinedKeyCommand == -1 || event.GetId() != m_declinedKeyCommand || event.GetEventObject()) return false;
    if (event.GetEventType() == wxEVT_BUTTON) m_declinedKeyCommand = -1;
    return true;
}
