#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include "../app/app_test_support.h"
#include "../app/fake_keyboard.h"
#include "tests/gui_support/screen.h"
#include "app/status_services.h"
#include "mainwindow/desk.h"
#include "mainwindow/menus.h"
#include "mainwindow/accelerators.h"
#include "mainwindow/commands.h"
#include "mainwindow/shortcut_hints.h"
#include "model/messages.h"
#include "base/services.h"
#include "widgets/ports.h"

namespace {

std::vector<wxString> g_launched;
bool RecordLaunch(const wxString& path)
{
    g_launched.push_back(path);
    return true;
}

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLanguage_ = g_language;
        savedViewMode_ = g_viewMode;
        savedFlags_ = g_displayFlags;
        InstallInterfaceServices();
        qoApplication::SetStartupFolder(folder_.Path());
        g_ports.helpDocumentLauncher = RecordLaunch;
        g_launched.clear();
    }
    void TearDown() override
    {
        g_ports.helpDocumentLauncher = savedLauncher_;
        qoApplication::SetStartupFolder(wxString());
        ServicesReset();
        g_language = savedLanguage_;
        g_viewMode = savedViewMode_;
        g_displayFlags = savedFlags_;
    }

    static void SwitchLanguage(qoDesk* desk, int language)
    {
        wxCommandEvent event(wxEVT_MENU, 1100 + language);
        desk->ProcessWindowEvent(event);
    }

    TestDocument document_;
    ScratchFolder folder_;

private:
    int32_t savedLanguage_ = 1;
    uint32_t savedViewMode_ = VIEW_MODE_INITIAL;
    DisplayFlags savedFlags_{};
    bool (*savedLauncher_)(const wxString&) = g_ports.helpDocumentLauncher;
};

wxString Text(int32_t message)
{
    return message == MENU_NO_TEXT ? wxString() : qoApplication::GetMessage(message);
}

// Compares the items of `menu` from `first` on with the entries of `table`, in the
// current language and with the display switches as they are now.
// The key and modifiers that GTK shows beside a menu item (0 for none), read back from
// the item's accelerator label; the unicode of the key in `letter`.
void ShownHint(const wxMenuItem* item, uint32_t* letter, unsigned* modifiers)
{
    using BinGetChild = void* (*)(void*);
    using GetAccel = void (*)(void*, unsigned*, unsigned*);
    using KeyvalToUnicode = uint32_t (*)(unsigned);
    static const auto binGetChild = reinterpret_cast<BinGetChild>(dlsym(RTLD_DEFAULT, "gtk_bin_get_child"));
    static const auto getAccel = reinterpret_cast<GetAccel>(dlsym(RTLD_DEFAULT, "gtk_accel_label_get_accel"));
    static const auto toUnicode = reinterpret_cast<KeyvalToUnicode>(dlsym(RTLD_DEFAULT, "gdk_keyval_to_unicode"));
    ASSERT_TRUE(binGetChild && getAccel && toUnicode);
    unsigned key = 0;
    *modifiers = 0;
    getAccel(binGetChild(item->GetMenuItem()), &key, modifiers);
    *letter = key ? toUnicode(key) : 0;
}

void ExpectMenuMatches(const wxMenu* menu, size_t first, const MenuTable& table)
{
    const wxMenuItemList& items = menu->GetMenuItems();
    ASSERT_EQ(items.size(), first + table.count) << "menu " << table.title;
    for (size_t i = 0; i < table.count; ++i) {
        const MenuEntry& entry = table.entries[i];
        const wxMenuItem* item = items[first + i];
        std::string where = "menu " + std::to_string(table.title) + " position " + std::to_string(i + 1) +
                            " language " + std::to_string(g_language);
        if (entry.id == wxID_SEPARATOR) {
            EXPECT_TRUE(item->IsSeparator()) << where;
            continue;
        }
        EXPECT_EQ(item->GetId(), entry.id) << where;
        // wxGTK keeps the shortcut hint after the tab only on stock items and shows none:
        // it shows only shortcuts that it binds, and our notation never binds a key.
        EXPECT_EQ(item->GetItemLabel().BeforeFirst('\t'), Text(entry.label).BeforeFirst('\t')) << where;
        EXPECT_EQ(item->GetHelp(), Text(entry.help)) << where;
        EXPECT_EQ(item->GetKind(), entry.kind) << where;
        EXPECT_FALSE(item->GetSubMenu()) << where;
        // The shortcut hints of the labels are text only: the accelerator table binds keys.
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        EXPECT_FALSE(accel) << where;
        // The hint shown is the key bound to the command, or none.
        int flags = 0;
        wxUniChar bound = 0;
        const bool hinted = MenuShortcut(entry.id, g_language, &flags, &bound);
        uint32_t letter = 0;
        unsigned modifiers = 0;
        ShownHint(item, &letter, &modifiers);
        const uint32_t boundLetter = hinted ? static_cast<uint32_t>(bound.GetValue()) : 0;
        EXPECT_EQ(letter, boundLetter < 128 ? static_cast<uint32_t>(tolower(static_cast<int>(boundLetter))) : boundLetter)
            << where;
        const unsigned boundModifiers = ((flags & wxACCEL_CTRL) ? 1u << 2 : 0) | ((flags & wxACCEL_ALT) ? 1u << 3 : 0);
        EXPECT_EQ(modifiers, hinted ? boundModifiers : 0u) << where;
        bool enabled = true;
        bool checked = false;
        if (entry.state == MENU_STATE_DISABLED) enabled = false;
        if (entry.state == MENU_STATE_LANGUAGE) enabled = entry.id != 1100 + g_language;
        if (entry.state == MENU_STATE_SWITCH) checked = *DisplayFlagById(entry.id) != 0;
        EXPECT_EQ(item->IsEnabled(), enabled) << where;
        if (item->IsCheckable()) {
            EXPECT_EQ(item->IsChecked(), checked) << where;
        }
    }
}

void ExpectBarMatches(const wxMenuBar* bar, size_t documents)
{
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), FIXED_MENU_COUNT + 1);
    for (size_t i = 0; i < FIXED_MENU_COUNT; ++i) {
        EXPECT_EQ(bar->GetMenuLabel(i), qoApplication::GetMessage(g_fixedMenus[i].title)) << i;
        ExpectMenuMatches(bar->GetMenu(i), 0, g_fixedMenus[i]);
    }
    EXPECT_EQ(bar->GetMenuLabel(FIXED_MENU_COUNT), qoApplication::GetMessage(g_helpMenuTail.title));
    ExpectMenuMatches(bar->GetMenu(FIXED_MENU_COUNT), documents ? documents + 1 : 0, g_helpMenuTail);
}

// Every id of the menu bar except separators, in menu order.
std::vector<int> BarIds(const wxMenuBar* bar)
{
    std::vector<int> ids;
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
        for (const wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) {
            if (!item->IsSeparator()) ids.push_back(item->GetId());
        }
    }
    return ids;
}

}  // namespace

TEST(MenuTables, HoldTheCommandsInTheirOrder)
{
    auto items = [](const MenuTable& table) {
        std::vector<int> ids;
        for (size_t i = 0; i < table.count; ++i) ids.push_back(table.entries[i].id);
        return ids;
    };
    const int S = wxID_SEPARATOR;
    EXPECT_EQ(items(g_fixedMenus[0]), (std::vector<int>{5002, 5000, 1020, 5003, 5004, S, 1021, 1022, S, 1024, 1025,
                                                        S, 1079, 5011, 5013, 5010, S, 5006}));
    EXPECT_EQ(items(g_fixedMenus[1]), (std::vector<int>{3, 2, S, 53, 40, 41, 50, 52, 51, 39, 42, 45, 46, 47, S, 19,
                                                        28, S, 48}));
    EXPECT_EQ(items(g_fixedMenus[2]),
              (std::vector<int>{1031, 1032, 1033, 1034, S, 1037, 1038, S, 54, 55, 56, 57, S, 58, 16, S, 34, 33, 35,
                                36, 37, S, 1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048, 1050, 1052, 1051}));
    EXPECT_EQ(items(g_fixedMenus[3]), (std::vector<int>{9, 31, 18, 6, 8, 23, S, 21, 11, S, 25, 10, 22, 24, 26, 27, S,
                                                        20, 5, 17, 7, S, 14, 13, S, 30}));
    EXPECT_EQ(items(g_fixedMenus[4]),
              (std::vector<int>{1075, S, 1071, 1081, 1070, S, 1077, 1076, 1078, 1080, 1085, S, 1074, 1072, 89, 1201,
                                1202, S, 1082, 1083, 1092, 1093, S, 1088, 1089, 1090, 1091, S, 1073, 1049}));
    EXPECT_EQ(items(g_helpMenuTail), (std::vector<int>{1101, 1102, 1103, 1104, S, 5014}));
    const int titles[] = {10, 48, 151, 201, 162};
    for (size_t i = 0; i < FIXED_MENU_COUNT; ++i) EXPECT_EQ(g_fixedMenus[i].title, titles[i]);
    EXPECT_EQ(g_helpMenuTail.title, 464);

    // Check items are exactly the sixteen display switches; only Disconnection starts disabled.
    for (const MenuTable* table = g_fixedMenus; table != g_fixedMenus + FIXED_MENU_COUNT; ++table) {
        for (size_t i = 0; i < table->count; ++i) {
            const MenuEntry& e = table->entries[i];
            EXPECT_EQ(e.kind == wxITEM_CHECK, DisplayFlagById(e.id) != nullptr) << e.id;
            EXPECT_EQ(e.state == MENU_STATE_SWITCH, e.kind == wxITEM_CHECK) << e.id;
            EXPECT_EQ(e.state == MENU_STATE_DISABLED, e.id == 1022) << e.id;
        }
    }
}

TEST(ShortcutHints, NameTheKeyBoundToTheCommandInEachLanguage)
{
    const wxUniChar none = 0;
    const struct {
        int32_t language;
        int32_t id;
        int flags;  // 0: no hint
        wxUniChar letter;
    } cases[] = {
        {2, wxID_NEW, wxACCEL_CTRL, 'N'},
        {1, wxID_NEW, wxACCEL_CTRL, wxUniChar(0x64A)},  // the Arabic keyboard's D
        {2, TOOL_ROTATION, wxACCEL_ALT, 'R'},
        {1, TOOL_ROTATION, wxACCEL_ALT, wxUniChar(0x631)},
        {3, TOOL_BOOLEAN, wxACCEL_ALT, 'F'},  // the French label says Alt+B, which is not bound
        {2, TOOL_ORIGIN, 0, none},  // labels hinted Alt+O and Alt+R for these two
        {2, TOOL_SYMMETRY, 0, none},
        {2, TOOL_CURVE, wxACCEL_CTRL | wxACCEL_ALT, 'P'},
        {4, TOOL_SPACE, 0, none},  // the label hinted Ctrl+Alt+T; Ctrl+Alt+T is the task's
        {2, CMD_RUN, wxACCEL_CTRL, 'E'},  // bound, and its label had no hint
        {1, CMD_RUN, wxACCEL_CTRL, wxUniChar(0x62A)},
    };
    for (const auto& c : cases) {
        int flags = 0;
        wxUniChar letter = 0;
        EXPECT_EQ(MenuShortcut(c.id, c.language, &flags, &letter), c.flags != 0) << c.language << " " << c.id;
        if (!c.flags) continue;
        EXPECT_EQ(flags, c.flags) << c.language << " " << c.id;
        EXPECT_EQ(letter, c.letter) << c.language << " " << c.id;
    }
}

// Where the catalogue's Arabic label names the key that is bound, it names the letter that
// the keyboard map gives: the map and the catalogue agree.
TEST(ShortcutHints, ArabicKeyboardLettersAgreeWithTheCatalogue)
{
    const int32_t saved = g_language;
    g_language = 1;
    int agreed = 0;
    for (const AcceleratorSpec& spec : g_accelerators) {
        const Command* command = FindCommand(spec.id);
        ASSERT_NE(command, nullptr);
        const wxString hint = qoApplication::GetMessage(command->label).AfterFirst('\t');
        if (hint.empty()) continue;
        const wxUniChar written = hint.Last();
        if (written == ArabicLetterOnKey(spec.arabicKey)) ++agreed;
    }
    g_language = saved;
    EXPECT_EQ(agreed, 32) << "of 34 keys; Run has no hint and the Legend label names another key";
}

// Where a language's hint departs from the English one, the label shows its own language's
// hint (after the tab), or none.
TEST(ShortcutHints, FollowEachLanguagesOwnLetters)
{
    const struct {
        int32_t language;
        int32_t message;
        const char* hint;  // UTF-8; "" for a label without a hint
    } cases[] = {
        {2, 66, "~O"},  {3, 66, "~O"},  {4, 66, ""},     // Origin
        {2, 92, "~R"},  {3, 92, "~Y"},  {4, 92, "~Y"},   // Symmetry
        {2, 98, "~F"},  {3, 98, "~B"},  {4, 98, "~B"},   // Boolean
        {2, 169, "^P"}, {3, 169, "~P"}, {4, 169, "^P"},  // Panoramic
        {2, 331, "~^P"}, {3, 331, "~^P"}, {4, 331, "~^T"},  // Space
        {1, 331, "~^\xd9\x87"},
    };
    const int32_t saved = g_language;
    for (const auto& c : cases) {
        g_language = c.language;
        const wxString label = qoApplication::GetMessage(c.message);
        EXPECT_FALSE(label.empty()) << c.language << " " << c.message;
        EXPECT_EQ(label.AfterFirst('\t'), wxString::FromUTF8(c.hint)) << c.language << " " << c.message;
    }
    g_language = saved;
}

TEST_F(MenusTest, BarMatchesTheTablesInEveryLanguage)
{
    // Some switches changed since start-up: the rebuilt menus show them as they are now.
    DisplayFlagsReset();
    g_displayFlags.grid = 0;
    g_displayFlags.rose = 1;
    g_displayFlags.inspection = 1;
    g_displayFlags.render = 1;
    g_displayFlags.demo = 1;
    g_language = 1;
    TestDesk desk;
    for (int language : {1, 2, 3, 4, 2}) {
        if (language != g_language) SwitchLanguage(desk.desk, language);
        ASSERT_EQ(g_language, language);
        SCOPED_TRACE(language);
        ExpectBarMatches(desk.desk->GetMenuBar(), 0);
        if (HasFailure()) return;
    }

    wxMenuBar* bar = desk.desk->GetMenuBar();
    EXPECT_EQ(bar->GetMenuLabel(1), "&Modification");
    EXPECT_EQ(bar->GetLabel(wxID_NEW).BeforeFirst('\t'), "&New");
    EXPECT_EQ(bar->GetLabel(54), "Panoramic");
    EXPECT_EQ(bar->GetHelpString(wxID_SAVEAS), "Save to a file");
    EXPECT_FALSE(bar->IsEnabled(1022));
    EXPECT_FALSE(bar->IsChecked(1040));
    EXPECT_TRUE(bar->IsChecked(1042));
    EXPECT_TRUE(bar->IsChecked(1093));
    EXPECT_FALSE(bar->IsChecked(1083));
    EXPECT_EQ(bar->GetHelpString(34), "");
    EXPECT_EQ(bar->GetLabel(1101), bar->GetHelpString(1101));

    // Items, separators and the six titles, as counted in the tables.
    size_t items = 0;
    size_t separators = 0;
    for (size_t m = 0; m < bar->GetMenuCount(); ++m) {
        for (const wxMenuItem* item : bar->GetMenu(m)->GetMenuItems()) ++(item->IsSeparator() ? separators : items);
    }
    EXPECT_EQ(items, 59u + 50u);
    EXPECT_EQ(separators, 12u + 12u);
}

TEST_F(MenusTest, StartupSwitchesShowGridAndHeliodonOnly)
{
    DisplayFlagsReset();
    g_language = 2;
    TestDesk desk;
    wxMenuBar* bar = desk.desk->GetMenuBar();
    for (int id : {1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047, 1048, 1050, 1051, 1052, 1082, 1083, 1092, 1093})
        EXPECT_EQ(bar->IsChecked(id), id == 1040 || id == 1041) << id;
}

TEST_F(MenusTest, HelpDocumentsHaveIdsOfTheirOwnAndOpenTheirFile)
{
    folder_.Write("Help/Guide.pdf", "%PDF");
    folder_.Write("Help/walls.and.slabs.pdf", "%PDF");
    folder_.Write("Help/Tutorial.pdf", "%PDF");
    folder_.Write("Help/notes.txt", "-");
    folder_.Write("Help/.hidden.pdf", "%PDF");
    folder_.Write("Help/more/Deep.pdf", "%PDF");
    folder_.Write("Aide/Guide.pdf", "%PDF");
    g_language = 2;
    TestDesk desk;
    wxMenuBar* bar = desk.desk->GetMenuBar();
    EXPECT_EQ(HelpFolder(), folder_.File("Help"));
    ExpectBarMatches(bar, 3);

    const wxMenuItemList& help = bar->GetMenu(FIXED_MENU_COUNT)->GetMenuItems();
    std::set<wxString> labels;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(help[i]->GetId(), HELP_DOCUMENT_FIRST_ID + static_cast<int>(i));
        EXPECT_EQ(help[i]->GetHelp(), help[i]->GetItemLabel());
        EXPECT_EQ(help[i]->GetKind(), wxITEM_NORMAL);
        EXPECT_TRUE(help[i]->IsEnabled());
        labels.insert(help[i]->GetItemLabel());
    }
    EXPECT_EQ(labels, (std::set<wxString>{"Guide", "walls.and.slabs", "Tutorial"}));
    EXPECT_TRUE(help[3]->IsSeparator());

    // No two items of the bar share an id: Revision and Solve keep theirs.
    std::vector<int> ids = BarIds(bar);
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());

    // Each document item opens its own file; Revision does not reach the Help handler.
    for (size_t i = 0; i < 3; ++i) {
        wxCommandEvent choose(wxEVT_MENU, help[i]->GetId());
        desk.desk->ProcessWindowEvent(choose);
    }
    wxCommandEvent revision(wxEVT_MENU, 1201);
    desk.desk->ProcessWindowEvent(revision);
    ASSERT_EQ(g_launched.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(g_launched[i], folder_.File("Help/" + help[i]->GetItemLabel() + ".pdf"));

    // French lists its own folder; after a rebuild a document id still opens one file.
    SwitchLanguage(desk.desk, 3);
    bar = desk.desk->GetMenuBar();
    ExpectBarMatches(bar, 1);
    EXPECT_EQ(bar->GetLabel(HELP_DOCUMENT_FIRST_ID), "Guide");
    EXPECT_FALSE(bar->FindItem(HELP_DOCUMENT_FIRST_ID + 1));
    g_launched.clear();
    wxCommandEvent guide(wxEVT_MENU, HELP_DOCUMENT_FIRST_ID);
    desk.desk->ProcessWindowEvent(guide);
    EXPECT_EQ(g_launched, (std::vector<wxString>{folder_.File("Aide/Guide.pdf")}));

    // Spanish has no Help folder: the menu begins with the language items.
    SwitchLanguage(desk.desk, 4);
    ExpectBarMatches(desk.desk->GetMenuBar(), 0);
    EXPECT_EQ(desk.desk->GetMenuBar()->GetMenu(FIXED_MENU_COUNT)->GetMenuItems()[0]->GetId(), 1101);
}

TEST_F(MenusTest, DocumentIdsStayInTheirRange)
{
    // Far more documents than ids: the items stop at the end of the range.
    for (size_t i = 0; i < HELP_DOCUMENT_MAX + 5; ++i) folder_.Write("Help/d" + std::to_string(i) + ".pdf", "");
    g_language = 2;
    EXPECT_EQ(HelpDocuments().size(), HELP_DOCUMENT_MAX);
}

namespace {
// Pictures of the screen: alone on the display (see CMakeLists.txt).
class ScreenshotMenus : public MenusTest {};
}  // namespace

// Screenshots of the main window with its menu bar in Arabic and in English, for whoever
// reads the test output.
TEST_F(ScreenshotMenus, ArabicAndEnglishMenuBar)
{
    for (int language : {1, 2}) {
        g_language = language;
        TestDesk desk;
        desk.desk->Move(0, 0);
        EXPECT_FALSE(SaveScreenshot(desk.desk, language == 1 ? "menus_arabic" : "menus_english").empty());
    }
}

namespace {
// Clicks through the display server: alone on the display (see CMakeLists.txt).
class RealInputMenus : public MenusTest {};
}  // namespace

// A click on the File and then the Display title opens that menu, in Arabic and in
// English; each open menu is photographed for whoever reads the test output.
TEST_F(RealInputMenus, ClickedTitlesOpenTheirMenus)
{
    ASSERT_TRUE(OnPrivateDisplay()) << "real clicks need a display of their own (xvfb-run)";
    for (int language : {1, 2}) {
        g_language = language;
        TestDesk desk;
        desk.desk->Move(0, 0);
        ASSERT_TRUE(RunEventsUntilSettled());
        const wxString prefix = language == 1 ? "menus_arabic" : "menus_english";

        wxMenuBar* bar = desk.desk->GetMenuBar();
        wxMenu* opened = nullptr;
        desk.desk->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& event) {
            opened = event.GetMenu();
            event.Skip();
        });
        // Where the File and Display titles stand from the bar's reading start. The frame
        // is at the screen's origin: right-to-left windows report mirrored positions.
        const struct {
            size_t menu;
            int offset;
            const char* name;
        } menus[] = {{0, 15, "_file"}, {2, language == 1 ? 112 : 160, "_display"}};
        wxUIActionSimulator sim;
        for (const auto& m : menus) {
            int x = language == 1 ? desk.desk->GetSize().x - m.offset : m.offset;
            int y = bar->GetScreenRect().GetTop() + bar->GetSize().y / 2;
            opened = nullptr;
            // The display server may swallow the first click on a window it has just
            // mapped; once the display has settled after a click, the click was handled.
            for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
                desk.desk->Raise();
                sim.MouseMove(x, y);
                sim.MouseClick();
                RunEventsUntilSettled();
            }
            EXPECT_EQ(opened, bar->GetMenu(m.menu)) << "language " << language << m.name;
            EXPECT_FALSE(SaveScreenshot(desk.desk, prefix + m.name).empty());
            sim.Char(WXK_ESCAPE);
            RunEventsUntilSettled();
        }
    }
}
