// The inspector's window fixture hands the next test the interface language it found,
// whatever the test did with it: a screenshot suite that ends in Arabic leaves none of it
// to the tests after it in the same process.
#include <wx/toplevel.h>

#include "tests/inspector/inspector_fixture.h"

namespace {

enum class Step { Nothing, ArabicFrame, ArabicByHand, EnglishThenArabic };

// One test's life in the fixture, run here by hand so that what follows it can be seen.
class OneTest : public InspectorWindow<HandlerTest> {
public:
    void TestBody() override {}
    void Run(Step step)
    {
        SetUp();
        ASSERT_FALSE(HasFatalFailure());
        switch (step) {
        case Step::Nothing: break;
        case Step::ArabicFrame:
            language = 1;
            OpenInspector(wxSize(340, 420));
            ShowFrame();
            Show(TOOL_COMPASS);
            break;
        case Step::ArabicByHand: g_language = 1; break;
        case Step::EnglishThenArabic:
            // As the screenshot suites do: a frame in English, then one in Arabic, left open.
            InEnglishAndArabic([this] {
                OpenInspector(wxSize(700, 420));
                ShowFrame();
                Show(TOOL_INFORMATION);
            });
            break;
        }
        TearDown();
    }
};

TEST(InspectorWindowLanguage, TheNextTestStartsInTheLanguageFound)
{
    const int32_t outside = g_language;
    const size_t windows = wxTopLevelWindows.GetCount();
    const std::pair<Step, const char*> steps[] = {{Step::Nothing, "nothing"},
                                                  {Step::ArabicFrame, "a frame in Arabic"},
                                                  {Step::ArabicByHand, "the language set by hand"},
                                                  {Step::EnglishThenArabic, "English, then Arabic"}};
    for (int32_t found : {2, 1, 3}) {
        for (const auto& step : steps) {
            SCOPED_TRACE(std::string(step.second) + " in language " + std::to_string(found));
            g_language = found;
            OneTest().Run(step.first);
            EXPECT_EQ(g_language, found);
            EXPECT_EQ(wxTopLevelWindows.GetCount(), windows) << "the frame is gone";
        }
    }
    g_language = outside;
}

}  // namespace
