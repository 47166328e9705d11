#pragma once
// The one record of the open project, reached through g_document. Fields are read and
// written in place by every subsystem.
#include <cstddef>
#include <cstdint>
#include <cwchar>

#include "geometry/solar.h"
#include "geometry/vector.h"
#include "base/list.h"

struct AnchorRecord;
struct BeamRecord;
struct CameraRecord;
struct PostRecord;
struct CompositeRecord;
struct CurveRecord;
struct DependencyRecord;
struct DimensionRecord;
struct ElevationRecord;
struct FloorRecord;
struct GroupRecord;
struct LegendRecord;
struct LampRecord;
struct OpeningRecord;
struct RasterRecord;
struct ResourceRecord;
struct SymbolRecord;
struct SkillRecord;
struct SlabRecord;
struct SpaceRecord;
struct TaskRecord;
struct TextRecord;
struct ViewRecord;
struct WallRecord;
struct CsgNode;
struct Chromosome;
struct RuleRecord;
struct Transaction;
struct ElementHeader;
struct ElementIdIndex;

constexpr int32_t SCRIPT_BUFFER_SIZE = 1048576;
constexpr int32_t REPLY_BUFFER_SIZE = 65536;
constexpr int32_t VIEW_TRANSFORM_COUNT = 12;

struct UserRecord {
    char name[256];
    int32_t status;
    int32_t value;
    int32_t floorId, elevationId, cameraId;
    Vec4 origin;
};

struct NamedListRecord {
    char name[256];
    char text[256];
    List* items;
};

// A view matrix followed by its inverse.
struct ViewTransform {
    Matrix4 view;
    Matrix4 inverse;
};

struct DocumentState {
    int32_t creationMode;
    List* users;
    UserRecord* currentUser;
    List* journal;
    List* cameras;
    CameraRecord* currentCamera;
    List* lamps;
    List* elevations;
    ElevationRecord* currentElevation;
    List* floors;  // in order of level
    FloorRecord* currentFloor;
    List* csgTrees;
    List* tasks;  // depth-first tree order after DocumentOrderTasks
    TaskRecord* currentTask;
    List* dependencies;
    List* spaces;
    SpaceRecord* currentSpace;
    List* skills;
    SkillRecord* currentSkill;
    List* resources;
    ResourceRecord* currentResource;
    List* views;
    List* elementIds;  // slot k holds the element with id k, or null; not owning
    List* segments1;
    List* solids;
    List* segments2;
    List* segments3;
    List* segments4;
    List* paths;
    List* materials;  // the first material is the air layer
    List* generations;
    Chromosome* currentChromosome;
    List* groups;
    GroupRecord* currentGroup;
    List* composites;
    CompositeRecord* currentComposite;
    List* namedLists;
    NamedListRecord* currentNamedList;
    List* webFormFields;
    List* concepts;
    List* facts;  // not owning: the rules own their facts
    List* rules;
    RuleRecord* currentRule;

    // Templates: the defaults that creation tools copy; no list holds them, no id.
    AnchorRecord* anchorTemplate;
    BeamRecord* beamTemplate;
    CameraRecord* cameraTemplate;
    PostRecord* postTemplate;
    CompositeRecord* compositeTemplate;
    CurveRecord* curveTemplate;
    DependencyRecord* dependencyTemplate;
    DimensionRecord* dimensionTemplate;
    ElevationRecord* elevationTemplate;
    FloorRecord* floorTemplate;
    GroupRecord* groupTemplate;
    LegendRecord* legendTemplate;  // also the document's one legend
    LampRecord* lampTemplate;
    OpeningRecord* openingTemplate;
    RasterRecord* rasterTemplate;
    ResourceRecord* resourceTemplate;
    SymbolRecord* symbolTemplate;
    SkillRecord* skillTemplate;
    SlabRecord* slabTemplate;
    SpaceRecord* spaceTemplate;
    TaskRecord* taskTemplate;
    TextRecord* textTemplate;
    ViewRecord* viewTemplate;
    WallRecord* wallTemplate;
    CsgNode* csgTemplate;

    int32_t activeViewKind;
    int32_t inspectorMode;
    // 0 plan, 1 facade, 2 schedule, 3 solver, 4 criteria, 5 psychrometric, 6 phase shift,
    // 7 shading mask, 8 optimisation, 9 sheet layout, 10 and 11 beam diagrams.
    ViewTransform transforms[VIEW_TRANSFORM_COUNT];
    double pickTolerance;
    Vec4 snapStep;
    Vec4 grid;  // w: the time step in seconds
    Vec4 planOverlayPoint;
    Vec4 startDate;  // x year, y month, z day
    int32_t returnTool;
    int32_t currentTool;
    int32_t toolPhase;  // 0 press, 1 drag, 2 release, 3 idle
    Vec4 gestureStart;
    Vec4 currentPoint;
    Vec4 dragVector;
    int32_t markerView;
    Vec4 markerPoint;
    ElementHeader* pointed;  // the object under the pointer
    int32_t snapKind;
    int32_t pickedVertex;
    int32_t connected;
    wchar_t* documentPath;  // owned, of any length; "" when never saved or read (DocumentSetPath)
    Transaction* saveMark;
    char* scriptText;  // SCRIPT_BUFFER_SIZE bytes
    SpaData sunTable[SUN_TABLE_ROWS][SUN_TABLE_COLUMNS];

    // Lookup aid for the element id table: node of every slot and the free slots. It
    // follows the table and rebuilds itself when the table was changed behind its back.
    ElementIdIndex* idIndex;
};

extern DocumentState* g_document;
// The last long text (server reply, report, inference conclusions), UTF-8. Its size is not
// fixed: a writer replaces it whole with ReplyBufferSet rather than writing into it.
extern char* g_replyBuffer;
// Replaces g_replyBuffer with a copy of the first length bytes of text and a terminator, in a
// block of at least REPLY_BUFFER_SIZE bytes. When memory runs out the old buffer is kept,
// emptied, and 0 is returned; else 1.
int32_t ReplyBufferSet(const char* text, size_t length);
extern List* g_parts;  // the parts library, kept across new documents

// Allocates the document, its lists, the templates and the script buffer, calls
// NewDocument, then allocates the reply buffer. g_document stays null when the record
// cannot be allocated.
void DocumentCreate(int32_t mode);
// Frees the templates, the parts library, every list, the buffers and the record.
void DocumentDestroy();
// Takes a copy of `path` (null for "") as the document path; `path` may be the current one.
// 0, with the path as it was, when memory runs out.
int32_t DocumentSetPath(DocumentState* d, const wchar_t* path);
// The document path; "" for a record that has none yet.
const wchar_t* DocumentPath(const DocumentState* d);
// Empties the document and installs the default project.
void NewDocument();
// The part of NewDocument outside the record: the global settings a project carries (site,
// climate, tool and optimiser settings, script variables) back to a new project's values.
void DocumentResetSettings();

// A second record holding the default project of NewDocument, for a reader to build a
// project in before it replaces the open one: its lists take the item free functions of
// g_document's. Its sun table is a copy of g_document's, not recomputed: the reader fills it
// for the file's site. Neither g_document, the global settings nor the parts library
// change; null when memory runs out. g_document must exist.
DocumentState* DocumentSpareCreate();
// Exchanges what two records hold. Each keeps its own list objects, whose items are
// exchanged, so that whoever holds a list of g_document still holds the live one.
void DocumentSwap(DocumentState* a, DocumentState* b);
// Frees a record made by DocumentSpareCreate with everything it holds, and nulls the pointer.
void DocumentSpareDestroy(DocumentState** spare);

// The record's lists in the order NewDocument clears them, the element id table last: an
// order in which their items can be freed.
constexpr int32_t DOCUMENT_LIST_COUNT = 29;
extern List* DocumentState::*const g_documentLists[DOCUMENT_LIST_COUNT];

UserRecord* UserCreate();
void UserDestroy(UserRecord** user);
// The first of the document's users that bears the name, or null. The names are held in
// an index beside the users' list, so that adding many users one by one stays linear; the
// index is rebuilt whenever the list was changed by another road than UserAppend (its
// length or ends differ) or the current user, the one renamed in place, has another name.
UserRecord* UserFind(const char* name);
// Appends the user to the document's users and to the index; 0 when memory runs out.
int32_t UserAppend(UserRecord* user);
NamedListRecord* NamedListCreate();
void NamedListDestroy(NamedListRecord** record);

// Recomputes the site's sun and the document's sun table; the sum of the failure codes.
int32_t SolarFillSunTable();
// Sets the face's sun class from the document's sun table.
struct FaceRecord;
void FaceSunExposure(FaceRecord* face);
