#pragma once
// An inspector in a small frame over the default project, with the pickers that replace
// its grid; what the stipple, boolean and part picker tests share.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "inspector/qoParameterPage.h"
#include "model/messages.h"
#include "tests/gui_support/screen.h"
#include "tests/tools/handler_fixture.h"

class PickerPages : public HandlerTest {
protected:
    wxFrame* frame = nullptr;
    qoParameterPage* inspector = nullptr;
    int32_t language = 2, savedLanguage = 2;

    // Sets the language before building the frame, so that pages built next follow it.
    void OpenInspector()
    {
        savedLanguage = g_language;
        g_language = language;
        frame = new wxFrame(nullptr, wxID_ANY, "Inspector", wxDefaultPosition, wxSize(260, 440));
        if (g_language == 1) frame->SetLayoutDirection(wxLayout_RightToLeft);
        inspector = new qoParameterPage(frame, 2100);
    }
    void CloseInspector()
    {
        if (!frame) return;
        frame->Destroy();
        frame = nullptr;
        RunEventsUntilSettled();
        g_language = savedLanguage;
    }
    void TearDown() override
    {
        CloseInspector();
        HandlerTest::TearDown();
    }
    // Shows the frame with the page of the tool in hand, as the inspector does for it.
    void ShowPicker(int32_t tool)
    {
        frame->Show();
        g_document->pointed = nullptr;
        g_document->currentTool = tool;
        inspector->RefreshParameterPage();
        ASSERT_TRUE(RunEventsUntilSettled());
    }
    // What the display shows of `window`, in its client coordinates. Another test's window
    // may lie over it, so the suites that read the screen are named Screenshot* and run alone.
    static wxImage Capture(wxWindow* window)
    {
        return CaptureScreen(wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()));
    }
    static void SendMouse(wxWindow* window, wxEventType type, wxPoint p)
    {
        wxMouseEvent event(type);
        event.SetPosition(p);
        event.SetEventObject(window);
        if (type == wxEVT_LEFT_DOWN) event.SetLeftDown(true);
        window->GetEventHandler()->ProcessEvent(event);
    }
};
