#pragma once
// A document with two floors and one element of each kind on the lower one, a slab in the
// thermal zone that the upper floor draws, a post under a post of the upper floor, a task
// tree with dependencies, the journal installed and the interface in English; and the
// inspector in a frame of its own over that document or over the default project.
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include <wx/frame.h>

#include "base/tool_ids.h"
#include "inspector/qoParameterPage.h"
#include "model/dependency.h"
#include "model/element_kind.h"
#include "model/group.h"
#include "model/messages.h"
#include "model/post.h"
#include "model/raster.h"
#include "tests/gui_support/screen.h"
#include "tests/inspector/grid_typing.h"
#include "tests/mainwindow/project_fixture.h"
#include "tests/tools/handler_fixture.h"
#include "tests/tools/transform_test_support.h"

class InspectorTest : public HandlerTest {
protected:
    int32_t savedLanguage = 2;
    FloorRecord* upper = nullptr;  // level 3, the thermal-zoning floor
    SlabRecord* zone = nullptr;    // on the upper floor, over x -1..10, y -5..5
    GroupRecord* zones = nullptr;  // the zone's group: a name and a thermal resistance
    std::map<uint32_t, ElementHeader*> one;  // one element of each kind, by kind bit
    TaskRecord *child = nullptr, *grandchild = nullptr, *second = nullptr;
    PostRecord* upperPost = nullptr;

    static char* Owned(const char* text)
    {
        char* s = static_cast<char*>(std::calloc(256, 1));
        std::strncpy(s, text, 255);
        return s;
    }

    void SetUp() override
    {
        savedLanguage = g_language;
        g_language = 2;
        one.clear();
        HandlerTest::SetUp();
        DocumentState* d = g_document;
        d->startDate = Vec4Make(2026, 3, 27, 0);
        upper = AddFloor(3.0, "Thermal zoning");
        std::strcpy(composite->name, "Concrete");
        // The default group takes a name field; the wall names itself in it.
        ListAppend(group->fields, Owned("Name"));
        ListAppend(host->attributes, Owned("North wall"));

        // The zone: a slab of the upper floor in a group that carries the thermal resistance.
        zones = GroupCreate();
        std::strcpy(zones->name, "Zones");
        ListAppend(zones->fields, Owned("Name"));
        ListAppend(zones->fields, Owned("Thermal resistance"));
        ListAppend(d->groups, zones);
        FloorRecord* lower = floor;
        d->currentFloor = upper;
        zone = AddSlabRect(-1, -5, 10, 5);
        ListRemoveItemFromTail(zone->group->members, zone);
        zone->group = zones;
        ListAppend(zones->members, zone);
        ListAppend(zone->attributes, Owned("Zone A"));
        ListAppend(zone->attributes, Owned("1000"));
        d->currentFloor = lower;

        // The task tree: root > child > grandchild, and a second root task.
        child = AddTask(0, 5);
        Reparent(child, root);
        grandchild = AddTask(1, 3);
        Reparent(grandchild, child);
        second = AddTask(5, 9);

        one[KIND_WALL] = host;
        one[KIND_SLAB] = AddSlabRect(1, -1, 3, 1);
        // The anchor goes last: it needs the raster.
        const ElementKindDescriptor* const* kinds = ElementKindDescriptors();
        for (int32_t n = 0; n <= ELEMENT_KIND_COUNT; n++) {
            const ElementKindDescriptor* k = n < ELEMENT_KIND_COUNT ? kinds[n] : &kAnchorDescriptor;
            const uint32_t kind = k->kind;
            if (kind == KIND_ANCHOR && n < ELEMENT_KIND_COUNT) continue;
            if (one.count(kind) || kind == KIND_LEGEND || kind == KIND_PART || kind == KIND_VIEW) continue;
            if (kind == KIND_FLOOR) {
                one[kind] = floor;
                continue;
            }
            if (kind == KIND_TASK) {
                one[kind] = child;
                continue;
            }
            void* templ = TemplateOf(kind);
            if (!templ) continue;
            ElementHeader* e = static_cast<ElementHeader*>(ElementCopy(templ));
            ASSERT_NE(e, nullptr) << k->name;
            Prepare(e);
            ElementLink(e);
            one[kind] = e;
        }
        // A post of 3 m under a post of the upper floor at the same place.
        PostRecord* post = static_cast<PostRecord*>(static_cast<void*>(one[KIND_POST]));
        post->height = 3.0;
        upperPost = PostCopy(post);
        upperPost->floor = upper;
        PostLink(upperPost);
    }

    void TearDown() override
    {
        HandlerTest::TearDown();
        g_language = savedLanguage;
    }

    static void Reparent(TaskRecord* t, TaskRecord* parent)
    {
        TaskUnlink(t);
        t->parent = parent;
        TaskLink(t);
        DocumentOrderTasks();
    }

    void* TemplateOf(uint32_t kind)
    {
        DocumentState* d = g_document;
        switch (kind) {
        case KIND_ANCHOR: return d->anchorTemplate;
        case KIND_BEAM: return d->beamTemplate;
        case KIND_CAMERA: return d->cameraTemplate;
        case KIND_POST: return d->postTemplate;
        case KIND_DEPENDENCY: return d->dependencyTemplate;
        case KIND_DIMENSION: return d->dimensionTemplate;
        case KIND_ELEVATION: return d->elevationTemplate;
        case KIND_LAMP: return d->lampTemplate;
        case KIND_OPENING: return d->openingTemplate;
        case KIND_CURVE: return d->curveTemplate;
        case KIND_RASTER: return d->rasterTemplate;
        case KIND_SYMBOL: return d->symbolTemplate;
        case KIND_SKILL: return d->skillTemplate;
        case KIND_SPACE: return d->spaceTemplate;
        case KIND_TEXT: return d->textTemplate;
        default: return nullptr;
        }
    }

    // What a kind needs before it can be linked.
    void Prepare(ElementHeader* e)
    {
        switch (e->kind) {
        case KIND_OPENING: {
            OpeningRecord* o = reinterpret_cast<OpeningRecord*>(e);
            o->wall = host;
            o->startOffset = 1.0;
            o->endOffset = 2.0;
            break;
        }
        case KIND_ANCHOR: {
            RasterRecord* raster = static_cast<RasterRecord*>(static_cast<void*>(one.at(KIND_RASTER)));
            reinterpret_cast<AnchorRecord*>(e)->raster = raster;
            break;
        }
        case KIND_DEPENDENCY: {
            DependencyRecord* dep = reinterpret_cast<DependencyRecord*>(e);
            dep->predecessor = grandchild;
            dep->successor = second;
            break;
        }
        case KIND_POST: reinterpret_cast<PostRecord*>(e)->position = Vec4Make(2, 0, 0); break;
        default: break;
        }
    }

    template <typename R>
    R* Get(uint32_t kind) { return static_cast<R*>(static_cast<void*>(one.at(kind))); }

    // The element picked and selected with the Selection tool current.
    void Pick(ElementHeader* e)
    {
        SelectionClear();
        e->selected = 1;
        g_document->pointed = e;
        g_document->currentTool = TOOL_SELECTION;
    }
};

// The inspector (or another page) in a small frame of its own over the document of
// `Document`: HandlerTest's default project or InspectorTest's elements of every kind. The
// document is made in English; the frame opens in `language`, right to left in Arabic.
// The interface language found when the test began comes back at TearDown whatever the
// test did, so that a test in Arabic leaves none of it to the tests after it.
template <typename Document>
class InspectorWindow : public Document {
protected:
    wxFrame* frame = nullptr;
    qoParameterPage* page = nullptr;
    int32_t language = 2;  // of the next frame opened

    void SetUp() override
    {
        languageFound = g_language;
        g_language = 2;
        Document::SetUp();
    }
    void TearDown() override
    {
        CloseFrame();
        Document::TearDown();
        g_language = languageFound;
    }

    // An empty frame in `language`; the pages built in it next follow the language.
    void OpenFrame(wxSize size, const wxString& title = "Inspector", wxPoint at = wxDefaultPosition)
    {
        g_language = language;
        frame = new wxFrame(nullptr, wxID_ANY, title, at, size);
        if (language == 1) frame->SetLayoutDirection(wxLayout_RightToLeft);
    }
    void OpenInspector(wxSize size, wxPoint at = wxDefaultPosition)
    {
        OpenFrame(size, "Inspector", at);
        page = new qoParameterPage(frame, 2100);
    }
    void ShowFrame()
    {
        frame->Show();
        ASSERT_TRUE(RunEventsUntilSettled());
    }
    void CloseFrame()
    {
        if (!frame) return;
        frame->Destroy();
        frame = nullptr;
        page = nullptr;
        RunEventsUntilSettled();
    }

    // Shows the frame with the form or picker of `tool`, nothing pointed at, as the inspector
    // shows it when the tool is taken.
    void Show(int32_t tool)
    {
        frame->Show();
        g_document->pointed = nullptr;
        g_document->currentTool = tool;
        page->RefreshParameterPage();
        ASSERT_TRUE(RunEventsUntilSettled());
    }
    // Types text into the value cell of a row as the cell's editor would hand it over.
    void Type(int row, const wxString& text) { TypeIntoRow(page, row, text); }

    // Runs `shoot` on the fixture as set up in English, then on one set up afresh in Arabic:
    // each picture of a screenshot suite starts from the same document.
    void InEnglishAndArabic(const std::function<void()>& shoot)
    {
        shoot();
        TearDown();
        language = 1;
        SetUp();
        if (!::testing::Test::HasFatalFailure()) shoot();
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

private:
    int32_t languageFound = 2;
};
