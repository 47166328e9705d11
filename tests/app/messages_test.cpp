#include <gtest/gtest.h>

#include "app/application.h"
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
        EXPECT_NE(text.wc_str(), GetMessageRaw(853));  // a copy, not the stored text
    }
    g_language = 2;
    EXPECT_EQ(qoApplication::GetMessage(11), wxString(L"&New\t^N"));
    EXPECT_EQ(qoApplication::GetMessage(1199).Length(), wxStrlen(GetMessageRaw(1199)));
}

TEST_F(GetMessageTest, MissingEntriesAndUnknownLanguagesGiveTheEmptyString)
{
    g_language = 2;
    EXPECT_TRUE(qoApplication::GetMessage(1129).empty());
    EXPECT_TRUE(qoApplication::GetMessage(4).empty());
    EXPECT_TRUE(qoApplication::GetMessage(MESSAGE_COUNT).empty());
    g_language = 3;
    EXPECT_TRUE(qoApplication::GetMessage(4).empty());
    for (int32_t language : {0, 5}) {
        g_language = language;
        EXPECT_TRUE(qoApplication::GetMessage(853).empty()) << language;
        EXPECT_TRUE(qoApplication::GetMessage(586).empty()) << language;
    }
}
