#include <gtest/gtest.h>

#include <wx/gauge.h>
#include <wx/statusbr.h>
#include <wx/weakref.h>

#include "app/status_services.h"
#include "../app/app_test_support.h"
#include "mainwindow/desk.h"
#include "mainwindow/prompt_box.h"
#include "model/messages.h"
#include "base/services.h"
#include "tests/gui_support/screen.h"
#include "widgets/texts.h"

namespace {

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLanguage_ = g_language;
        savedDecimals_ = g_decimals;
        InstallInterfaceServices();
        // The plan drawn at a tenth, as a new document's: 13.7 / 0.1 reads 1/136.
        Mat4Scaling(&document_.document->transforms[0].view, 0.1, 0.1, 0.1);
    }
    void TearDown() override
    {
        ServicesReset();
        g_language = savedLanguage_;
        g_decimals = savedDecimals_;
    }

    TestDocument document_;

private:
    int32_t savedLanguage_ = 1;
    int32_t savedDecimals_ = 2;
};

}  // namespace

// The read-outs start at the origin, a distance of nothing and the plan's own scale (never a
// fixed scale the plan is not drawn at).
TEST_F(StatusBarTest, FieldsWidthsAndPlaceholders)
{
    const struct {
        int language;
        int decimals;
        const char* welcome;
        const char* pointer;
        const char* distance;
        const char* scale;
    } cases[] = {
        {2, 2, "Welcome to Oskel", "x:0.00, y:0.00, z:0.00", "Distance: 0.00", "Scale 1/136"},
        {2, 0, "Welcome to Oskel", "x:0, y:0, z:0", "Distance: 0", "Scale 1/136"},
        {3, 3, "Bienvenue dans Oskel", "x:0.000, y:0.000, z:0.000", "Distance: 0.000", "\xC3\x89" "chelle 1/136"},
        {1, 2, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD9\x8B\xD8\xA7 \xD8\xA8\xD9\x83\xD9\x85 \xD9\x81\xD9\x8A "
               "\xD8\xA7\xD9\x84\xD8\xA3\xD9\x88\xD8\xB3\xD9\x83\xD9\x84",
         "\xD8\xB3:0.00\xD8\x8C \xD8\xB5:0.00\xD8\x8C \xD8\xB9:0.00",
         "\xD8\xA7\xD9\x84\xD9\x85\xD8\xB3\xD8\xA7\xD9\x81\xD8\xA9: 0.00",
         "\xD8\xA7\xD9\x84\xD9\x85\xD9\x82\xD9\x8A\xD8\xA7\xD8\xB3 1/136"},
    };
    for (const auto& c : cases) {
        g_language = c.language;
        g_decimals = c.decimals;
        TestDesk desk;
        SCOPED_TRACE(c.language * 10 + c.decimals);
        wxStatusBar* bar = desk.desk->GetStatusBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(bar->GetFieldsCount(), 5);
        const int w = c.language == 1 ? 75 : 100;
        const int widths[5] = {w, -1, 320, 230, 230};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(bar->GetStatusWidth(i), widths[i]) << i;
        EXPECT_TRUE(bar->HasFlag(wxST_SIZEGRIP));
        EXPECT_TRUE(bar->GetStatusText(0).empty());
        EXPECT_EQ(bar->GetStatusText(1), wxString::FromUTF8(c.welcome));
        EXPECT_EQ(bar->GetStatusText(2), wxString::FromUTF8(c.pointer));
        EXPECT_EQ(bar->GetStatusText(3), wxString::FromUTF8(c.distance));
        EXPECT_EQ(bar->GetStatusText(4), wxString::FromUTF8(c.scale));

        wxGauge* gauge = desk.desk->GetProgressGauge();
        ASSERT_NE(gauge, nullptr);
        EXPECT_EQ(gauge->GetParent(), bar);
        EXPECT_EQ(gauge->GetRange(), 100);
        EXPECT_EQ(gauge->GetValue(), 0);
        EXPECT_EQ(gauge->GetSize().GetWidth(), w);
        EXPECT_EQ(gauge->GetName(), "gauge");
        EXPECT_TRUE(gauge->HasFlag(wxGA_HORIZONTAL) && gauge->HasFlag(wxNO_BORDER));
    }
}

TEST_F(StatusBarTest, ServicesOverwriteThePlaceholdersWithTheSameDecimals)
{
    g_language = 2;
    const struct {
        int decimals;
        const char* pointer;
        const char* distance;
    } cases[] = {
        {0, "x:3, y:-4, z:0", "Distance: 5"},
        {2, "x:3.00, y:-4.00, z:0.00", "Distance: 5.00"},
        {3, "x:3.000, y:-4.000, z:0.000", "Distance: 5.000"},
    };
    for (const auto& c : cases) {
        g_decimals = c.decimals;
        TestDesk desk;
        EXPECT_EQ(CoordinatesReadout(0, 0, 0), desk.desk->GetStatusBar()->GetStatusText(2));
        g_document->activeViewKind = 1;
        Mat4Scaling(&g_document->transforms[0].view, 27.4, 27.4, 27.4);
        Vec4 p{3, -4, 0, 1};
        ShowPointerReadout(&p);
        wxStatusBar* bar = desk.desk->GetStatusBar();
        EXPECT_EQ(bar->GetStatusText(2), c.pointer) << c.decimals;
        EXPECT_EQ(bar->GetStatusText(3), c.distance) << c.decimals;
        EXPECT_EQ(bar->GetStatusText(4), "Scale x2.00");
        Mat4Identity(&g_document->transforms[0].view);
    }
}

// A message kept on the prompt line while its condition lasts goes once the condition ends
// (the bar asks at idle time). Held, it is drawn beside what the line says, which goes on
// taking what is written, and goes alone; not held, it is written on the line, what is
// written replaces it at once and stays, and nothing written, the line is cleared; but a
// prompt of the user's own on the line stays, the message held beside it.
TEST_F(StatusBarTest, AKeptPromptLastsWhileItsConditionDoes)
{
    g_language = 2;
    constexpr int32_t kKept = 1349, kWritten = 213, kBefore = 61;
    const struct {
        bool held;
        bool own;  // the line's prompt before is the user's own
        bool written;
        int32_t meanwhile;  // what the line says while the condition lasts
        bool beside;        // and whether the kept message is drawn after it
        int32_t after;      // and once it has ended; 0 for nothing
    } cases[] = {
        {true, true, true, kWritten, true, kWritten},
        {true, true, false, kBefore, true, kBefore},
        {false, false, true, kWritten, false, kWritten},
        {false, false, false, kKept, false, 0},
        {false, true, false, kBefore, true, kBefore},
        {false, true, true, kWritten, true, kWritten},
    };
    const auto line = [](int32_t message) { return message ? MessageText(message) + " " : wxString(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << ", own " << c.own << ", written " << c.written);
        TestDesk desk;
        auto* bar = dynamic_cast<qoStatusBar*>(desk.desk->GetStatusBar());
        ASSERT_NE(bar, nullptr);
        // What the window says as it first settles (the current tool's prompt) is said before.
        ASSERT_TRUE(RunEventsUntilSettled());
        if (c.own) ShowPrompt(kBefore, "");
        else bar->SetStatusText(line(kBefore), 1);
        bool lasts = true;
        bar->KeepPrompt(MessageText(kKept), [&lasts] { return lasts; }, c.held);
        if (c.written) ShowPrompt(kWritten, "");
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_EQ(bar->GetStatusText(1), line(c.meanwhile));
        EXPECT_EQ(bar->PromptAsDrawn(), c.beside ? MessageText(c.meanwhile) + wxString(L" \u2014 ") + MessageText(kKept)
                                                 : line(c.meanwhile));
        lasts = false;
        ASSERT_TRUE(RunEventsUntil([&] { return !bar->KeepsPrompt(MessageText(kKept)); }));
        EXPECT_EQ(bar->GetStatusText(1), line(c.after));
        EXPECT_EQ(bar->PromptAsDrawn(), line(c.after));
    }
}

TEST_F(StatusBarTest, DecimalsOutOfRangeAreHeldToTheirBounds)
{
    g_language = 2;
    g_decimals = -4;
    EXPECT_EQ(CoordinatesReadout(1.25, 0, 0), "x:1, y:0, z:0");
    EXPECT_EQ(DistanceReadout(2.5), "Distance: 2");
    g_decimals = 100000;
    EXPECT_EQ(DistanceReadout(1.0), "Distance: 1." + wxString('0', 340));
}

TEST_F(StatusBarTest, LanguageSwitchMakesANewBarAndGauge)
{
    g_language = 2;
    TestDesk desk;
    wxWeakRef<wxStatusBar> first(desk.desk->GetStatusBar());
    wxGauge* firstGauge = desk.desk->GetProgressGauge();
    ShowPrompt(17, "");
    ShowProgress(60);
    EXPECT_EQ(firstGauge->GetValue(), 60);

    wxCommandEvent spanish(wxEVT_MENU, 1104);
    desk.desk->ProcessWindowEvent(spanish);
    wxStatusBar* bar = desk.desk->GetStatusBar();
    EXPECT_NE(bar, first.get());
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->IsShown());
    EXPECT_EQ(bar->GetStatusText(1), "Bienvenido a Oskel");
    EXPECT_EQ(bar->GetStatusText(4), "Escala 1/136");
    EXPECT_NE(desk.desk->GetProgressGauge(), firstGauge);
    EXPECT_EQ(desk.desk->GetProgressGauge()->GetValue(), 0);
    ShowProgress(30);
    EXPECT_EQ(desk.desk->GetProgressGauge()->GetValue(), 30);
    EXPECT_EQ(firstGauge->GetValue(), 60);  // the old gauge is no longer written

    // The fixed fields keep their widths when the frame is resized; field 1 takes the rest.
    desk.desk->SetSize(1200, 700);
    ASSERT_TRUE(RunEventsUntilSettled());
    wxRect wide;
    ASSERT_TRUE(bar->GetFieldRect(1, wide));
    desk.desk->SetSize(1000, 700);
    ASSERT_TRUE(RunEventsUntilSettled());
    wxRect narrow, scale;
    ASSERT_TRUE(bar->GetFieldRect(1, narrow));
    ASSERT_TRUE(bar->GetFieldRect(4, scale));
    EXPECT_GT(wide.width, narrow.width);
    EXPECT_NEAR(scale.width, 230, 4);
}

TEST(PromptBox, FitsTheLineWithItsMargins)
{
    EXPECT_TRUE(PromptFitsLine(92, 100));
    EXPECT_FALSE(PromptFitsLine(93, 100));
    EXPECT_FALSE(PromptFitsLine(0, 4));
}

// In a narrow window the prompt line's field has next to no width: the box still wraps its
// text to a readable width, stands within the window across, and keeps its top in the
// window, however long the text.
TEST(PromptBox, StandsReadableWithinTheWindow)
{
    const struct {
        int32_t field, window, room;
    } rooms[] = {{900, 1280, 892}, {10, 800, PROMPT_BOX_LEAST_ROOM}, {0, 300, 290}, {0, 20, 40}};
    for (const auto& c : rooms) EXPECT_EQ(PromptBoxRoom(c.field, c.window), c.room) << c.field << " in " << c.window;

    const struct {
        int32_t fieldFrom, fieldSize, text, windowFrom, windowSize;
        PromptBoxSpan span;
    } across[] = {
        {100, 600, 300, 0, 1280, {100, 602}},   // as wide as its field
        {100, 10, 400, 0, 800, {100, 410}},     // as wide as its text
        {700, 10, 400, 0, 800, {390, 410}},     // moved back within the window's far edge
        {50, 10, 900, 40, 800, {40, 910}},      // wider than the window: from its near edge
    };
    for (const auto& c : across) {
        const PromptBoxSpan span = PromptBoxAcross(c.fieldFrom, c.fieldSize, c.text, c.windowFrom, c.windowSize);
        EXPECT_EQ(span.from, c.span.from) << c.fieldFrom << "+" << c.fieldSize;
        EXPECT_EQ(span.size, c.span.size) << c.fieldFrom << "+" << c.fieldSize;
    }
    const PromptBoxSpan low = PromptBoxUp(900, 100, 0), high = PromptBoxUp(600, 732, 20);
    EXPECT_EQ(low.from, 800);
    EXPECT_EQ(low.size, 100);
    EXPECT_EQ(high.from, 20);
    EXPECT_EQ(high.size, 580);
}

// A prompt too wide for the prompt line is left off the line and shown whole in the box
// over it, in either language; the next prompt that fits puts the box away, and a window
// narrowed under a prompt brings it up.
// Where the box stands is read from the display server, which other windows on a busy
// display delay: the suite runs alone, as the screenshot suites do.
class ScreenshotStatusBarBox : public StatusBarTest {};

TEST_F(ScreenshotStatusBarBox, APromptTooWideForTheLineStandsWholeInTheBox)
{
    for (int language : {2, 1}) {
        g_language = language;
        TestDesk desk;
        SCOPED_TRACE(language);
        desk.desk->SetSize(1500, 700);
        ASSERT_TRUE(RunEventsUntilSettled());
        auto* bar = dynamic_cast<qoStatusBar*>(desk.desk->GetStatusBar());
        ASSERT_NE(bar, nullptr);
        ShowPrompt(1293, "");
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(bar->FieldTextFits(1));
        qoPromptBox* box = desk.desk->GetPromptBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->IsShown());
        wxString joined;
        for (const wxString& line : box->Lines()) joined += (joined.empty() ? "" : " ") + line;
        EXPECT_EQ(joined, MessageText(1293)) << "every word, in order";
        wxRect field;
        ASSERT_TRUE(bar->GetFieldRect(1, field));
        // The window may still be laying the bar out on a loaded machine: the box follows
        // once it has.
        const auto fieldOnScreen = [bar] {
            wxRect rect;
            bar->GetFieldRect(1, rect);
            return wxRect(bar->ClientToScreen(rect.GetTopLeft()), rect.GetSize());
        };
        RunEventsUntil([&] { return box->GetScreenRect().GetBottom() + 1 == fieldOnScreen().GetTop(); });
        const wxRect onScreen = fieldOnScreen();
        const wxRect boxRect = box->GetScreenRect();
        EXPECT_EQ(boxRect.GetBottom() + 1, onScreen.GetTop()) << "the box stands on the field";
        EXPECT_LE(boxRect.GetWidth(), desk.desk->GetScreenRect().GetWidth());

        ShowPrompt(1, "");
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(box->IsShown());

        ShowPrompt(61, "");
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(box->IsShown());
        desk.desk->SetSize(900, 700);
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_FALSE(bar->FieldTextFits(1));
        EXPECT_TRUE(box->IsShown()) << "narrowed under the prompt";
        // The field has next to no width left: the box still gives the text a readable
        // width, not a word a line.
        ASSERT_FALSE(box->Lines().empty());
        EXPECT_EQ(box->Lines()[0], MessageText(61));
    }
}

// The prompt box over a long prompt and the progress drawn across field 0, in English
// and Arabic; looked at, not compared.
namespace {
class ScreenshotStatusBar : public StatusBarTest {};
}  // namespace

TEST_F(ScreenshotStatusBar, PromptBoxAndProgressEnglishAndArabic)
{
    for (int language : {2, 1}) {
        g_language = language;
        TestDesk desk;
        desk.desk->SetSize(1300, 700);
        ASSERT_TRUE(RunEventsUntilSettled());
        ShowPrompt(1293, "");
        ShowProgress(42);
        ASSERT_TRUE(RunEventsUntilSettled());
        auto* bar = dynamic_cast<qoStatusBar*>(desk.desk->GetStatusBar());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetProgress(), 42);
        EXPECT_FALSE(SaveScreenshot(desk.desk, language == 1 ? "status_prompt_box_ar" : "status_prompt_box_en").empty());
        ShowProgress(0);
        EXPECT_EQ(bar->GetProgress(), 0);
    }
}

// The notices of elements without 3D stand beside a short message of the user's within the
// prompt line of a window 1600 pixels wide, in every language, as the bar's own font
// measures them; an export's word on what it left out stands there alone, the notice it
// repeats not said beside it again.
TEST_F(StatusBarTest, TheNoticesOfElementsWithout3DFitBesideTheUsersMessage)
{
    const int32_t wallDone = 213;
    const struct {
        int32_t line;     // written on the line, the user's
        wxString detail;  // after it
        bool beside;      // 1395 said beside it
    } cases[] = {
        {wallDone, "", true},
        {1396, "9999", false},
        {1397, "9999", false},
    };
    for (int language : {2, 3, 4, 1}) {
        g_language = language;
        TestDesk desk;
        desk.desk->SetSize(1600, 1000);
        ASSERT_TRUE(RunEventsUntilSettled());
        auto* bar = dynamic_cast<qoStatusBar*>(desk.desk->GetStatusBar());
        ASSERT_NE(bar, nullptr);
        const wxString given = MessageText(1395);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "language " << language << ", message " << c.line);
            bar->LetPromptGo();
            ShowPrompt(c.line, c.detail.utf8_string().c_str());
            bar->KeepPrompt(given, [] { return true; }, true, [] { return wxString("9999"); });
            bar->KeptSaidBy(given, {MessageText(1396), MessageText(1397)});
            const wxString said = c.detail.empty() ? MessageText(c.line) : MessageText(c.line) + " " + IsolatedText(c.detail);
            EXPECT_EQ(bar->PromptAsDrawn(),
                      c.beside ? said + wxString(L" \u2014 ") + given + " " + IsolatedText("9999") : said);
            EXPECT_TRUE(bar->FieldTextFits(1)) << bar->PromptAsDrawn();
        }
    }
}

TEST_F(ScreenshotStatusBar, TheNoticeOfElementsWithout3DBesideTheUsersMessageEnglishAndArabic)
{
    for (int language : {2, 1}) {
        g_language = language;
        TestDesk desk;
        desk.desk->SetSize(1600, 1000);
        ASSERT_TRUE(RunEventsUntilSettled());
        auto* bar = dynamic_cast<qoStatusBar*>(desk.desk->GetStatusBar());
        ASSERT_NE(bar, nullptr);
        ShowPrompt(213, "");
        bar->KeepPrompt(MessageText(1395), [] { return true; }, true, [] { return wxString("3"); });
        ASSERT_TRUE(RunEventsUntilSettled());
        EXPECT_TRUE(bar->FieldTextFits(1));
        EXPECT_FALSE(desk.desk->GetPromptBox() && desk.desk->GetPromptBox()->IsShown());
        EXPECT_FALSE(SaveScreenshot(desk.desk, language == 1 ? "status_given_up_ar" : "status_given_up_en").empty());
        bar->LetPromptGo();
    }
}
