#pragma once
// A frame holding the analysis host over a fresh document, for the physics pages'
// tests; the document and the view-mode word are put back afterwards.
#include <wx/frame.h>

#include "base/services.h"
#include "mainwindow/qoAnalysisCanvas.h"
#include "model/document.h"
#include "model/messages.h"

struct PhysicsPageFrame {
    DocumentState* savedDocument;
    uint32_t savedViewMode;
    int32_t savedLanguage;
    wxFrame* frame = nullptr;
    qoAnalysisCanvas* host = nullptr;

    explicit PhysicsPageFrame(uint32_t viewMode, int32_t language = 2, wxSize size = wxSize(770, 620))
        : savedDocument(g_document), savedViewMode(g_viewMode), savedLanguage(g_language)
    {
        g_document = nullptr;
        DocumentCreate(0);
        g_viewMode = viewMode;
        g_language = language;
        frame = new wxFrame(nullptr, wxID_ANY, "physics");
        if (language == 1) frame->SetLayoutDirection(wxLayout_RightToLeft);
        host = new qoAnalysisCanvas(frame, 2900);
        frame->SetClientSize(size);
        frame->Show();
    }
    ~PhysicsPageFrame()
    {
        frame->Destroy();
        wxTheApp->ProcessIdle();
        DocumentDestroy();
        g_document = savedDocument;
        g_viewMode = savedViewMode;
        g_language = savedLanguage;
    }
};
