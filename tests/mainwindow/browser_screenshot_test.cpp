// Pictures of the main window with the project browser showing a small project, in
// English and in Arabic; they are looked at, not compared.
#include "app/forwarders.h"
#include "desk_commands_support.h"

// Named for the screenshot run, which takes its pictures alone.
class ScreenshotBrowser : public DeskCommandsTest {};

TEST_F(ScreenshotBrowser, ASmallProjectInEnglishAndArabic)
{
    NameElement(g_document->currentFloor, "Ground");
    AddFloor(-3, "Basement");
    AddFloor(3, "First");
    AddFloor(6, "Roof");
    ElevationRecord* south = ElevationCopy(g_document->elevationTemplate);
    ElevationLink(south);
    NameElement(south, "South");
    CameraRecord* camera = CameraCopy(g_document->cameraTemplate);
    CameraLink(camera);
    NameElement(camera, "Entrance");
    for (int language : {2, 1}) {
        g_language = language;
        TestDesk desk;
        desk.desk->SetSize(0, 0, 1280, 1000);
        desk.desk->Raise();
        AddBrowserTopic("Checks", "Walls");
        AddBrowserTopic("Checks", "Slabs");
        AddBrowserTopic("", "Report");
        wxTreeCtrl* tree = desk.desk->GetBrowserPage()->GetTree();
        EXPECT_GT(tree->GetCount(), 14u);
        EXPECT_FALSE(SaveScreenshot(desk.desk, language == 1 ? "browser_arabic" : "browser_english").empty());
    }
}
