#include "mainwindow/menus.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/utils.h>

#include "app/application.h"
#include "mainwindow/desk.h"
#include "mainwindow/shortcut_hints.h"
#include "model/messages.h"
#include "base/services.h"

namespace {

constexpr wxItemKind NORMAL = wxITEM_NORMAL;
constexpr wxItemKind CHECK = wxITEM_CHECK;
constexpr MenuItemState ON = MENU_STATE_ENABLED;

#define SEPARATOR {wxID_SEPARATOR, MENU_NO_TEXT, MENU_NO_TEXT, wxITEM_NORMAL, MENU_STATE_ENABLED}

const MenuEntry kFile[] = {
    {wxID_NEW, 11, 13, NORMAL, ON},
    {wxID_OPEN, 14, 16, NORMAL, ON},
    {1020, 18, 19, NORMAL, ON},
    {wxID_SAVE, 21, 24, NORMAL, ON},
    {wxID_SAVEAS, 23, 24, NORMAL, ON},
    SEPARATOR,
    {1021, 27, 28, NORMAL, ON},
    // Enabled only while connected to the collaboration server.
    {1022, 32, 33, NORMAL, MENU_STATE_DISABLED},
    SEPARATOR,
    {1024, 34, 35, NORMAL, ON},
    {1025, 37, 38, NORMAL, ON},
    SEPARATOR,
    {1079, 730, 730, NORMAL, ON},
    {wxID_PRINT_SETUP, 40, 41, NORMAL, ON},
    {wxID_PREVIEW, 42, 43, NORMAL, ON},
    {wxID_PRINT, 44, 45, NORMAL, ON},
    SEPARATOR,
    {wxID_EXIT, 46, 47, NORMAL, ON},
};

const MenuEntry kModification[] = {
    {3, 49, 51, NORMAL, ON},
    {2, 53, 55, NORMAL, ON},
    SEPARATOR,
    {53, 60, 61, NORMAL, ON},
    {40, 66, 67, NORMAL, ON},
    {41, 72, 73, NORMAL, ON},
    {50, 78, 79, NORMAL, ON},
    {52, 92, 93, NORMAL, ON},
    {51, 84, 85, NORMAL, ON},
    {39, 98, 99, NORMAL, ON},
    {42, 105, 106, NORMAL, ON},
    {45, 117, 118, NORMAL, ON},
    {46, 123, 124, NORMAL, ON},
    {47, 129, 130, NORMAL, ON},
    SEPARATOR,
    {19, 241, 242, NORMAL, ON},
    {28, 248, 249, NORMAL, ON},
    SEPARATOR,
    {48, 135, 136, NORMAL, ON},
};

const MenuEntry kDisplay[] = {
    {1031, 152, 153, NORMAL, ON},
    {1032, 154, 155, NORMAL, ON},
    {1033, 156, 157, NORMAL, ON},
    {1034, 162, 163, NORMAL, ON},
    SEPARATOR,
    {1037, 197, 198, NORMAL, ON},
    {1038, 199, 200, NORMAL, ON},
    SEPARATOR,
    {54, 169, 170, NORMAL, ON},
    {55, 174, 175, NORMAL, ON},
    {56, 177, 178, NORMAL, ON},
    {57, 180, 181, NORMAL, ON},
    SEPARATOR,
    {58, 186, 187, NORMAL, ON},
    {16, 191, 192, NORMAL, ON},
    SEPARATOR,
    {34, 652, MENU_NO_TEXT, NORMAL, ON},
    {33, 645, MENU_NO_TEXT, NORMAL, ON},
    {35, 833, MENU_NO_TEXT, NORMAL, ON},
    {36, 693, MENU_NO_TEXT, NORMAL, ON},
    {37, 756, MENU_NO_TEXT, NORMAL, ON},
    SEPARATOR,
    {1040, 703, 703, CHECK, MENU_STATE_SWITCH},
    {1041, 714, 714, CHECK, MENU_STATE_SWITCH},
    {1042, 804, 804, CHECK, MENU_STATE_SWITCH},
    {1043, 860, 860, CHECK, MENU_STATE_SWITCH},
    {1044, 758, 758, CHECK, MENU_STATE_SWITCH},
    {1045, 873, 873, CHECK, MENU_STATE_SWITCH},
    {1046, 786, 786, CHECK, MENU_STATE_SWITCH},
    {1047, 848, 848, CHECK, MENU_STATE_SWITCH},
    {1048, 811, 811, CHECK, MENU_STATE_SWITCH},
    {1050, 698, 698, CHECK, MENU_STATE_SWITCH},
    {1052, 679, 679, CHECK, MENU_STATE_SWITCH},
    {1051, 721, 721, CHECK, MENU_STATE_SWITCH},
};

const MenuEntry kInsertion[] = {
    {9, 203, 204, NORMAL, ON},
    {31, 210, 211, NORMAL, ON},
    {18, 222, 223, NORMAL, ON},
    {6, 253, 254, NORMAL, ON},
    {8, 265, 266, NORMAL, ON},
    {23, 318, 319, NORMAL, ON},
    SEPARATOR,
    {21, 290, 291, NORMAL, ON},
    {11, 280, 281, NORMAL, ON},
    SEPARATOR,
    {25, 344, 345, NORMAL, ON},
    {10, 362, 363, NORMAL, ON},
    {22, 301, 302, NORMAL, ON},
    {24, 331, 332, NORMAL, ON},
    {26, 372, 373, NORMAL, ON},
    {27, 385, 386, NORMAL, ON},
    SEPARATOR,
    {20, 397, 398, NORMAL, ON},
    {5, 405, 406, NORMAL, ON},
    {17, 417, 418, NORMAL, ON},
    {7, 426, 427, NORMAL, ON},
    SEPARATOR,
    {14, 438, 439, NORMAL, ON},
    {13, 449, 450, NORMAL, ON},
    SEPARATOR,
    {30, 457, 458, NORMAL, ON},
};

const MenuEntry kAnalysis[] = {
    {1075, 941, 941, NORMAL, ON},
    SEPARATOR,
    {1071, 158, 159, NORMAL, ON},
    {1081, 976, 976, NORMAL, ON},
    {1070, 160, 161, NORMAL, ON},
    SEPARATOR,
    {1077, 1002, 1002, NORMAL, ON},
    {1076, 745, 745, NORMAL, ON},
    {1078, 766, 766, NORMAL, ON},
    {1080, 784, 784, NORMAL, ON},
    {1085, 832, 832, NORMAL, ON},
    SEPARATOR,
    {1074, 691, 691, NORMAL, ON},
    {1072, 824, 824, NORMAL, ON},
    {89, 731, 731, NORMAL, ON},
    {1201, 801, 801, NORMAL, ON},
    {1202, 823, 823, NORMAL, ON},
    SEPARATOR,
    {1082, 798, 798, CHECK, MENU_STATE_SWITCH},
    {1083, 632, 632, CHECK, MENU_STATE_SWITCH},
    {1092, 815, 815, CHECK, MENU_STATE_SWITCH},
    {1093, 670, 670, CHECK, MENU_STATE_SWITCH},
    SEPARATOR,
    {1088, 683, 683, NORMAL, ON},
    {1089, 655, 655, NORMAL, ON},
    {1090, 843, 843, NORMAL, ON},
    {1091, 850, 850, NORMAL, ON},
    SEPARATOR,
    {1073, 166, 167, NORMAL, ON},
    {1049, 806, 806, NORMAL, ON},
};

const MenuEntry kHelpTail[] = {
    {1101, 585, 585, NORMAL, MENU_STATE_LANGUAGE},
    {1102, 586, 586, NORMAL, MENU_STATE_LANGUAGE},
    {1103, 587, 587, NORMAL, MENU_STATE_LANGUAGE},
    {1104, 588, 588, NORMAL, MENU_STATE_LANGUAGE},
    SEPARATOR,
    {5014, 471, 472, NORMAL, ON},
};

#undef SEPARATOR

template <size_t N>
constexpr MenuTable Table(int32_t title, const MenuEntry (&entries)[N])
{
    return MenuTable{title, entries, N};
}

constexpr int32_t HELP_TITLE = 464;

wxString Text(int32_t message)
{
    return message == MENU_NO_TEXT ? wxString() : qoApplication::GetMessage(message);
}

bool LaunchWithDesktopReader(const wxString& path)
{
    return wxLaunchDefaultApplication(path);
}

}  // namespace

const MenuTable g_fixedMenus[FIXED_MENU_COUNT] = {
    Table(10, kFile), Table(48, kModification), Table(151, kDisplay), Table(201, kInsertion), Table(162, kAnalysis),
};
const MenuTable g_helpMenuTail = Table(HELP_TITLE, kHelpTail);

bool (*g_helpDocumentLauncher)(const wxString& path) = LaunchWithDesktopReader;

void MenuAppendTable(wxMenu* menu, const MenuTable& table)
{
    for (size_t i = 0; i < table.count; ++i) {
        const MenuEntry& entry = table.entries[i];
        wxString label = Text(entry.label);
        wxString help = Text(entry.help);
        wxMenuItem* item = menu->Append(wxMenuItem::New(menu, entry.id, label, help, entry.kind, nullptr));
        ShowShortcutHint(item, label);
        switch (entry.state) {
        case MENU_STATE_ENABLED: break;
        case MENU_STATE_DISABLED: menu->Enable(entry.id, false); break;
        case MENU_STATE_SWITCH: {
            const int32_t* flag = DisplayFlagById(entry.id);
            menu->Check(entry.id, flag && *flag != 0);
            break;
        }
        case MENU_STATE_LANGUAGE:
            if (entry.id == 1100 + g_language) menu->Enable(entry.id, false);
            break;
        }
    }
}

wxString HelpFolder()
{
    return wxFileName(qoApplication::StartupFolder(), wxString()).GetPath(wxPATH_GET_VOLUME) +
           wxFileName::GetPathSeparator() + qoApplication::GetMessage(HELP_TITLE);
}

wxArrayString HelpDocuments()
{
    wxArrayString documents;
    wxString folder = HelpFolder();
    // A missing folder simply lists nothing; the toolkit would report it as an error.
    if (qoApplication::GetMessage(HELP_TITLE).empty() || !wxDir::Exists(folder)) return documents;
    wxDir::GetAllFiles(folder, &documents, "*.pdf", wxDIR_FILES);
    if (documents.size() > HELP_DOCUMENT_MAX) documents.resize(HELP_DOCUMENT_MAX);
    return documents;
}

wxString HelpDocumentPath(const wxString& label)
{
    return HelpFolder() + wxFileName::GetPathSeparator() + label + ".pdf";
}

// The six menus, the menu bar, and the Help documents connected to their handler.
void qoDesk::BuildMenuBar()
{
    wxMenu* menus[FIXED_MENU_COUNT + 1];
    for (size_t i = 0; i < FIXED_MENU_COUNT; ++i) {
        menus[i] = new wxMenu();
        MenuAppendTable(menus[i], g_fixedMenus[i]);
    }

    wxMenu* help = new wxMenu();
    wxArrayString documents = HelpDocuments();
    for (size_t i = 0; i < documents.size(); ++i) {
        const int32_t id = HELP_DOCUMENT_FIRST_ID + static_cast<int32_t>(i);
        wxString name = wxFileName(documents[i]).GetName();
        help->Append(wxMenuItem::New(help, id, name, name, wxITEM_NORMAL, nullptr));
    }
    if (!documents.empty()) help->AppendSeparator();
    MenuAppendTable(help, g_helpMenuTail);
    menus[FIXED_MENU_COUNT] = help;
    // One connection for the whole range, made again at each build rather than added to.
    Unbind(wxEVT_MENU, &qoDesk::OnHelpDocument, this, HELP_DOCUMENT_FIRST_ID, HELP_DOCUMENT_LAST_ID);
    Bind(wxEVT_MENU, &qoDesk::OnHelpDocument, this, HELP_DOCUMENT_FIRST_ID, HELP_DOCUMENT_LAST_ID);

    wxMenuBar* bar = new wxMenuBar();
    for (size_t i = 0; i < FIXED_MENU_COUNT; ++i) bar->Append(menus[i], qoApplication::GetMessage(g_fixedMenus[i].title));
    bar->Append(help, qoApplication::GetMessage(HELP_TITLE));
    SetMenuBar(bar);
}

void qoDesk::OnHelpDocument(wxCommandEvent& event)
{
    wxMenuBar* bar = GetMenuBar();
    if (!bar || !bar->FindItem(event.GetId())) return;
    g_helpDocumentLauncher(HelpDocumentPath(bar->GetLabel(event.GetId())));
}
