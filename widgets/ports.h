#pragma once
// What one window asks of another it does not own, or of the outside world, gathered in
// one record. Each port has a harmless default (the real outside world where a window
// stands in front of it) until its provider is there to answer: the application installs
// its own at start-up (app/ports.cpp), a window that answers registers while it lives, and
// tests install recording fakes.
#include <cstdint>
#include <string>

class wxDC;
class wxImage;
class wxString;
class qoDesk;
struct ElementHeader;

struct InterfacePorts {
    // Whether the group page shows column k (the field k + 1); no column counts as
    // selected while no group page is open.
    int32_t (*groupColumnSelected)(int32_t column);
    // The maquette builder that the view refresh runs: MaquetteBuild.
    void (*maquetteBuilder)();
    // A modal "Alert!" box: the toolkit's message box.
    void (*showAlert)(const wxString& text, const wxString& caption);
    // The collaboration link's clock, in milliseconds: the steady clock.
    int64_t (*collabClock)();
    // What opens the Help documents: PdfReaderLaunch.
    bool (*helpDocumentLauncher)(const wxString& path);
    // What opens PDF documents (attribute files): PdfReaderLaunch.
    bool (*pdfReaderLauncher)(const wxString& path);
    // The picture a PNG export and the printout of a view take of the desk's view of a
    // kind (ActiveViewPicture). Null: DefaultActiveViewPicture.
    wxImage (*activeViewPicture)(qoDesk& desk, int32_t viewKind);
    // Reads a project file (merge 1 adds it to the open document): ProjectFileRead.
    int32_t (*projectFileReader)(const wchar_t* path, int32_t merge);
    // What the animation calls to let the windows paint between rows and frames: the
    // pending paints of the event loop, without user input.
    void (*animationPainter)();
    // Draws one element of the plan (a symbol, slab or curve) in model space with the plan
    // view's own drawer: the Distribution overlay recolours members through it. The plan
    // view registers it; until then the recoloured members are not drawn again.
    void (*planRedrawElement)(ElementHeader* element);
    // The client size of the active view's window; registered by the desk. Null (or an
    // empty view): the printed page stays blank.
    void (*printViewSize)(int* width, int* height);
    // Draws the active view's contents into dc in the view's own coordinates, the device
    // origin at the print area's corner and the view transform scaled to the page;
    // registered by the desk, null before.
    void (*printDrawView)(wxDC* dc);
    // Shows an HTML page on the report page; registered by the report page while it
    // lives, null otherwise (the page goes nowhere).
    void (*showReportPage)(const std::wstring& page);
    // The DC that the point markers are drawn into, or null when no view can take them.
    wxDC* (*pointMarkerDrawingDC)();
    // Work of the user's begins (UserBuildStops): an Escape already held was pressed for
    // something else. Null: nothing to tell.
    void (*escapeWorkBegins)();
    // Work that reads Escape ends (a build of the user's, the flow experiment, the ray-cast
    // picture or animation): a press it did not read, or that came after its last read,
    // stops nothing later. Null: nothing to tell.
    void (*escapeWorkEnds)();
    // Whether Escape's press of the display server's `time` (a key event's timestamp) came
    // before the end of work that read Escape: that work's, handed to the window once the
    // work is over, it puts nothing away that tells how the work ended. Null: none did.
    bool (*escapePressWasWorks)(unsigned long time);
};

extern InterfacePorts g_ports;
