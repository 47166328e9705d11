#pragma once
#include <deque>
#include <cstdint>
#include <vector>

#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/glcanvas.h>
#include <wx/panel.h>
#include <wx/socket.h>
#include <wx/timer.h>

#include "inspector/qoParameterPage.h"
#include "mainwindow/browser_page.h"
#include "mainwindow/collab_link.h"
#include "mainwindow/document_commands.h"
#include "mainwindow/loop_pass.h"
#include "mainwindow/qoAnalysisCanvas.h"
#include "script_windows/qoPromptPage.h"
#include "script_windows/qoScriptPage.h"
#include "script_windows/qoVariationPage.h"

class wxAuiToolBar;
class wxString;
class wxBitmapButton;
class wxBoxSizer;
class wxDC;
class wxToggleButton;
class qoReportPage;
class qoLayoutCanvas;
class qoDesk;
struct ScriptState;
class qoPromptBox;

// A window that the view refresh reaches: the view bit it shows, where the desk has it
// now (null while it is not there), whether it is refreshed only while shown, and its
// refresh, told the refresh's work (a set of RefreshWork).
struct RefreshableWindow {
    uint32_t bit;
    wxWindow* (*window)(const qoDesk* desk);
    bool onlyWhenShown;
    void (*refresh)(wxWindow* window, int32_t what);
};

// The main window: a frame whose client area the docking manager lays out, holding the
// view and page panes, the status bar and the collaboration socket. Its whole interface
// is made by BuildInterface and made again, whole, when the language changes.
class qoDesk : public wxFrame {
public:
    qoDesk();
    ~qoDesk() override;

    // Makes the interface in the current language and view-mode word.
    void BuildInterface();
    // Sets the current interface aside before a rebuild: hides and detaches it, and
    // destroys what the teardown before set aside.
    void TearDownInterface();
    // Records in g_viewMode which panes are shown now, so that a rebuild shows the same.
    void UpdateViewModeWord();
    // After the splash: opens the project named on the command line, or starts a new one,
    // once the shown window has been laid out.
    void OpenStartupDocument();

    // The progress gauge; a value above its range, below 0 or equal to its value is ignored.
    void SetProgress(int32_t value);
    // Keeps on the prompt line, beside what it says, how many elements a text from outside
    // gave up and what builds them, for as long as any is without 3D.
    void KeepGivenUpNotice();
    // Says, while they stay so, how many solids the sections left whole (those a stopped
    // section did not reach, and those no cut could make) and how many the builds left whole
    // in their openings.
    void KeepSectionNotices();
    // Says, while they stay so, how many solids the elevation draws without their edges, their
    // preparation stopped.
    void KeepEdgesNotice();

    wxGLCanvas* GetFloorCanvas() const { return m_floorCanvas; }
    wxGLCanvas* GetElevationCanvas() const { return m_elevationCanvas; }
    wxGLCanvas* GetModelCanvas() const { return m_modelCanvas; }
    qoAnalysisCanvas* GetAnalysisCanvas() const { return m_analysisCanvas; }
    // The analysis host's report page; null before the first build.
    qoReportPage* GetReportPage() const;
    qoLayoutCanvas* GetLayoutCanvas() const;
    qoBrowserPage* GetBrowserPage() const { return m_browserPage; }
    qoParameterPage* GetParameterPage() const { return m_parameterPage; }
    qoPromptPage* GetPromptPage() const { return m_promptPage; }
    // The script page of the analysis host and the variables page of the inspector.
    qoScriptPage* GetScriptPage() const { return m_scriptPage; }
    qoVariationPage* GetVariationPage() const { return m_variationPage; }
    // The views and pages that have a refresh of their own, in the order a refresh takes
    // them (desk_refresh.cpp).
    const std::vector<RefreshableWindow>& RefreshableWindows() const;
    // The window of a view kind: the plan, facade and 3D views; for its size (forSize) also
    // the analysis host and the layout page. Null for any other kind.
    wxWindow* ActiveViewWindow(int32_t viewKind, bool forSize) const;
    // The inspector's fill for the current content kind.
    void FillParameterPage();
    wxSocketClient* GetSocket() const { return m_collab ? m_collab->Socket() : nullptr; }
    // The connection to the collaboration server, made with the window and kept across
    // connections.
    CollabLink* GetCollabLink() const { return m_collab; }
    // Sends a text of the user's tools to the server while connected; the server returns it
    // in its place among the peers' texts, where it is applied as the user's own. False
    // when it was not sent.
    bool SendCollabText(const std::string& text);
    // How many of the user's texts the client still looks out for among the server's.
    size_t SentTextsAwaited() const { return m_sentTexts.size(); }
    wxGauge* GetProgressGauge() const { return m_progressGauge; }
    // The box that shows a prompt too wide for the prompt line; null until one was.
    qoPromptBox* GetPromptBox() const { return m_promptBox; }
    wxAuiManager& GetAuiManager() { return m_auiManager; }
    wxTimer* GetDemoTimer() const { return m_demoTimer; }
    // The analysis page last asked for (1800 schedule ... 4200 solver); the analysis
    // host shows it.
    int32_t GetAnalysisPageId() const { return m_analysisPageId; }
    void SetDrawingDC(wxDC* dc) { m_drawingDC = dc; }
    wxDC* GetDrawingDC() const { return m_drawingDC; }

    // Writes a field of the status bar; dropped while there is no bar or no such field.
    void WriteStatusField(int field, const wxString& text);

    // The command handlers. The command table (mainwindow/commands.h) routes the menu
    // items, toolbar tools, tools-pane buttons and keys to them; nothing else calls them
    // but the frame itself.
    void OnNew(wxCommandEvent& event);
    void OnOpen(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnSaveAs(wxCommandEvent& event);
    void OnMerge(wxCommandEvent& event);
    void OnQuit(wxCommandEvent& event);
    void OnSelection(wxCommandEvent& event);
    // The pane arrangements, the Run command and the display switches.
    void OnViewCommand(wxCommandEvent& event);
    // The commands that show one analysis page.
    void OnPageCommand(wxCommandEvent& event);
    void OnLayout(wxCommandEvent& event);
    // Learning and Revision: their tool, run once on the selected skills.
    void OnSkillTool(wxCommandEvent& event);
    void OnSolve(wxCommandEvent& event);
    // The language commands: rebuilds the interface in Arabic, English, French or Spanish.
    void OnLanguage(wxCommandEvent& event);
    // The group toggles: shows or folds the tools-pane group under that toggle.
    void OnToolGroupToggle(wxCommandEvent& event);
    // Import and Export: the chosen file's extension names its reader or writer.
    void OnImport(wxCommandEvent& event);
    void OnExport(wxCommandEvent& event);
    // The tool commands: choose the tool (after its page, for some); with Ctrl held, the
    // creations and gestures along the placement line.
    void OnToolCommand(wxCommandEvent& event);
    // Enlargement, Reduction and Exhaustive; the last zooms the plan to its extents at once.
    void OnZoomCommand(wxCommandEvent& event);
    void OnOptimal(wxCommandEvent& event);
    void OnDeletion(wxCommandEvent& event);
    // The raster tool, then a picture for the raster template.
    void OnRaster(wxCommandEvent& event);
    // Undo and Redo: the journal here, or the request to the server while connected.
    void OnUndoRedo(wxCommandEvent& event);
    // Connection and Disconnection of the collaboration client.
    void OnConnect(wxCommandEvent& event);
    void OnDisconnect(wxCommandEvent& event);
    // The report page brought forward; the report commands and Information do so first.
    void OnReportPage(wxCommandEvent& event);
    void OnElementReport(wxCommandEvent& event);
    void OnComponentsReport(wxCommandEvent& event);
    void OnTasksReport(wxCommandEvent& event);
    void OnThermalPerformanceReport(wxCommandEvent& event);
    // The web plug-in server's information page on the report page.
    void OnInformation(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    // Page setup edits the page settings; Review previews the plan, the facade or the
    // sheet, the one whose pane is maximised or else the one last clicked, and prints from
    // the preview; Print prints that view at once.
    void OnPrintSetup(wxCommandEvent& event);
    void OnPreview(wxCommandEvent& event);
    void OnPrint(wxCommandEvent& event);

private:
    void OnCloseWindow(wxCloseEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnDemoTimer(wxTimerEvent& event);

    // The offer to save a modified document before it is replaced; true when the command
    // may go on (nothing to save, the user declined, or the save succeeded). With
    // `withCancel` the question also offers Cancel, which stops the command.
    bool OfferToSave(bool withCancel = false);
    // The New command; true when the document was replaced (the save offer went on).
    bool RunNewCommand(bool withCancel = false);
    // Save and Save as; true when the file was written.
    bool SaveDocument();
    bool SaveDocumentAs();
    // A native project file chosen in the file dialog; "" when cancelled.
    wxString ChooseProjectFile(int32_t title, long style);
    // A file of the wildcard's types (messages joined by "|"); "" when cancelled.
    wxString ChooseFile(int32_t title, const wxString& wildcard, long style);
    // The tool as the current tool, and the inspector for it.
    void ChooseTool(int32_t tool);
    // The shared OpenGL context current on the plan, with the plan's viewport and matrices,
    // for a command that runs a tool in the plan; false when the plan is not on screen.
    bool MakePlanCurrent();
    // The Import command's interoperable script file and group table.
    void ImportScriptFile(const wxString& path);
    void ImportGroupTable(const wxString& path);
    // The PNG export: the picture of the view or page that fills the window, written
    // beside the file and renamed over it once complete.
    // True once the picture is written.
    bool ExportPicture(const wxString& path);
    // The view bit of the maximised pane; 0 when none is.
    uint32_t MaximisedPane();
    // Records the view pane that the user clicks last, whatever window of it is clicked.
    void WatchViewClicks();
    // The view kind that Review and Print show; 0 when there is none to show.
    int32_t PrintedView();
    // The steps that follow a new, read or merged document, in their order.
    void FinishDocumentCommand(DocumentCommand command, int32_t languageBefore, uint32_t viewModeBefore);
    // The interface built again, whole, in the current language and view-mode word.
    void RebuildInterface();
    void ShowAnalysisPage(int32_t pageId);

    // Every command event: runs the handler that the command table gives its id, or
    // lets the event go on when there is none.
    void OnCommand(wxCommandEvent& event);
    // Opens the Help document whose menu item was chosen.
    void OnHelpDocument(wxCommandEvent& event);

    // The first size of the status bar after the window was shown: the start-up document
    // can be opened now.
    void OnFirstStatusBarSize(wxSizeEvent& event);
    // The prompt box follows the prompt line: shown over it while its text is too wide
    // for it, put away otherwise.
    void FollowPromptBox();
    // Writes into the scale field the scale of the active view when it is the plan or the
    // facade, else the plan's.
    void ShowDocumentScale();
    void ReadStartupDocument();

    // Sections of BuildInterface, in build order.
    void BuildMenuBar();
    void BuildAccelerators();
    void BuildStatusBar();
    void BuildGenericToolbar();
    void BuildDisplayToolbar();
    void BuildToolsPane();
    void BuildPanes();
    void SetDocumentTitle();
    // Stops the keys that must do nothing before the accelerator table sees them, and
    // leaves the keys that edit text to the field being edited.
    void OnAcceleratorKey(wxKeyEvent& event);
    // Whether a command event is the one the toolkit sends for a key left to a text field.
    bool DeclinesKeyCommand(const wxCommandEvent& event);

    // The collaboration client: what the link reports, and the menus and console of the
    // connected or disconnected state.
    void OnLinkOpened();
    void OnLinkText(const std::string& text);
    void OnLinkEnded(CollabLinkEnd why);
    int64_t LinkTextWait(const std::string& text);
    void ShowConnectionState(bool connected);

    wxAuiManager m_auiManager;
    CollabLink* m_collab = nullptr;
    // The user name announced at the connection under way, and the server's setting.
    std::string m_collabName;
    std::string m_collabHost;
    // The restricted script state of the peer's texts, for as long as the connection lasts.
    ScriptState* m_peerScript = nullptr;
    void EndPeerScript();
    // The texts the user's tools sent on this connection that the server has not returned
    // yet, oldest first, each with when it was sent (the link's clock) and whether it was
    // said to wait for the server.
    struct SentText {
        std::string text;
        int64_t at;
        bool forServer = false;
    };
    std::deque<SentText> m_sentTexts;
    // While one of them has waited more than a second, the prompt line says that the user's
    // change waits, beside what it says otherwise; and once nothing the server sent is left
    // to apply long after, that it waits for the server. Looked at again every few hundred
    // milliseconds until none waits.
    wxTimer m_sentWaitTimer;
    bool m_sentWaitSaid = false;
    void FollowSentWait();
    qoBrowserPage* m_browserPage = nullptr;
    qoPromptPage* m_promptPage = nullptr;
    qoScriptPage* m_scriptPage = nullptr;
    qoVariationPage* m_variationPage = nullptr;
    qoParameterPage* m_parameterPage = nullptr;
    wxGLCanvas* m_floorCanvas = nullptr;
    wxGLCanvas* m_elevationCanvas = nullptr;
    wxGLCanvas* m_modelCanvas = nullptr;
    qoAnalysisCanvas* m_analysisCanvas = nullptr;
    wxGauge* m_progressGauge = nullptr;
    qoPromptBox* m_promptBox = nullptr;
    LoopPassOnce m_promptFollow;
    wxDC* m_drawingDC = nullptr;
    wxTimer* m_demoTimer = nullptr;
    int32_t m_analysisPageId = 0;
    // The command of the key last left to a text field, until the toolkit has sent it; -1
    // for none.
    int m_declinedKeyCommand = -1;
    // The view bit of the pane clicked last; 0 before any click.
    uint32_t m_clickedView = 0;
    wxAuiToolBar* m_genericToolbar = nullptr;
    wxAuiToolBar* m_displayToolbar = nullptr;

    // The tools pane: its panel and sizer, and each group's toggle, sizer and buttons.
    wxPanel* m_toolsPane = nullptr;
    wxBoxSizer* m_toolsSizer = nullptr;
    wxToggleButton* m_insertionToggle = nullptr;
    wxBoxSizer* m_insertionSizer = nullptr;
    wxBitmapButton* m_curveButton = nullptr;
    wxBitmapButton* m_wallButton = nullptr;
    wxBitmapButton* m_openingButton = nullptr;
    wxBitmapButton* m_beamButton = nullptr;
    wxBitmapButton* m_postButton = nullptr;
    wxBitmapButton* m_slabButton = nullptr;
    wxBitmapButton* m_symbolButton = nullptr;
    wxBitmapButton* m_dimensionButton = nullptr;
    wxBitmapButton* m_taskButton = nullptr;
    wxBitmapButton* m_dependencyButton = nullptr;
    wxBitmapButton* m_skillButton = nullptr;
    wxBitmapButton* m_spaceButton = nullptr;
    wxBitmapButton* m_textButton = nullptr;
    wxBitmapButton* m_partButton = nullptr;
    wxBitmapButton* m_optimalButton = nullptr;
    wxBitmapButton* m_variationButton = nullptr;
    wxToggleButton* m_modificationToggle = nullptr;
    wxBoxSizer* m_modificationSizer = nullptr;
    wxBitmapButton* m_selectionButton = nullptr;
    wxBitmapButton* m_originButton = nullptr;
    wxBitmapButton* m_displacementButton = nullptr;
    wxBitmapButton* m_rotationButton = nullptr;
    wxBitmapButton* m_symmetryButton = nullptr;
    wxBitmapButton* m_expansionButton = nullptr;
    wxBitmapButton* m_booleanButton = nullptr;
    wxBitmapButton* m_duplicationButton = nullptr;
    wxBitmapButton* m_colourButton = nullptr;
    wxBitmapButton* m_floodingButton = nullptr;
    wxBitmapButton* m_stippleButton = nullptr;
    wxBitmapButton* m_deletionButton = nullptr;
    wxToggleButton* m_displayToggle = nullptr;
    wxBoxSizer* m_displaySizer = nullptr;
    wxBitmapButton* m_rasterButton = nullptr;
    wxBitmapButton* m_anchorButton = nullptr;
    wxBitmapButton* m_cameraButton = nullptr;
    wxBitmapButton* m_floorButton = nullptr;
    wxBitmapButton* m_elevationButton = nullptr;
    wxBitmapButton* m_lampButton = nullptr;
    wxBitmapButton* m_panoramicButton = nullptr;
    wxBitmapButton* m_enlargementButton = nullptr;
    wxBitmapButton* m_reductionButton = nullptr;
    wxBitmapButton* m_exhaustiveButton = nullptr;
    wxBitmapButton* m_informationButton = nullptr;
    wxBitmapButton* m_legendButton = nullptr;
    wxBitmapButton* m_viewButton = nullptr;
    wxToggleButton* m_settingToggle = nullptr;
    wxBoxSizer* m_settingSizer = nullptr;
    wxBitmapButton* m_compassButton = nullptr;
    wxBitmapButton* m_climateButton = nullptr;
    wxBitmapButton* m_structureButton = nullptr;
    wxBitmapButton* m_flightButton = nullptr;
    wxBitmapButton* m_optionButton = nullptr;
    // The windows of the previous build, hidden until the next teardown destroys them.
    wxWindowList m_setAside;

    wxDECLARE_CLASS(qoDesk);
    wxDECLARE_EVENT_TABLE();
};
