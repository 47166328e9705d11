#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "tests/gui_support/screen.h"

// The picture saved is what the window shows on screen now: each half keeps its own
// colour, and a second picture after the colours have swapped shows the swap, so that
// neither a black capture, nor one of another place, nor an earlier picture passes.
TEST(Screenshot, SavesTheWindowAsTheScreenShowsIt)
{
    const wxColour red(200, 30, 30), blue(30, 30, 200);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "colours", wxPoint(40, 30), wxSize(200, 100), wxBORDER_NONE);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    wxPanel* halves[2];
    for (wxPanel*& half : halves) {
        half = new wxPanel(frame);
        sizer->Add(half, 1, wxEXPAND);
    }
    frame->SetSizer(sizer);
    frame->Show();

    const struct {
        wxColour left, right;
    } cases[] = {{red, blue}, {blue, red}};
    for (const auto& c : cases) {
        halves[0]->SetBackgroundColour(c.left);
        halves[1]->SetBackgroundColour(c.right);
        frame->Refresh();
        const wxString path = SaveScreenshot(frame, "screenshot_self_test");
        ASSERT_FALSE(path.empty());
        EXPECT_TRUE(path.StartsWith(ScreenshotFolder()));
        wxImage picture(path, wxBITMAP_TYPE_PNG);
        ASSERT_TRUE(picture.IsOk());
        ASSERT_EQ(picture.GetSize(), frame->GetSize());
        const int y = picture.GetHeight() / 2;
        const std::pair<int, wxColour> samples[] = {{picture.GetWidth() / 4, c.left},
                                                    {picture.GetWidth() * 3 / 4, c.right}};
        for (const auto& [x, colour] : samples) {
            EXPECT_EQ(wxColour(picture.GetRed(x, y), picture.GetGreen(x, y), picture.GetBlue(x, y)), colour)
                << "at " << x << " left " << c.left.GetAsString().utf8_string();
        }
    }
    frame->Destroy();
    RunEventsUntilSettled();
}
