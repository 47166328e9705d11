#include "model/document.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <new>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "geometry/csg_node.h"
#include "geometry/path.h"
#include "geometry/segment.h"
#include "geometry/solar.h"
#include "geometry/solid.h"
#include "geometry/face.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/composite.h"
#include "model/curve.h"
#include "model/concept.h"
#include "model/dependency.h"
#include "model/dimension.h"
#include "model/element.h"
#include "model/element_id.h"
#include "model/elevation.h"
#include "model/fact.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/shared_session.h"
#include "model/lamp.h"
#include "model/legend.h"
#include "model/material.h"
#include "model/model_ports.h"
#include "model/opening.h"
#include "model/optimiser.h"
#include "model/part.h"
#include "model/post.h"
#include "model/raster.h"
#include "model/resource.h"
#include "model/selection.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "model/rule.h"
#include "model/skill.h"
#include "model/space.h"
#include "model/task.h"
#include "model/text_element.h"
#include "model/view.h"
#include "model/wall.h"

DocumentState* g_document = nullptr;
char* g_replyBuffer = nullptr;
List* g_parts = nullptr;

namespace {

void NamedListFree(void** slot) { NamedListDestroy(reinterpret_cast<NamedListRecord**>(slot)); }

List* OwningList(ListFreeFn freeFn) { return ListCreate(ListComparePointer, freeFn); }

// Templates, in template order.
void CreateTemplates(DocumentState* d)
{
    d->anchorTemplate = AnchorCreate();
    d->beamTemplate = BeamCreate();
    d->cameraTemplate = CameraCreate();
    d->postTemplate = PostCreate();
    d->compositeTemplate = CompositeCreate();
    d->curveTemplate = CurveCreate();
    d->dependencyTemplate = DependencyCreate();
    d->dimensionTemplate = DimensionCreate();
    d->elevationTemplate = ElevationCreate();
    d->floorTemplate = FloorCreate();
    d->groupTemplate = GroupCreate();
    d->legendTemplate = LegendCreate();
    d->lampTemplate = LampCreate();
    d->openingTemplate = OpeningCreate();
    d->rasterTemplate = RasterCreate();
    d->resourceTemplate = ResourceCreate();
    d->symbolTemplate = SymbolCreate();
    d->skillTemplate = SkillCreate();
    d->slabTemplate = SlabCreate();
    d->spaceTemplate = SpaceCreate();
    d->taskTemplate = TaskCreate();
    d->textTemplate = TextCreate();
    d->viewTemplate = ViewCreate();
    d->wallTemplate = WallCreate();
    d->csgTemplate = CsgNodeCreate();
}

bool HasTemplates(const DocumentState* d)
{
    const void* templates[] = {d->anchorTemplate, d->beamTemplate, d->cameraTemplate, d->postTemplate,
                               d->compositeTemplate, d->curveTemplate, d->dependencyTemplate,
                               d->dimensionTemplate, d->elevationTemplate, d->floorTemplate, d->groupTemplate,
                               d->legendTemplate, d->lampTemplate, d->openingTemplate, d->rasterTemplate,
                               d->resourceTemplate, d->symbolTemplate, d->skillTemplate, d->slabTemplate,
                               d->spaceTemplate, d->taskTemplate, d->textTemplate, d->viewTemplate,
                               d->wallTemplate, d->csgTemplate};
    for (const void* t : templates)
        if (!t) return false;
    return true;
}

void DestroyTemplates(DocumentState* d)
{
    AnchorDestroy(&d->anchorTemplate);
    BeamDestroy(&d->beamTemplate);
    CameraDestroy(&d->cameraTemplate);
    PostDestroy(&d->postTemplate);
    CompositeDestroy(&d->compositeTemplate);
    CurveDestroy(&d->curveTemplate);
    DependencyDestroy(&d->dependencyTemplate);
    DimensionDestroy(&d->dimensionTemplate);
    ElevationDestroy(&d->elevationTemplate);
    FloorDestroy(&d->floorTemplate);
    GroupDestroy(&d->groupTemplate);
    LegendDestroy(&d->legendTemplate);
    LampDestroy(&d->lampTemplate);
    OpeningDestroy(&d->openingTemplate);
    RasterDestroy(&d->rasterTemplate);
    ResourceDestroy(&d->resourceTemplate);
    SymbolDestroy(&d->symbolTemplate);
    SkillDestroy(&d->skillTemplate);
    SlabDestroy(&d->slabTemplate);
    SpaceDestroy(&d->spaceTemplate);
    TaskDestroy(&d->taskTemplate);
    TextDestroy(&d->textTemplate);
    ViewDestroy(&d->viewTemplate);
    WallDestroy(&d->wallTemplate);
    if (d->csgTemplate) CsgNodeDestroy(&d->csgTemplate);
}

// The lists that name every element once more, by group and by task, emptied before the
// records go: their nodes were made in turn with every other list's, and emptied one list
// after another each node would be a wait on memory of its own.
void ClearMemberLists(DocumentState* d)
{
    if (!d->groups || !d->tasks) return;
    std::vector<List*> lists;
    lists.reserve(static_cast<size_t>(d->groups->count) + d->tasks->count);
    for (GroupRecord* g : ListItems<GroupRecord>(d->groups)) lists.push_back(g->members);
    for (TaskRecord* t : ListItems<TaskRecord>(d->tasks)) lists.push_back(t->elements);
    ListClearTogether(lists.data(), static_cast<uint32_t>(lists.size()));
}

// Every list in clearing order, the script buffer just before the element id table.
void DestroyLists(DocumentState* d)
{
    for (List* DocumentState::*member : g_documentLists) {
        if (member == &DocumentState::elementIds) {
            std::free(d->scriptText);
            d->scriptText = nullptr;
        }
        if (d->*member) ListDestroy(&(d->*member));
    }
    ElementIdIndexDestroy(&d->idIndex);
}

}  // namespace

List* DocumentState::*const g_documentLists[DOCUMENT_LIST_COUNT] = {
    &DocumentState::users, &DocumentState::journal, &DocumentState::cameras, &DocumentState::elevations,
    &DocumentState::floors, &DocumentState::lamps, &DocumentState::csgTrees, &DocumentState::solids,
    &DocumentState::segments2, &DocumentState::segments3, &DocumentState::segments4, &DocumentState::paths,
    &DocumentState::generations, &DocumentState::webFormFields, &DocumentState::segments1, &DocumentState::groups,
    &DocumentState::materials, &DocumentState::composites, &DocumentState::namedLists, &DocumentState::concepts,
    &DocumentState::facts, &DocumentState::rules, &DocumentState::tasks, &DocumentState::dependencies,
    &DocumentState::skills, &DocumentState::spaces, &DocumentState::resources, &DocumentState::views,
    &DocumentState::elementIds};

UserRecord* UserCreate()
{
    UserRecord* user = static_cast<UserRecord*>(std::calloc(1, sizeof(UserRecord)));
    if (!user) return nullptr;
    std::strcpy(user->name, "-");
    auto firstId = [](const List* list) {
        const ElementHeader* e = list && list->head ? static_cast<const ElementHeader*>(list->head->item) : nullptr;
        return e ? e->id : -1;
    };
    user->floorId = firstId(g_document->floors);
    user->elevationId = firstId(g_document->elevations);
    user->cameraId = firstId(g_document->cameras);
    user->origin = Vec4Make(0, 0, 0, 1);
    return user;
}

void UserDestroy(UserRecord** user)
{
    std::free(*user);
    *user = nullptr;
}

namespace {

// The users' names of g_document with the first user of each, and what the list looked
// like when they were taken.
struct UserIndex {
    const DocumentState* document = nullptr;
    const List* list = nullptr;
    const ListNode* head = nullptr;
    const ListNode* tail = nullptr;
    uint32_t count = 0;
    const UserRecord* current = nullptr;
    std::string currentName;
    std::unordered_map<std::string, UserRecord*> first;
};
UserIndex s_userIndex;

void UserIndexNote(UserIndex& index, const DocumentState* d)
{
    index.document = d;
    index.list = d->users;
    index.head = d->users->head;
    index.tail = d->users->tail;
    index.count = d->users->count;
    index.current = d->currentUser;
    index.currentName = d->currentUser ? d->currentUser->name : "";
}

// The index of g_document's users as the list stands; null when memory runs out.
UserIndex* UserIndexFresh()
{
    const DocumentState* d = g_document;
    if (!d || !d->users) return nullptr;
    UserIndex& index = s_userIndex;
    const bool fresh = index.document == d && index.list == d->users && index.head == d->users->head &&
                       index.tail == d->users->tail && index.count == d->users->count &&
                       index.current == d->currentUser &&
                       (!d->currentUser || index.currentName == d->currentUser->name);
    if (fresh) return &index;
    try {
        index.first.clear();
        for (UserRecord* u : ListItems<UserRecord>(d->users)) index.first.emplace(u->name, u);
        UserIndexNote(index, d);
    } catch (const std::bad_alloc&) {
        index.document = nullptr;
        index.first.clear();
        return nullptr;
    }
    return &index;
}

}  // namespace

UserRecord* UserFind(const char* name)
{
    if (UserIndex* index = UserIndexFresh()) {
        auto found = index->first.find(name);
        return found == index->first.end() ? nullptr : found->second;
    }
    if (!g_document || !g_document->users) return nullptr;
    for (UserRecord* u : ListItems<UserRecord>(g_document->users))
        if (std::strcmp(u->name, name) == 0) return u;
    return nullptr;
}

int32_t UserAppend(UserRecord* user)
{
    if (!g_document || !g_document->users) return 0;
    if (SharedGateRefuses(SHARED_WRITER_USER_APPEND)) return 0;
    UserIndex* index = UserIndexFresh();
    if (!ListAppend(g_document->users, user)) return 0;
    if (!index) return 1;
    try {
        index->first.emplace(user->name, user);
        UserIndexNote(*index, g_document);
    } catch (const std::bad_alloc&) {
        index->document = nullptr;
    }
    return 1;
}

int32_t UserSetStatus(uint32_t index, int32_t status)
{
    if (!g_document || !g_document->users || index >= g_document->users->count) return 0;
    if (SharedGateRefuses(SHARED_WRITER_USER_STATUS)) return 0;
    static_cast<UserRecord*>(ListItemAt(g_document->users, index))->status = status;
    return 1;
}

NamedListRecord* NamedListCreate()
{
    NamedListRecord* record = static_cast<NamedListRecord*>(std::calloc(1, sizeof(NamedListRecord)));
    if (!record) return nullptr;
    record->items = ListCreate(ListComparePointer, nullptr);
    if (!record->items) {
        std::free(record);
        return nullptr;
    }
    return record;
}

void NamedListDestroy(NamedListRecord** record)
{
    NamedListRecord* r = *record;
    if (!r) return;
    if (r->items) ListDestroy(&r->items);
    std::free(r);
    *record = nullptr;
}

void DocumentCreate(int32_t mode)
{
    DocumentState* d = static_cast<DocumentState*>(std::calloc(1, sizeof(DocumentState)));
    g_document = d;
    if (d) {
        d->creationMode = mode;
        // The journal's steps are of a layer above the model: their list starts without an
        // item free function and the journal gives it its own.
        d->users = OwningList(ListFreeAs<UserRecord, UserDestroy>);
        d->journal = OwningList(nullptr);
        d->cameras = OwningList(ListFreeAs<CameraRecord, CameraDestroy>);
        d->elevations = OwningList(ListFreeAs<ElevationRecord, ElevationDestroy>);
        d->floors = OwningList(ListFreeAs<FloorRecord, FloorDestroy>);
        d->groups = OwningList(ListFreeAs<GroupRecord, GroupDestroy>);
        d->lamps = OwningList(ListFreeAs<LampRecord, LampDestroy>);
        d->csgTrees = OwningList(ListFreeAs<CsgNode, CsgNodeDestroy>);
        g_parts = OwningList(ListFreeAs<PartRecord, PartDestroy>);
        d->materials = OwningList(ListFreeAs<MaterialRecord, MaterialDestroy>);
        d->composites = OwningList(ListFreeAs<CompositeRecord, CompositeDestroy>);
        d->namedLists = OwningList(NamedListFree);
        d->concepts = OwningList(ListFreeAs<ConceptRecord, ConceptDestroy>);
        d->facts = OwningList(FactFreeKnown);  // the rules' facts stay with their rules
        d->rules = OwningList(ListFreeAs<RuleRecord, RuleDestroy>);
        d->tasks = OwningList(ListFreeAs<TaskRecord, TaskDestroy>);
        d->dependencies = OwningList(ListFreeAs<DependencyRecord, DependencyDestroy>);
        d->skills = OwningList(ListFreeAs<SkillRecord, SkillDestroy>);
        d->spaces = OwningList(ListFreeAs<SpaceRecord, SpaceDestroy>);
        d->resources = OwningList(ListFreeAs<ResourceRecord, ResourceDestroy>);
        d->views = OwningList(ListFreeAs<ViewRecord, ViewDestroy>);
        d->elementIds = ListCreate(ListComparePointer, nullptr);
        d->solids = OwningList(ListFreeAs<SolidRecord, SolidDestroy>);
        d->segments2 = OwningList(ListFreeAs<SegmentRecord, SegmentDestroy>);
        d->segments3 = OwningList(ListFreeAs<SegmentRecord, SegmentDestroy>);
        d->segments4 = OwningList(ListFreeAs<SegmentRecord, SegmentDestroy>);
        d->paths = OwningList(ListFreeAs<PathRecord, PathDestroy>);
        d->generations = OwningList(ListFreeAs<Generation, OptimiserGenerationDestroy>);
        d->webFormFields = OwningList(FreeAndNull);
        d->segments1 = OwningList(ListFreeAs<SegmentRecord, SegmentDestroy>);

        CreateTemplates(d);

        d->scriptText = static_cast<char*>(std::calloc(SCRIPT_BUFFER_SIZE, 1));
        if (g_modelPorts.documentLife) g_modelPorts.documentLife(1);
        NewDocument();
    }
    g_replyBuffer = static_cast<char*>(std::calloc(REPLY_BUFFER_SIZE, 1));
}

int32_t ReplyBufferSet(const char* text, size_t length)
{
    size_t size = length + 1 > static_cast<size_t>(REPLY_BUFFER_SIZE) ? length + 1 : REPLY_BUFFER_SIZE;
    char* buffer = static_cast<char*>(std::calloc(size, 1));
    if (!buffer) {
        if (g_replyBuffer) g_replyBuffer[0] = '\0';
        return 0;
    }
    if (length) std::memcpy(buffer, text, length);
    std::free(g_replyBuffer);
    g_replyBuffer = buffer;
    return 1;
}

namespace {

// A world point p shown at 0.1 (p - (8, 3, -tz)): the later factor acts on the point first.
void PlanLikeView(Matrix4* view, double tz)
{
    Matrix4 x;
    Mat4Identity(view);
    Mat4Scaling(&x, 0.1, 0.1, 0.1);
    Mat4Multiply(view, &x, view);
    Mat4Translation(&x, -8, -3, tz);
    Mat4Multiply(view, &x, view);
}

void Today(int32_t* year, int32_t* month, int32_t* day)
{
    time_t now = ClockNow();
    struct tm t = {};
    localtime_r(&now, &t);
    *year = t.tm_year + 1900;
    *month = t.tm_mon + 1;
    *day = t.tm_mday;
}

}  // namespace

void DocumentResetSettings()
{
    SettingsReset();

    // 15. Site sun: today at 10:00 at longitude, latitude and time zone 0.
    int32_t year, month, day;
    Today(&year, &month, &day);
    g_siteSun.year = year;
    g_siteSun.month = month;
    g_siteSun.day = day;
    g_siteSun.hour = 10;
    g_siteSun.minute = 0;
    g_siteSun.second = 0;
    g_siteSun.timeZone = 0;
    g_siteSun.longitude = 0;
    g_siteSun.latitude = 0;

    // 16 to 18 (climate, rose, style, optimiser) came with SettingsReset.
    g_variableCount = 12;
    VariablesReset();
}

namespace {

// NewDocument within the record of g_document; outside it only the library parts change,
// taking the new current group, floor and task.
void ResetRecords()
{
    DocumentState* d = g_document;

    // 1. Every list but the parts library; the current records go with them.
    ClearMemberLists(d);
    for (List* DocumentState::*member : g_documentLists)
        if (d->*member) ListClear(d->*member);
    d->currentUser = nullptr;
    d->currentCamera = nullptr;
    d->currentElevation = nullptr;
    d->currentFloor = nullptr;
    d->currentTask = nullptr;
    d->currentSpace = nullptr;
    d->currentSkill = nullptr;
    d->currentResource = nullptr;
    d->currentGroup = nullptr;
    d->currentComposite = nullptr;
    d->currentNamedList = nullptr;
    d->currentRule = nullptr;
    d->currentChromosome = nullptr;

    // 2. View matrices; the inverses are the views' to compute.
    for (int32_t i : {9, 2, 3, 4, 0}) PlanLikeView(&d->transforms[i].view, 0);
    Matrix4 turn;
    PlanLikeView(&d->transforms[1].view, -1);
    Mat4Rotation(&turn, -PI / 2, 0, 0);
    Mat4Multiply(&d->transforms[1].view, &turn, &d->transforms[1].view);

    // 3 and 4.
    d->pickTolerance = 0.01;
    d->snapStep = Vec4Make(0.5, 0.5, 0.5, 1);
    d->grid = Vec4Make(1, 1, 1, 0.01);
    d->planOverlayPoint = Vec4Make(0, 0, 0, 1);

    // 5. Project start date.
    int32_t year, month, day;
    Today(&year, &month, &day);
    d->startDate = Vec4Make(year, month, day, 1);

    // 6 and 7. Tool state; the snap kind keeps its value.
    d->returnTool = TOOL_SELECTION;
    d->currentTool = TOOL_SELECTION;
    d->toolPhase = 3;
    d->gestureStart = Vec4Make(0, 0, 0, 1);
    d->currentPoint = Vec4Make(0, 0, 0, 1);
    d->dragVector = Vec4Make(0, 0, 0, 1);
    d->markerView = 4;
    d->markerPoint = Vec4Make(0, 0, 0, 1);
    d->pointed = nullptr;
    d->pickedVertex = -1;
    d->connected = 0;
    if (!DocumentSetPath(d, L"") && d->documentPath) d->documentPath[0] = L'\0';
    d->saveMark = nullptr;
    if (d->scriptText) d->scriptText[0] = '\0';

    // 8. Templates.
    AnchorInit(d->anchorTemplate);
    BeamInit(d->beamTemplate);
    CameraInit(d->cameraTemplate);
    PostInit(d->postTemplate);
    CompositeInit(d->compositeTemplate);
    CurveInit(d->curveTemplate);
    DependencyInit(d->dependencyTemplate);
    DimensionInit(d->dimensionTemplate);
    ElevationInit(d->elevationTemplate);
    FloorInit(d->floorTemplate);
    GroupInit(d->groupTemplate);
    LegendInit(d->legendTemplate);
    LampInit(d->lampTemplate);
    OpeningInit(d->openingTemplate);
    RasterInit(d->rasterTemplate);
    ResourceInit(d->resourceTemplate);
    SymbolInit(d->symbolTemplate);
    SlabInit(d->slabTemplate);
    SkillInit(d->skillTemplate);
    SpaceInit(d->spaceTemplate);
    TaskInit(d->taskTemplate);
    TextInit(d->textTemplate);
    ViewInit(d->viewTemplate);
    WallInit(d->wallTemplate);
    CsgNodeInit(d->csgTemplate);

    // 9. Default group: every template takes it.
    GroupRecord* group = GroupCreate();
    std::strcpy(group->name, "-");
    ListAppend(d->groups, group);
    DocumentSetCurrentGroup(group);

    // 10. Default composite of one 0.25 m layer of the material "| |".
    CompositeRecord* composite = CompositeCreate();
    std::strcpy(composite->name, "-");
    ListAppend(d->composites, composite);
    DocumentSetCurrentComposite(composite, 7);
    LayerRecord* layer = LayerCreate();
    layer->thickness = 0.25;
    layer->composite = composite;
    ListAppend(composite->layers, layer);
    MaterialRecord* material = MaterialCreate();
    std::strcpy(material->name, "| |");
    ListAppend(d->materials, material);
    layer->material = material;
    ListAppend(material->layers, layer);

    // 11 and 12. Default concept and rule.
    ConceptRecord* concept = ConceptCreate();
    if (concept) {
        std::strcpy(concept->name, "-");
        ListAppend(d->concepts, concept);
    }
    RuleRecord* rule = RuleCreate();
    if (rule) {
        std::strcpy(rule->name, "-");
        ListAppend(d->rules, rule);
        d->currentRule = rule;
    }

    // 13. Default named record.
    NamedListRecord* named = NamedListCreate();
    if (named) {
        std::strcpy(named->name, "-");
        ListAppend(d->namedLists, named);
        d->currentNamedList = named;
    }

    // 15. The sun table is NewDocument's to fill (see there).

    // 19. First floor.
    FloorRecord* floor = FloorCopy(d->floorTemplate);
    ListAppend(floor->group->members, floor);
    ListAppend(d->floors, floor);
    DocumentSetCurrentFloor(floor);

    // 20. First elevation.
    ElevationRecord* elevation = ElevationCopy(d->elevationTemplate);
    ListAppend(elevation->group->members, elevation);
    elevation->a = Vec4Make(0, -1, 0, 1);
    elevation->b = Vec4Make(10, -1, 0, 1);
    ListAppend(d->elevations, elevation);
    DocumentSetCurrentElevation(elevation);

    // 21. First camera, current without a maquette build.
    CameraRecord* camera = CameraCopy(d->cameraTemplate);
    ListAppend(camera->group->members, camera);
    Vec4 eye = Vec4Make(16, -2, 2, 1), target = Vec4Make(9, 4.5, 1.5, 1);
    CameraLookAt(camera, &eye, &target);
    ListAppend(d->cameras, camera);
    d->currentCamera = camera;

    // 22. First lamp.
    LampRecord* lamp = LampCopy(d->lampTemplate);
    ListAppend(lamp->group->members, lamp);
    lamp->position = Vec4Make(10, -5, 3, 1);
    ListAppend(d->lamps, lamp);

    // 23. Root task.
    TaskRecord* task = TaskCopy(d->taskTemplate);
    ListAppend(task->group->members, task);
    task->start = Vec4Make(0, 0, 0, 1);
    task->end = Vec4Make(10, 0, 0, 1);
    ListAppend(d->tasks, task);
    DocumentSetCurrentTask(task);

    // 24 and 25. First skill and first space.
    SkillRecord* skill = SkillCopy(d->skillTemplate);
    ListAppend(skill->group->members, skill);
    ListAppend(d->skills, skill);
    DocumentSetCurrentSkill(skill);
    SpaceRecord* space = SpaceCopy(d->spaceTemplate);
    ListAppend(space->group->members, space);
    ListAppend(d->spaces, space);
    DocumentSetCurrentSpace(space);

    // 26. Default resource.
    ResourceRecord* resource = ResourceCreate();
    std::strcpy(resource->name, "-");
    ListAppend(d->resources, resource);
    d->currentResource = resource;

    // 27 to 29.
    d->activeViewKind = VIEW_SCHEDULE;
    UserRecord* user = UserCreate();
    ListAppend(d->users, user);
    d->currentUser = user;
    d->currentChromosome = nullptr;
}

}  // namespace

void NewDocument()
{
    if (!g_document) return;
    // The settings first: the sun table follows the site's sun. It is filled here rather
    // than with the records, so that a spare document, whose table the reader fills once
    // the file's site is known, does not pay for it.
    DocumentResetSettings();
    ResetRecords();
    SolarFillSunTable();
}

DocumentState* DocumentSpareCreate()
{
    DocumentState* live = g_document;
    if (!live) return nullptr;
    DocumentState* d = static_cast<DocumentState*>(std::calloc(1, sizeof(DocumentState)));
    if (!d) return nullptr;
    d->creationMode = live->creationMode;
    bool made = true;
    for (List* DocumentState::*member : g_documentLists) {
        const List* model = live->*member;
        d->*member = ListCreate(model ? model->compare : ListComparePointer, model ? model->free : nullptr);
        made = made && d->*member;
    }
    CreateTemplates(d);
    d->scriptText = static_cast<char*>(std::calloc(SCRIPT_BUFFER_SIZE, 1));
    if (!made || !HasTemplates(d) || !d->scriptText) {
        DocumentSpareDestroy(&d);
        return nullptr;
    }
    // The record modules reach their document through g_document; the library parts would
    // follow the spare's current records.
    List* parts = g_parts;
    g_document = d;
    g_parts = nullptr;
    ResetRecords();
    g_parts = parts;
    g_document = live;
    // A record the sun calculation refuses keeps its former results: the open document's.
    std::memcpy(d->sunTable, live->sunTable, sizeof d->sunTable);
    return d;
}

void DocumentSwap(DocumentState* a, DocumentState* b)
{
    static_assert(std::is_trivially_copyable<DocumentState>::value, "the record is exchanged byte by byte");
    for (List* DocumentState::*member : g_documentLists) {
        List* x = a->*member;
        List* y = b->*member;
        std::swap(x->head, y->head);
        std::swap(x->tail, y->tail);
        std::swap(x->count, y->count);
    }
    // Byte by byte: the sun table makes the record too large for a copy on the stack.
    unsigned char* p = reinterpret_cast<unsigned char*>(a);
    unsigned char* q = reinterpret_cast<unsigned char*>(b);
    for (size_t i = 0; i < sizeof(DocumentState); i++) std::swap(p[i], q[i]);
    for (List* DocumentState::*member : g_documentLists) std::swap(a->*member, b->*member);
}

void DocumentSpareDestroy(DocumentState** spare)
{
    DocumentState* d = *spare;
    if (!d) return;
    // The destroyers find the lists they leave (facts, ids) through g_document.
    DocumentState* live = g_document;
    g_document = d;
    // The record goes whole: its elements need not give their ids back one by one.
    ListClear(d->elementIds);
    ClearMemberLists(d);
    DestroyTemplates(d);
    DestroyLists(d);
    g_document = live;
    std::free(d->documentPath);
    std::free(d);
    *spare = nullptr;
}

int32_t DocumentSetPath(DocumentState* d, const wchar_t* path)
{
    if (!d) return 0;
    if (!path) path = L"";
    const size_t length = std::wcslen(path);
    auto* copy = static_cast<wchar_t*>(std::malloc((length + 1) * sizeof(wchar_t)));
    if (!copy) return 0;
    std::wmemcpy(copy, path, length + 1);
    std::free(d->documentPath);
    d->documentPath = copy;
    return 1;
}

const wchar_t* DocumentPath(const DocumentState* d) { return d && d->documentPath ? d->documentPath : L""; }

void DocumentDestroy()
{
    DocumentState* d = g_document;
    if (d) {
        ClearMemberLists(d);
        DestroyTemplates(d);
        if (g_parts) ListDestroy(&g_parts);
        DestroyLists(d);
    }
    std::free(g_replyBuffer);
    g_replyBuffer = nullptr;
    if (d) std::free(d->documentPath);
    std::free(d);
    g_document = nullptr;
    std::free(g_variables);
    g_variables = nullptr;
    SettingsRelease();
    if (g_modelPorts.documentLife) g_modelPorts.documentLife(0);
}

int32_t SolarFillSunTable()
{
    return SolarFillSunTableInto(g_document->sunTable);
}

void FaceSunExposure(FaceRecord* face)
{
    FaceSunExposureWithTable(face, g_document->sunTable);
}
