#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/popupwin.h>

#include "app/escape_key.h"
#include "app_test_support.h"
#include "mainwindow/prompt_box.h"

TEST(EscapeKeyState, AnEscapeThatClosesAWindowIsThatWindowsUntilReleased)
{
    // held, a window up, swallowed before -> reads down, swallowed after
    const struct {
        bool held, windowUp, swallowed, down, swallowedAfter;
    } cases[] = {
        {false, false, false, false, false},  // nothing pressed
        {true, false, false, true, false},    // the user stops work
        {false, true, false, false, false},   // a menu open, no key
        {true, true, false, false, true},     // the press goes to the menu
        {true, false, true, false, true},     // the same press, held after the menu went
        {false, false, true, false, false},   // released: the next press is the user's
        {false, true, true, false, false},
        {true, true, true, false, true},
    };
    for (const auto& c : cases) {
        EscapeKeyState state;
        state.swallowed = c.swallowed;
        EXPECT_EQ(EscapeKeyStep(&state, c.held, c.windowUp), c.down)
            << c.held << c.windowUp << c.swallowed;
        EXPECT_EQ(state.swallowed, c.swallowedAfter) << c.held << c.windowUp << c.swallowed;
    }
    // A press, a menu over it that the press closes, the key held, released, pressed again.
    EscapeKeyState state;
    const bool steps[][3] = {{true, false, true}, {true, true, false}, {true, false, false},
                             {false, false, false}, {true, false, true}};
    for (const auto& s : steps) EXPECT_EQ(EscapeKeyStep(&state, s[0], s[1]), s[2]);
}


// Presses and releases seen in the display's queue between two looks at the key: a tap
// (pressed and released with no look between) counts at the next look; a press meant for a
// window that Escape puts away does not, nor do its repeats while it is held; an Escape
// already held when the work begins was pressed for something else until released.
TEST(EscapeKeyState, ATapBetweenTwoLooksCountsAndAWindowsPressDoesNot)
{
    // Each step: events seen ("p" press, "r" release) with whether a window is up, then the
    // look: the key held, a window up, and whether it reads down.
    const struct {
        const char* name;
        bool heldAtBegin;
        struct Step {
            const char* events;
            bool windowUpAtEvents, held, windowUp, down;
        } steps[3];
    } cases[] = {
        {"a tap", false, {{"pr", false, false, false, true}, {"", false, false, false, false}, {"", false, false, false, false}}},
        {"a press still held", false, {{"p", false, true, false, true}, {"", false, true, false, true}, {"r", false, false, false, false}}},
        {"a tap that closed a menu", false, {{"pr", true, false, false, false}, {"", false, false, false, false}, {"pr", false, false, false, true}}},
        {"a menu's press repeated", false, {{"p", true, true, false, false}, {"ppp", false, true, false, false}, {"rpr", false, false, false, true}}},
        {"held when the work began", true, {{"ppp", false, true, false, false}, {"r", false, false, false, false}, {"pr", false, false, false, true}}},
        {"two taps, one look", false, {{"prpr", false, false, false, true}, {"", false, false, false, false}, {"", false, false, false, false}}},
    };
    for (const auto& c : cases) {
        EscapeKeyState state;
        EscapeKeyWorkBegins(&state, c.heldAtBegin);
        int k = 0;
        for (const auto& s : c.steps) {
            for (const char* e = s.events; *e; ++e) EscapeKeyEvent(&state, *e == 'p', s.windowUpAtEvents);
            EXPECT_EQ(EscapeKeyStep(&state, s.held, s.windowUp), s.down) << c.name << ", look " << k;
            ++k;
        }
    }
}

// A popup of ours holds Escape off while it is shown, and only then; the watch forgets it
// once destroyed. The prompt box, shown or hidden, never does: it only holds what the
// prompt line cannot, often the very "press Escape" of the work under way.
TEST(EscapeKeyWatch, APopupHoldsEscapeOffWhileShown)
{
    EscapeKeyWatch();
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "owner");
    frame->Show();
    ASSERT_TRUE(RunEventsUntil([] { return !EscapeClosableWindowUp(); }));
    wxPopupWindow* popup = new wxPopupWindow(frame);
    popup->SetSize(40, 20);
    popup->Show();
    EXPECT_TRUE(RunEventsUntil(EscapeClosableWindowUp)) << "a shown popup was not seen";
    popup->Hide();
    EXPECT_FALSE(EscapeClosableWindowUp());
    popup->Show();
    EXPECT_TRUE(RunEventsUntil(EscapeClosableWindowUp));
    popup->Destroy();
    ASSERT_TRUE(RunEventsUntil([] { return !EscapeClosableWindowUp(); }));

    qoPromptBox* box = new qoPromptBox(frame);
    int shows = 0;
    box->Bind(wxEVT_SHOW, [&shows](wxShowEvent& event) {
        shows += event.IsShown() ? 1 : 0;
        event.Skip();
    });
    box->SetSize(40, 20);
    box->Show();
    ASSERT_TRUE(RunEventsUntil([&shows] { return shows > 0; })) << "the box was never shown";
    EXPECT_FALSE(EscapeClosableWindowUp()) << "the prompt box holds Escape off";
    EXPECT_TRUE(EscapeReadsDown(true));
    EscapeReadsDown(false);
    box->Destroy();
    frame->Destroy();
    wxTheApp->ProcessIdle();
    EXPECT_FALSE(EscapeClosableWindowUp());
}
