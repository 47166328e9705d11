// The "File" attribute rows of the inspector: the value cell chooses a PDF document and stores
// its path as one undoable step, the label cell opens it with the reader; nothing modal opens
// and no program starts under the tests.
#include <cstring>
#include <string>
#include <vector>

#include <wx/ffile.h>
#include <wx/filename.h>

#include "inspector/attribute_file.h"
#include "model/settings.h"
#include "tests/inspector/inspector_fixture.h"
#include "tools/journal.h"
#include "widgets/document_reader.h"
#include "widgets/ports.h"
#include "widgets/prompts.h"

namespace {

struct Chooser {
    wxString answer;
    std::vector<std::pair<wxString, wxString>> asked;  // (title, wildcard)
};
Chooser g_chooser;
std::vector<wxString> g_launched;
bool g_launchWorks = true;

wxString ChooseFake(wxWindow*, const wxString& title, const wxString& wildcard, long)
{
    g_chooser.asked.emplace_back(title, wildcard);
    return g_chooser.answer;
}
bool LaunchFake(const wxString& path)
{
    g_launched.push_back(path);
    return g_launchWorks;
}

class AttributeFileTest : public InspectorWindow<InspectorTest> {
protected:
    bool (*savedLauncher)(const wxString&) = nullptr;
    int fileRow = 0;  // the grid row of the zone's "File" attribute

    void SetUp() override
    {
        InspectorWindow::SetUp();
        ListAppend(zones->fields, Owned("File"));
        ListAppend(zone->attributes, Owned(""));
        g_chooser = Chooser{};
        g_launched.clear();
        g_launchWorks = true;
        g_deskPrompts.chooseFile = ChooseFake;
        savedLauncher = g_ports.pdfReaderLauncher;
        g_ports.pdfReaderLauncher = LaunchFake;
        OpenInspector(wxSize(340, 700));
        ASSERT_NO_FATAL_FAILURE(ShowFrame());
        Pick(zone);
        page->RefreshParameterPage();
        fileRow = page->GetGrid()->GetNumberRows() - 1;
        ASSERT_EQ(page->GetGrid()->GetCellValue(fileRow, 0), "File");
    }
    void TearDown() override
    {
        CloseFrame();
        DeskPromptsReset();
        g_ports.pdfReaderLauncher = savedLauncher;
        InspectorWindow::TearDown();
    }

    const char* Stored() { return static_cast<const char*>(ListItemAt(zone->attributes, 2)); }

    // Selects a cell as a click would: the grid sends its select-cell event.
    void Select(int row, int col)
    {
        wxGrid* grid = page->GetGrid();
        grid->SetGridCursor(0, 0);
        grid->SetGridCursor(row, col);
        ASSERT_TRUE(RunEventsUntilSettled());
    }

    // A file of its own in the temporary folder, with blanks and quotes in its name.
    wxString MakeDocument()
    {
        const wxString path = wxFileName::GetTempDir() + wxFileName::GetPathSeparator() + "okf plan \"a\" 'b'.pdf";
        wxFFile file(path, "w");
        file.Write("%PDF-1.4\n");
        return path;
    }
};

// The chosen path becomes the attribute value in one step that one undo takes back; the
// cell shows it without waiting for a refill.
TEST_F(AttributeFileTest, ChosenDocumentIsStoredAsOneUndoableStep)
{
    g_chooser.answer = "/home/user/my plans/floor \"1\".pdf";
    const size_t journal = g_document->journal->count;
    GroupRecord* current = g_document->currentGroup;
    Select(fileRow, 1);
    ASSERT_EQ(g_chooser.asked.size(), 1u);
    EXPECT_EQ(g_chooser.asked[0].first, "Open a file");
    EXPECT_EQ(g_chooser.asked[0].second, "PDF file (*.pdf)|*.pdf");
    EXPECT_STREQ(Stored(), "/home/user/my plans/floor \"1\".pdf");
    EXPECT_EQ(page->GetGrid()->GetCellValue(fileRow, 1), g_chooser.answer);
    EXPECT_EQ(g_document->journal->count, journal + 1);
    EXPECT_EQ(g_document->currentGroup, current) << "the current group comes back";
    EXPECT_EQ(g_document->currentTool, TOOL_SELECTION);
    page->RefreshParameterPage();
    ASSERT_TRUE(RunEventsUntilSettled());
    EXPECT_EQ(page->GetGrid()->GetCellValue(fileRow, 1), g_chooser.answer);
    EXPECT_EQ(g_chooser.asked.size(), 1u) << "a refill under the cursor asks nothing";
    UndoTransaction();
    EXPECT_STREQ(Stored(), "");

    // Cancelled: nothing changes.
    g_chooser.answer.clear();
    Select(fileRow, 1);
    EXPECT_EQ(g_chooser.asked.size(), 2u);
    EXPECT_STREQ(Stored(), "");
}

// A path longer than an attribute holds is refused by name, never cut into another path.
TEST_F(AttributeFileTest, TooLongPathIsRefused)
{
    g_chooser.answer = "/" + wxString(wxUniChar(0x00e9), 130) + ".pdf";  // 265 bytes of UTF-8
    const size_t journal = g_document->journal->count;
    Select(fileRow, 1);
    EXPECT_STREQ(Stored(), "");
    EXPECT_EQ(page->GetGrid()->GetCellValue(fileRow, 1), "");
    EXPECT_EQ(g_document->journal->count, journal);
    ASSERT_FALSE(fake.prompts.empty());
    EXPECT_EQ(fake.prompts.back().message, 1106);
}

// The label opens the stored document with the reader, the path whole; a missing file or a
// reader that does not start is named on the prompt line.
TEST_F(AttributeFileTest, LabelOpensTheStoredDocument)
{
    const wxString document = MakeDocument();
    struct Case {
        wxString stored;
        bool launcherWorks;
        int message;  // 0: no prompt
        bool launched;
    } cases[] = {
        {"", true, 17, false},
        {"/no/such/folder/plan.pdf", true, 17, false},
        {document, true, 0, true},
        {"  " + document + " ", true, 0, true},
        {document, false, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.utf8_string());
        g_launched.clear();
        fake.prompts.clear();
        g_launchWorks = c.launcherWorks;
        page->GetGrid()->SetCellValue(fileRow, 1, c.stored);
        Select(fileRow, 0);
        EXPECT_TRUE(g_chooser.asked.empty());
        ASSERT_EQ(g_launched.size(), c.launched ? 1u : 0u);
        if (c.launched) {
            EXPECT_EQ(g_launched[0], document);
        }
        ASSERT_EQ(fake.prompts.size(), c.message ? 1u : 0u);
        if (c.message) {
            EXPECT_EQ(fake.prompts[0].message, c.message);
        }
    }
    wxRemoveFile(document);
}

// Only the attribute rows of a shown element named "File" in the interface's language are
// file rows.
TEST_F(AttributeFileTest, FileRowsAreTheShownElementsFileAttributes)
{
    InspectorForm form;
    form.shownId = zone->id;
    for (const wchar_t* label : {L"File", L"Name", L"File", L"Name", L" File "}) {
        InspectorRow row;
        row.label = label;
        form.rows.push_back(row);
    }
    form.attributeCount = 3;
    const bool expected[] = {false, false, false, true, false, true, false};
    for (int row = 0; row <= 6; row++) EXPECT_EQ(AttributeFileRow(form, row), expected[row]) << row;

    form.shownId = -1;
    EXPECT_FALSE(AttributeFileRow(form, 3)) << "no element shown";
    form.shownId = 100000;
    EXPECT_FALSE(AttributeFileRow(form, 3)) << "no element of that id";

    form.shownId = zone->id;
    g_language = 1;
    EXPECT_FALSE(AttributeFileRow(form, 3)) << "the English word in the Arabic interface";
    form.rows[2].label = GetMessageRaw(10);
    EXPECT_TRUE(AttributeFileRow(form, 3));
}

// The configured viewer gets the path as one argument; without one the desktop opens it.
TEST(PdfReader, ArgumentVector)
{
    const wxString path = "/tmp/a b/\"quoted\" & $(x).pdf";
    EXPECT_TRUE(PdfReaderArguments("", path).empty());
    EXPECT_TRUE(PdfReaderArguments("  ", path).empty());
    EXPECT_TRUE(PdfReaderArguments(nullptr, path).empty());
    const wxArrayString arguments = PdfReaderArguments(" okular ", path);
    ASSERT_EQ(arguments.size(), 2u);
    EXPECT_EQ(arguments[0], "okular");
    EXPECT_EQ(arguments[1], path);
    const wxString option = PdfReaderArguments("okular", "-x.pdf")[1];
    EXPECT_TRUE(wxFileName(option).IsAbsolute()) << option;
    EXPECT_EQ(wxFileName(option).GetFullName(), "-x.pdf");

    // A viewer that is not there is reported as not started.
    char saved[SETTING_TEXT_SIZE];
    std::memcpy(saved, g_pdfViewer, sizeof saved);
    for (const char* viewer : {"okf-no-such-viewer", "/no/such/folder/viewer"}) {
        std::strcpy(g_pdfViewer, viewer);
        EXPECT_FALSE(PdfReaderLaunch(path)) << viewer;
    }
    std::memcpy(g_pdfViewer, saved, sizeof saved);
}

}  // namespace
