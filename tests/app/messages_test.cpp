/*
 * Checks the lookup of a message by number in the language that g_language selects at the moment
 * of the call. Present entries come back as copies of the stored text, while absent numbers and
 * unknown languages give an empty string. The last test holds the stopped Run's wording to the
 * menu item's in all four languages.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/application.h"
#include "mainwindow/user_build.h"
#include "model/messages.h"
#include "tests/support/saved_language.h"

namespace {

using GetMessageTest = SavedLanguageTest;

}  // namespace

TEST_F(GetMessageTest, CopiesTheEntryOfTheCurrentLanguage)
{
    const struct {
        int32_t language;
        const wchar_t* text;
    } cases[] = {
        {1, L"\u062A\u0646\u0637\u064A\u0642 \u062D\u0631\u0627\u0631\u064A"},  // Arabic "thermal zoning"
        {2, L"Thermal zoning"},
        {3, L"Zonage thermique"},
        {4, L"Zona t\u00E9rmica"},
    };
    for (const auto& c : cases) {
        g_language = c.language;
        wxString text = qoApplication::GetMessage(853);
        EXPECT_EQ(text, wxString(c.text)) << c.language;
        // Both sides are pointers, so this compares addresses and not characters.
        EXPECT_NE(text.wc_str(), GetMessageRaw(853));  // a copy, not the stored text
    }
    g_language = 2;
    // The menu's ampersand and tabbed shortcut come through unchanged.
    EXPECT_EQ(qoApplication::GetMessage(11), wxString(L"&New\t^N"));
    EXPECT_EQ(qoApplication::GetMessage(1199).Length(), wxStrlen(GetMessageRaw(1199)));
}

TEST_F(GetMessageTest, MissingEntriesAndUnknownLanguagesGiveTheEmptyString)
{
    g_language = 2;
    EXPECT_TRUE(qoApplication::GetMessage(1129).empty());
    EXPECT_TRUE(qoApplication::GetMessage(4).empty());
    // MESSAGE_COUNT itself is already out of range as a number.
    EXPECT_TRUE(qoApplication::GetMessage(MESSAGE_COUNT).empty());
    g_language = 3;
    EXPECT_TRUE(qoApplication::GetMessage(4).empty());
    // These lie just outside languages 1 to 4; entry 853 has text in each of those, so only the
    // language can make it empty.
    for (int32_t language : {0, 5}) {
        g_language = language;
        EXPECT_TRUE(qoApplication::GetMessage(853).empty()) << language;
        EXPECT_TRUE(qoApplication::GetMessage(586).empty()) << language;
    }
}

// A stopped Run's word in every language: its own text, naming the command as its menu item
// does, and ending where the count of the elements it left follows.
TEST_F(GetMessageTest, AStoppedRunIsSaidInEveryLanguage)
{
    std::set<wxString> texts;
    for (int32_t language : {1, 2, 3, 4}) {
        g_language = language;
        const wxString said = qoApplication::GetMessage(MSG_RUN_STOPPED);
        wxString run = qoApplication::GetMessage(806);
        // The ampersand marks the menu's access key and would keep the name from matching inside
        // the sentence.
        run.Replace("&", "");
        EXPECT_NE(said.Find(run), wxNOT_FOUND) << language << ": " << said;
        EXPECT_EQ(said.Last(), ':') << language;
        texts.insert(said);
    }
    // A set drops duplicates, so two languages sharing one wording would leave fewer than four.
    EXPECT_EQ(texts.size(), 4u);
}
