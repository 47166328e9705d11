#pragma once
// A frame holding the analysis host over a fresh document, for the physics pages'
// tests; the document and the view-mode word are put back afterwards.
#include <wx/frame.h>

#include "base/services.h"
#include "mainwindow/qoAnalysisCanvas.h"
#include "geometry/vector.h"
#include "model/beam.h"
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

// A chain of three beams joined end to end in the open document, the middle one
// selected: what the stress diagrams draw.
inline void SelectThreeBeams()
{
    const Vec4 points[] = {Vec4Make(0, 0, 0), Vec4Make(4, 0, 0), Vec4Make(9, 0, 0), Vec4Make(12, 0, 0)};
    for (int k = 0; k < 3; k++) {
        BeamRecord* beam = BeamCopy(g_document->beamTemplate);
        BeamSetEnds(beam, &points[k], &points[k + 1]);
        BeamLink(beam);
        BeamJoinEnds(beam);
        beam->selected = k == 1 ? 1 : 0;
    }
}
