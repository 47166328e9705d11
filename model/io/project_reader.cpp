// Reading the native project file, every version. Opening runs twice over the bytes: a
// checking pass that builds nothing and refuses anything the bytes do not really hold
// (short data, counts past the end, texts too long for their fields, references to no
// record, task cycles), then, only when that passed, the pass that builds the records in
// a spare document, which takes the open one's place only once it is whole; a damaged file
// thus costs no spare document. Merging checks as it builds, in one pass: it notes the end
// of every list it appends to and takes its records back when it cannot finish. Either
// way a refused file leaves the document as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "geometry/solar.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/composite.h"
#include "model/concept.h"
#include "model/curve.h"
#include "model/dependency.h"
#include "model/dimension.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_id.h"
#include "model/elevation.h"
#include "model/end_index.h"
#include "model/fact.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/io/project_file.h"
#include "model/io/project_versions.h"
#include "model/lamp.h"
#include "model/material.h"
#include "model/messages.h"
#include "model/opening.h"
#include "model/part.h"
#include "model/post.h"
#include "model/raster.h"
#include "model/resource.h"
#include "model/rule.h"
#include "model/selection.h"
#include "base/memory.h"
#include "base/services.h"
#include "model/settings.h"
#include "model/skill.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/task.h"
#include "model/text.h"
#include "model/text_element.h"
#include "model/view.h"
#include "model/wall.h"

namespace {

constexpr size_t NAME_SIZE = 256;

// Values of the settings block, taken over only once the whole file was read.
struct StagedSettings {
    bool hasFar = false, hasRose = false, hasVariables = false, hasPage = false, hasTail = false,
         hasThumbnail = false;
    double farDistance = 0;
    double longitude = 0, latitude = 0, timeZone = 0;
    int32_t date[6] = {};
    int32_t exposure = 0;
    double rose[WIND_ROSE_SIZE] = {};
    double outside = 0, inside = 0, altitude = 0;
    double climate[CLIMATE_BLOCKS * CLIMATE_MONTHS] = {};
    int32_t optimiser[5] = {};
    std::vector<double> variables;
    int32_t page[6] = {};
    int32_t language = 0;
    int32_t viewMode = 0;
    std::vector<uint8_t> thumbnail;
};

struct GroupBlock {
    int32_t group = -1;
    std::vector<std::string> attributes;
};

// Appends left before the test seam makes one fail; 0 never.
uint32_t s_appendsBeforeFailure = 0;

void Fail() { throw ProjectReadError{}; }

__extension__ typedef unsigned __int128 WideCount;  // products of counts that no int32 can wrap

template <typename T>
T* Made(T* record)
{
    if (!record) throw std::bad_alloc();
    return record;
}

// ListAppend, failing where the test seam asks.
ListNode* Appended(List* list, void* item)
{
    if (s_appendsBeforeFailure && --s_appendsBeforeFailure == 0) return nullptr;
    return ListAppend(list, item);
}

void Append(List* list, void* item)
{
    if (!Appended(list, item)) throw std::bad_alloc();
}

// Appends a record of ours, destroying it when the list cannot take it.
template <typename T>
T* AppendOwned(List* list, T* record, void (*destroy)(T**))
{
    if (!Appended(list, record)) {
        destroy(&record);
        throw std::bad_alloc();
    }
    return record;
}

// The same for a block of plain memory.
template <typename T>
T* AppendAllocated(List* list, T* block)
{
    if (!Appended(list, block)) {
        std::free(block);
        throw std::bad_alloc();
    }
    return block;
}

void AppendPoint(List* points, const Vec4& position)
{
    PointNode* node = Made(PointNodeCreate());
    node->position = position;
    AppendOwned(points, node, PointNodeDestroy);
}

// Destroys the record on leaving the scope unless it was handed on (set to null) first.
template <typename T>
struct OwnedUntilLinked {
    T** record;
    void (*destroy)(T**);
    ~OwnedUntilLinked()
    {
        if (*record) destroy(record);
    }
};

class Loader {
public:
    // Reads into d, which is g_document while building.
    Loader(const uint8_t* data, size_t size, double version, int32_t merge, DocumentState* d, bool dry)
        : v_(version), merge_(merge), dry_(dry), d_(d)
    {
        in_.data = data;
        in_.size = size;
        in_.pos = PROJECT_SIGNATURE_SIZE;
    }

    // Checks, or builds the records; throws on a refusal or when memory runs out, leaving what
    // it built in the document.
    void Run();
    // What a successful read does to g_document beyond its new records; nothing here fails.
    void Finish();

private:
    ProjectIn in_;
    double v_;
    int32_t merge_;
    bool dry_;
    DocumentState* d_;
    // Counts of the file's sections.
    int32_t nUsers_ = 0, nMaterials_ = 0, nComposites_ = 0, nConcepts_ = 0, nFacts_ = 0, nRules_ = 0,
            nObsolete_ = 0, nGroups_ = 0, nTasks_ = 0, nDependencies_ = 0, nSkills_ = 0, nSpaces_ = 0,
            nResources_ = 0, nElevations_ = 0, nCameras_ = 0, nLamps_ = 0, nFloors_ = 0, nViews_ = 0;
    // Records a reference r can name: base + r of these snapshots of the document's lists.
    std::vector<void*> materials_, composites_, concepts_, rules_, groups_, tasks_;
    size_t baseMaterials_ = 0, baseComposites_ = 0, baseConcepts_ = 0, baseRules_ = 0, baseGroups_ = 0,
           baseTasks_ = 0;
    StagedSettings staged_;
    // Taken over by Finish: the file's first user, the current records, the task order.
    bool hasFirstUser_ = false;
    char firstUserName_[NAME_SIZE] = {};
    Vec4 firstUserOrigin_{};
    ElevationRecord* elevation_ = nullptr;
    CameraRecord* camera_ = nullptr;
    ResourceRecord* resource_ = nullptr;
    TaskRecord* lastTask_ = nullptr;
    std::vector<ListNode*> taskOrder_;  // nodes of the document's task list in tree order

    int32_t Int() { return ReadInt(&in_); }
    double Double() { return ReadDouble(&in_); }
    Vec4 Point()
    {
        Vec4 p;
        ReadPoint(&p, &in_);
        return p;
    }
    int32_t Count(uint64_t minBytes) { return ReadCount(&in_, minBytes); }
    // The consequence count of the template that skills are copied from: the open
    // document's when merging, a new project's when opening.
    int32_t TemplateConsequences() const
    {
        if (merge_) return d_->skillTemplate->consequenceCount;
        SkillRecord fresh{};
        SkillInit(&fresh);
        return fresh.consequenceCount;
    }
    // Into buffer (of capacity bytes) when building; only checked when not.
    void Text(char* buffer, size_t capacity) { ReadText(dry_ ? nullptr : buffer, capacity, &in_); }
    void SkipText() { ReadText(nullptr, in_.Left() + 1, &in_); }
    // A reference into a section of count records; -1 allowed only where optional.
    int32_t Ref(int32_t count, bool optional = false)
    {
        int32_t r = Int();
        if (optional && r == -1) return r;
        if (r < 0 || r >= count) Fail();
        return r;
    }
    static std::vector<void*> Snapshot(const List* list)
    {
        std::vector<void*> items;
        items.reserve(list->count);
        for (ListNode* n = list->head; n; n = n->next) items.push_back(n->item);
        return items;
    }
    template <typename T>
    static T* At(const std::vector<void*>& items, size_t base, int32_t r)
    {
        if (r < 0) return nullptr;
        size_t i = base + static_cast<size_t>(r);
        if (i >= items.size()) Fail();
        return static_cast<T*>(items[i]);
    }
    CompositeRecord* Composite(int32_t r) { return At<CompositeRecord>(composites_, baseComposites_, r); }
    TaskRecord* Task(int32_t r) { return At<TaskRecord>(tasks_, baseTasks_, r); }
    // The document's record that the file's first record of a section goes into, when opening.
    template <typename T>
    T* Reused(const List* list, int32_t index) const
    {
        return (!merge_ && index == 0 && list->head) ? static_cast<T*>(list->head->item) : nullptr;
    }

    GroupBlock ReadBlock();
    void ApplyBlock(ElementHeader* element, const GroupBlock& block);
    static void RemoveFrom(List* list, void* item)
    {
        if (list) ListRemoveItemFromTail(list, item);
    }
    // Takes a reused record out of its group's members; it goes back once its block is read.
    template <typename T>
    static void LeaveGroup(T* record)
    {
        RemoveFrom(record->group ? record->group->members : nullptr, record);
    }
    // Where the file's record at index of a section goes when building (null when checking):
    // the document's own record, emptied by reset, when opening over it, else a new one
    // appended to list.
    template <typename T, typename Make, typename Reset>
    T* Target(List* list, int32_t index, Make make, void (*destroy)(T**), Reset reset)
    {
        if (dry_) return nullptr;
        T* record = Reused<T>(list, index);
        if (record) reset(record);
        else record = AppendOwned(list, Made(make()), destroy);
        return record;
    }
    // The record at index of the file's section: the document's own when opening over it
    // (taken out of its group while fill changes it), else a copy of the template, linked.
    template <typename T, typename Fill>
    T* Place(const List* list, int32_t index, T* (*copy)(const T*), void (*destroy)(T**), const T* model,
             void (*link)(T*), const GroupBlock& block, Fill fill)
    {
        T* record = Reused<T>(list, index);
        if (record) {
            LeaveGroup(record);
            fill(record);
            ApplyBlock(record, block);
            Append(record->group->members, record);
            return record;
        }
        T* fresh = Made(copy(model));
        OwnedUntilLinked<T> guard{&fresh, destroy};
        fill(fresh);
        ApplyBlock(fresh, block);
        link(fresh);
        record = fresh;
        fresh = nullptr;
        return record;
    }

    void Counts();
    void Matrices();
    void Users();
    void Materials();
    void Composites();
    void Concepts();
    void ReadFact(RuleRecord* premiseOf, RuleRecord* consequenceOf);
    void RulesAndFacts();
    void Obsolete();
    void Groups();
    void Tasks();
    void OrderTasks();
    void Dependencies();
    void Skills();
    void Spaces();
    void Resources();
    void Lines();
    void Floors();
    void Floor(int32_t index);
    void Beams(FloorRecord* f);
    void Posts(FloorRecord* f);
    void Dimensions(FloorRecord* f);
    void Slabs(FloorRecord* f);
    void Walls(FloorRecord* f);
    void Curves(FloorRecord* f);
    void Rasters(FloorRecord* f);
    void Symbols(FloorRecord* f);
    void Texts(FloorRecord* f);
    void Parts(FloorRecord* f);
    void Settings();
    void Views();
    void Tail();
    void Commit();
};

GroupBlock Loader::ReadBlock()
{
    GroupBlock block;
    block.group = Ref(nGroups_);
    int32_t n = Count(4);
    if (dry_) {
        // Checked only: the checking pass allocates nothing per element.
        for (int32_t i = 0; i < n; i++) ReadText(nullptr, ATTRIBUTE_TEXT_SIZE, &in_);
        return block;
    }
    block.attributes.reserve(static_cast<size_t>(n));
    char text[ATTRIBUTE_TEXT_SIZE];
    for (int32_t i = 0; i < n; i++) {
        text[0] = '\0';
        ReadText(text, sizeof text, &in_);
        block.attributes.emplace_back(text);
    }
    return block;
}

void Loader::ApplyBlock(ElementHeader* element, const GroupBlock& block)
{
    element->group = At<GroupRecord>(groups_, baseGroups_, block.group);
    ListClear(element->attributes);
    for (const std::string& text : block.attributes) {
        char* copy = static_cast<char*>(std::calloc(ATTRIBUTE_TEXT_SIZE, 1));
        if (!copy) throw std::bad_alloc();
        std::memcpy(copy, text.c_str(), text.size());
        AppendAllocated(element->attributes, copy);
    }
}

void Loader::Counts()
{
    auto count = [this]() { return Count(4); };
    nUsers_ = count();
    nMaterials_ = count();
    nComposites_ = count();
    if (v_ >= 4.33) {
        nConcepts_ = count();
        nFacts_ = count();
        nRules_ = count();
    }
    if (v_ < 4.24) nObsolete_ = count();
    nGroups_ = count();
    nTasks_ = count();
    nDependencies_ = count();
    if (v_ >= 4.722) nSkills_ = count();
    if (v_ >= 4.72) nSpaces_ = count();
    nResources_ = count();
    nElevations_ = count();
    nCameras_ = count();
    nLamps_ = count();
    nFloors_ = count();
    if (v_ >= 4.22) nViews_ = count();
}

void Loader::Matrices()
{
    const bool set = !dry_ && !merge_;
    auto matrix = [&](int32_t slot) {
        Matrix4 m;
        ReadMatrix(&m, &in_);
        if (set && slot >= 0) d_->transforms[slot].view = m;
    };
    if (v_ >= 4.722) matrix(3);
    if (v_ >= 4.72) matrix(4);
    if (v_ >= 4.71) {
        matrix(2);
        matrix(0);
        matrix(1);
    } else {
        for (int i = 0; i < 3; i++) matrix(-1);
    }
    Vec4 snap = Point(), grid = Point(), start = Point();
    if (set) {
        d_->snapStep = snap;
        // The file holds no time step: keep the new project's, or every projectile path
        // would change its number of points on opening.
        d_->grid = Vec4Make(grid.x, grid.y, grid.z, d_->grid.w);
        d_->startDate = start;
    }
}

void Loader::Users()
{
    for (int32_t i = 0; i < nUsers_; i++) {
        // The first goes into the document's first user, when Finish knows the read is whole.
        const bool first = i == 0 && d_->users->head;
        UserRecord* user = nullptr;
        if (!dry_ && !first) user = AppendOwned(d_->users, Made(UserCreate()), UserDestroy);
        char name[NAME_SIZE];
        name[0] = '\0';
        int32_t n = ReadText(name, sizeof name, &in_);
        Vec4 origin = Point();
        if (first) {
            hasFirstUser_ = true;
            if (n) std::memcpy(firstUserName_, name, sizeof name);
            firstUserOrigin_ = origin;
        } else if (user) {
            if (n) std::memcpy(user->name, name, sizeof name);
            user->origin = origin;
        }
    }
}

void Loader::Materials()
{
    for (int32_t i = 0; i < nMaterials_; i++) {
        // The layers made of the document's first material leave its list with their composite,
        // when the file's first composite takes that composite's place; a file without
        // composites keeps the composite, and its layer stays made of this material.
        MaterialRecord* m = Target(d_->materials, i, MaterialCreate, MaterialDestroy, [](MaterialRecord*) {});
        MaterialRecord scratch;
        MaterialRecord* t = m ? m : &scratch;
        Text(t->name, sizeof t->name);
        for (double* field : {&t->density, &t->conductivity, &t->specificHeat, &t->vapour, &t->modulus, &t->hatch})
            *field = Double();
        if (v_ >= 4.33) t->texture = Double();
        if (v_ >= 4.35) t->textureScale = Double();
        if (v_ >= 4.33) t->fillColour = Double();
        if (v_ >= 4.7215) {
            t->alpha = Double();
            t->delta = Double();
            t->xi = Double();
        }
        if (v_ >= 4.722) t->zeta = Double();
    }
    if (!dry_) materials_ = Snapshot(d_->materials);
}

void Loader::Composites()
{
    for (int32_t i = 0; i < nComposites_; i++) {
        CompositeRecord* c = Target(d_->composites, i, CompositeCreate, CompositeDestroy,
                                    [](CompositeRecord* old) { ListClear(old->layers); });
        Text(c ? c->name : nullptr, NAME_SIZE);
        if (v_ < 4.24) SkipText();
        int32_t layers = Count(12);
        for (int32_t k = 0; k < layers; k++) {
            int32_t r = Ref(nMaterials_);
            double thickness = Double();
            if (dry_) continue;
            LayerRecord* layer = AppendOwned(c->layers, Made(LayerCreate()), LayerDestroy);
            layer->composite = c;
            layer->thickness = thickness;
            // Its material only once the material lists it: the layer's destroyer leaves the
            // material's list, and a material frees only the layers it lists of their material.
            MaterialRecord* material = At<MaterialRecord>(materials_, baseMaterials_, r);
            Append(material->layers, layer);
            layer->material = material;
        }
    }
    if (!dry_) composites_ = Snapshot(d_->composites);
}

void Loader::Concepts()
{
    for (int32_t i = 0; i < nConcepts_; i++) {
        ConceptRecord* c =
            Target(d_->concepts, i, ConceptCreate, ConceptDestroy, [](ConceptRecord* old) { ListClear(old->facts); });
        Text(c ? c->name : nullptr, NAME_SIZE);
        int32_t type = Int(), request = Int(), display = Int(), reserved = Int();
        if (c) {
            c->type = type;
            c->request = request;
            c->display = display;
            c->reserved = reserved;
        }
    }
    if (!dry_) concepts_ = Snapshot(d_->concepts);
}

void Loader::ReadFact(RuleRecord* premiseOf, RuleRecord* consequenceOf)
{
    int32_t concept = Ref(nConcepts_, true);
    int32_t relation = Int(), certainty = Int(), flags = Int();
    // The relation indexes the six relation texts.
    if (relation < 0 || relation >= FACT_RELATION_COUNT) Fail();
    char value[sizeof(FactRecord::value)];
    value[0] = '\0';
    ReadText(value, sizeof value, &in_);
    if (v_ < 4.7212) {
        // Old layout: the rules a fact belongs to follow it; the last of each list counts.
        int32_t sides = 0;
        for (RuleRecord** slot : {&premiseOf, &consequenceOf}) {
            int32_t n = Count(4);
            if (n > 0) sides++;
            for (int32_t k = 0; k < n; k++) {
                int32_t r = Ref(nRules_);
                if (!dry_) *slot = At<RuleRecord>(rules_, baseRules_, r);
            }
        }
        // A rule owns its premises and its consequences: a fact that is both would have two
        // owners, which no project can hold.
        if (sides == 2) Fail();
    }
    if (dry_) return;
    FactRecord* fact = Made(FactCreate());
    fact->concept = At<ConceptRecord>(concepts_, baseConcepts_, concept);
    fact->relation = relation;
    fact->certainty = certainty;
    fact->flags = flags;
    std::memcpy(fact->value, value, sizeof value);
    fact->premiseRule = premiseOf;
    fact->consequenceRule = consequenceOf;
    FactLink(fact);
    // The document's fact list owns the facts no rule owns, known or not.
    if (!premiseOf && !consequenceOf && !(flags & FACT_KNOWN)) AppendOwned(d_->facts, fact, FactDestroy);
}

void Loader::RulesAndFacts()
{
    if (v_ < 4.33) return;
    for (int32_t i = 0; i < nRules_; i++) {
        RuleRecord* r = Target(d_->rules, i, RuleCreate, RuleDestroy, [](RuleRecord* old) {
            ListClear(old->premises);
            ListClear(old->consequences);
        });
        Text(r ? r->name : nullptr, NAME_SIZE);
        if (v_ >= 4.7212) {
            int32_t n = Count(20);
            for (int32_t k = 0; k < n; k++) ReadFact(r, nullptr);
            n = Count(20);
            for (int32_t k = 0; k < n; k++) ReadFact(nullptr, r);
        }
    }
    if (!dry_) rules_ = Snapshot(d_->rules);
    for (int32_t i = 0; i < nFacts_; i++) ReadFact(nullptr, nullptr);
}

void Loader::Obsolete()
{
    for (int32_t i = 0; i < nObsolete_; i++) {
        SkipText();
        SkipText();
        int32_t n = Count(12);
        in_.Need(static_cast<uint64_t>(n) * 12);
        in_.pos += static_cast<size_t>(n) * 12;
    }
}

void Loader::Groups()
{
    for (int32_t i = 0; i < nGroups_; i++) {
        GroupRecord* g =
            Target(d_->groups, i, GroupCreate, GroupDestroy, [](GroupRecord* old) { ListClear(old->fields); });
        Text(g ? g->name : nullptr, NAME_SIZE);
        if (v_ >= 4.7214) {
            int32_t visible = Int();
            if (g) g->visible = visible;
        }
        int32_t fields = Count(4);
        for (int32_t k = 0; k < fields; k++) {
            char field[NAME_SIZE];
            field[0] = '\0';
            ReadText(field, sizeof field, &in_);
            if (dry_) continue;
            char* copy = static_cast<char*>(std::calloc(NAME_SIZE, 1));
            if (!copy) throw std::bad_alloc();
            std::memcpy(copy, field, sizeof field);
            AppendAllocated(g->fields, copy);
        }
        Text(g ? g->note : nullptr, GROUP_NOTE_SIZE);
    }
    if (!dry_) groups_ = Snapshot(d_->groups);
}

void Loader::Tasks()
{
    // Parent of each task of the file as a file index; the root has none.
    std::vector<int32_t> parents(static_cast<size_t>(nTasks_), -1);
    std::vector<TaskRecord*> read;
    TaskRecord* root = d_ && d_->tasks->head ? static_cast<TaskRecord*>(d_->tasks->head->item) : nullptr;
    for (int32_t i = 0; i < nTasks_; i++) {
        if (i > 0) parents[static_cast<size_t>(i)] = Ref(nTasks_);
        TaskRecord* t = Target(
            d_->tasks, i,
            [this] {
                TaskRecord* copy = TaskCopy(d_->taskTemplate);
                if (copy) copy->parent = nullptr;
                return copy;
            },
            TaskDestroy, LeaveGroup<TaskRecord>);
        if (t) read.push_back(t);
        Vec4 start = Point(), end = Point();
        int32_t type = Int(), priority = Int();
        double completion = Double();
        if (v_ < 4.28) Double();
        double weight = Double();
        GroupBlock block = ReadBlock();
        if (t) {
            t->start = start;
            t->end = end;
            t->type = type;
            t->priority = priority;
            t->completion = completion;
            t->weight = weight;
            ApplyBlock(t, block);
            Append(t->group->members, t);
        }
    }
    // Every task must reach the root through its parents.
    std::vector<uint8_t> state(static_cast<size_t>(nTasks_), 0);  // 0 unknown, 1 on the walk, 2 reaches the root
    if (nTasks_ > 0) state[0] = 2;
    std::vector<int32_t> walk;
    for (int32_t i = 1; i < nTasks_; i++) {
        int32_t k = i;
        walk.clear();
        while (state[static_cast<size_t>(k)] == 0) {
            state[static_cast<size_t>(k)] = 1;
            walk.push_back(k);
            k = parents[static_cast<size_t>(k)];
        }
        if (state[static_cast<size_t>(k)] == 1) Fail();
        for (int32_t w : walk) state[static_cast<size_t>(w)] = 2;
    }
    if (dry_ || read.empty()) return;
    for (size_t i = 0; i < read.size(); i++) {
        TaskRecord* t = read[i];
        TaskRecord* parent = nullptr;
        if (i == 0) {
            if (!merge_) continue;
            parent = root;
        } else {
            parent = read[static_cast<size_t>(parents[i])];
        }
        t->parent = parent;
        Append(parent->children, t);
    }
    lastTask_ = read.back();
    OrderTasks();
}

// The task list in tree order from its root, the tasks outside the root's tree after it in
// their order, as DocumentOrderTasks leaves it. References read from here on name tasks in
// that order; the list itself takes it in Finish, by moving its nodes, which cannot fail.
void Loader::OrderTasks()
{
    std::unordered_map<const void*, ListNode*> nodes;
    nodes.reserve(d_->tasks->count);
    for (ListNode* n = d_->tasks->head; n; n = n->next) nodes.emplace(n->item, n);
    std::unordered_set<const TaskRecord*> seen;
    taskOrder_.clear();
    taskOrder_.reserve(d_->tasks->count);
    std::vector<TaskRecord*> pending;
    if (d_->tasks->head) pending.push_back(static_cast<TaskRecord*>(d_->tasks->head->item));
    while (!pending.empty()) {
        TaskRecord* t = pending.back();
        pending.pop_back();
        auto node = nodes.find(t);
        if (node == nodes.end() || !seen.insert(t).second) continue;
        taskOrder_.push_back(node->second);
        const size_t at = pending.size();
        for (TaskRecord* child : ListItems<TaskRecord>(t->children)) pending.push_back(child);
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(at), pending.end());
    }
    for (ListNode* n = d_->tasks->head; n; n = n->next)
        if (seen.insert(static_cast<TaskRecord*>(n->item)).second) taskOrder_.push_back(n);
    tasks_.clear();
    tasks_.reserve(taskOrder_.size());
    for (ListNode* n : taskOrder_) tasks_.push_back(n->item);
}

void Loader::Dependencies()
{
    for (int32_t i = 0; i < nDependencies_; i++) {
        int32_t predecessor = Ref(nTasks_), successor = Ref(nTasks_), type = Int();
        GroupBlock block = ReadBlock();
        if (dry_) continue;
        DependencyRecord* r = Made(DependencyCopy(d_->dependencyTemplate));
        OwnedUntilLinked<DependencyRecord> guard{&r, DependencyDestroy};
        r->predecessor = Task(predecessor);
        r->successor = Task(successor);
        r->type = type;
        ApplyBlock(r, block);
        DependencyLink(r);
        r = nullptr;
    }
}

void Loader::Skills()
{
    for (int32_t i = 0; i < nSkills_; i++) {
        SkillRecord* s = Target(
            d_->skills, i, [this] { return SkillCopy(d_->skillTemplate); }, SkillDestroy, [](SkillRecord* old) {
                LeaveGroup(old);
                RemoveFrom(old->task ? old->task->elements : nullptr, old);
                ListClear(old->rows);
                NetworkDestroy(&old->network);
            });
        Vec4 position = Point();
        int32_t premises = Int();
        // Older skills keep the count of the record they go into, a copy of the template.
        int32_t consequences = s ? s->consequenceCount : TemplateConsequences();
        if (v_ >= 4.7231) consequences = Int();
        // The writer writes a row's width, premises and consequences, as one int32.
        if (premises < 0 || consequences < 0 || premises > INT32_MAX - consequences) Fail();
        if (s) {
            s->position = position;
            s->premiseCount = premises;
            s->consequenceCount = consequences;
        }
        Text(s ? s->name : nullptr, NAME_SIZE);
        const uint64_t p = static_cast<uint64_t>(premises), c = static_cast<uint64_t>(consequences);
        const uint64_t width = p + c;
        if (v_ >= 4.7232) {
            int32_t rows = Count(width * 8);
            for (int32_t k = 0; k < rows; k++) {
                double* row = nullptr;
                if (s) row = Made(static_cast<double*>(std::malloc(width ? width * 8 : 8)));
                for (uint64_t j = 0; j < width; j++) {
                    double value = Double();
                    if (row) row[j] = value;
                }
                if (row) AppendAllocated(s->rows, row);
            }
        }
        if (v_ >= 4.7233 && Int() != 0) {
            // Value, weights, bias, net, error, changes, bias change, delta per neuron; the
            // final error last.
            const WideCount bytes = WideCount(p) * (48 + 16 * WideCount(p)) * 2 + WideCount(p) * (48 + 16 * WideCount(c)) +
                                    WideCount(c) * 48 + 8;
            if (bytes > in_.Left()) Fail();
            LearningNetwork* n = nullptr;
            if (s) {
                n = Made(NetworkCreate());
                s->network = n;
                n->skill = s;
                if (!NetworkBuild(n)) throw std::bad_alloc();
                NetworkRandomise(n);
            }
            const uint32_t sizes[4] = {static_cast<uint32_t>(p), static_cast<uint32_t>(p), static_cast<uint32_t>(p),
                                       static_cast<uint32_t>(c)};
            Neuron ignored{};
            for (int32_t l = 0; l < 4; l++) {
                const uint32_t next = l < 3 ? sizes[l + 1] : 0;
                for (uint32_t k = 0; k < sizes[l]; k++) {
                    Neuron& u = n ? n->layers[l].neurons[k] : ignored;
                    u.value = Double();
                    for (uint32_t j = 0; j < next; j++) {
                        double w = Double();
                        if (n) u.weights[j] = w;
                    }
                    u.bias = Double();
                    u.net = Double();
                    u.error = Double();
                    for (uint32_t j = 0; j < next; j++) {
                        double w = Double();
                        if (n) u.changes[j] = w;
                    }
                    u.biasChange = Double();
                    u.delta = Double();
                }
            }
            double finalError = Double();
            if (s) s->finalError = finalError;
        }
        int32_t task = Ref(nTasks_);
        GroupBlock block = ReadBlock();
        if (!s) continue;
        s->task = Task(task);
        ApplyBlock(s, block);
        Append(s->group->members, s);
        Append(s->task->elements, s);
    }
}

void Loader::Spaces()
{
    for (int32_t i = 0; i < nSpaces_; i++) {
        SpaceRecord* s = Target(
            d_->spaces, i, [this] { return SpaceCopy(d_->spaceTemplate); }, SpaceDestroy, [](SpaceRecord* old) {
                LeaveGroup(old);
                RemoveFrom(old->task ? old->task->elements : nullptr, old);
            });
        if (s) ListClear(s->relations);
        Int();  // reserved
        int32_t flood = Int();
        double area = Double();
        double height = s ? s->height : 0;
        if (v_ >= 4.721) height = Double();
        if (s) {
            s->flood = flood;
            s->area = area;
            s->height = height;
        }
        Text(s ? s->name : nullptr, NAME_SIZE);
        // A space holds one cell for each space before it, each a relation value: a cell
        // more, or the value its deletion leaves as a marker, would put it elsewhere on undo.
        int32_t cells = Count(4);
        if (cells > i) Fail();
        for (int32_t k = 0; k < cells; k++) {
            int32_t value = Int();
            if (value < SPACE_RELATION_MIN || value > SPACE_RELATION_MAX) Fail();
            if (!s) continue;
            int32_t* cell = Made(static_cast<int32_t*>(std::malloc(sizeof(int32_t))));
            *cell = value;
            AppendAllocated(s->relations, cell);
        }
        int32_t task = Ref(nTasks_);
        GroupBlock block = ReadBlock();
        if (!s) continue;
        s->task = Task(task);
        ApplyBlock(s, block);
        Append(s->group->members, s);
        Append(s->task->elements, s);
    }
}

void Loader::Resources()
{
    ResourceRecord* last = nullptr;
    for (int32_t i = 0; i < nResources_; i++) {
        ResourceRecord* r = Target(d_->resources, i, ResourceCreate, ResourceDestroy, [](ResourceRecord*) {});
        if (r) last = r;
        Text(r ? r->name : nullptr, NAME_SIZE);
        double style = Double();
        double unit = r ? r->unit : 0;
        if (v_ >= 4.28) unit = Double();
        double prices[4];
        for (double& price : prices) price = Double();
        if (r) {
            r->style = style;
            r->unit = unit;
            std::memcpy(r->prices, prices, sizeof prices);
        }
        int32_t n = Count(20);
        for (int32_t k = 0; k < n; k++) {
            int32_t task = Ref(nTasks_);
            double kind = Double(), rate = Double();
            if (!r) continue;
            AssignmentRecord* a = Made(AssignmentCreate());
            a->resource = r;
            a->priceKind = kind;
            a->rate = rate;
            AppendOwned(r->assignments, a, AssignmentDestroy);
            // Its task only once the task lists it, as for a layer's material.
            TaskRecord* assigned = Task(task);
            Append(assigned->assignments, a);
            a->task = assigned;
        }
    }
    if (last) resource_ = last;
}

// Elevations, cameras and lamps.
void Loader::Lines()
{
    for (int32_t i = 0; i < nElevations_; i++) {
        Vec4 a = Point(), b = Point();
        GroupBlock block = ReadBlock();
        if (dry_) continue;
        elevation_ = Place(d_->elevations, i, ElevationCopy, ElevationDestroy, d_->elevationTemplate, ElevationLink,
                           block, [&](ElevationRecord* e) {
                               e->a = a;
                               e->b = b;
                           });
    }
    for (int32_t i = 0; i < nCameras_; i++) {
        Vec4 eye = Point(), target = Point();
        double fieldOfView = Double();
        GroupBlock block = ReadBlock();
        if (dry_) continue;
        camera_ = Place(d_->cameras, i, CameraCopy, CameraDestroy, d_->cameraTemplate, CameraLink, block,
                        [&](CameraRecord* c) {
                            CameraLookAt(c, &eye, &target);
                            c->fieldOfView = fieldOfView;
                        });
    }
    for (int32_t i = 0; i < nLamps_; i++) {
        Vec4 position = Point();
        int32_t flood = Int();
        GroupBlock block = ReadBlock();
        if (dry_) continue;
        Place(d_->lamps, i, LampCopy, LampDestroy, d_->lampTemplate, LampLink, block, [&](LampRecord* l) {
            l->position = position;
            l->flood = flood;
        });
    }
}

void Loader::Floors()
{
    for (int32_t k = 0; k < nFloors_; k++) {
        if (!dry_) ShowProgress(100 - (100 * (nFloors_ - k)) / nFloors_);
        Floor(k);
    }
}

void Loader::Floor(int32_t index)
{
    double level = Double(), major = Double(), minor = Double();
    GroupBlock block = ReadBlock();
    FloorRecord* f = Target(
        d_->floors, index, [this] { return FloorCopy(d_->floorTemplate); }, FloorDestroy, LeaveGroup<FloorRecord>);
    if (f) {
        f->level = level;
        f->majorScale = major;
        f->minorScale = minor;
        ApplyBlock(f, block);
        Append(f->group->members, f);
    }
    if (v_ >= 4.29) Beams(f);
    Posts(f);
    Dimensions(f);
    Slabs(f);
    Walls(f);
    Curves(f);
    Rasters(f);
    Symbols(f);
    if (v_ >= 4.51) Texts(f);
    if (v_ >= 4.7235) Parts(f);
}

void Loader::Beams(FloorRecord* f)
{
    int32_t n = Count(4);
    if (f && n > 0) EndIndexReserve(f->beamEnds, f->beams->count + static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; i++) {
        Vec4 start = Point(), end = Point();
        if (!dry_) EndIndexPrefetch(f->beamEnds, &start, &end);
        if (v_ < 4.3) Double();
        double height = Double(), ultimate = Double(), service = Double();
        int32_t justification = Int();
        int32_t composite = v_ >= 4.3 ? Ref(nComposites_) : -1;
        int32_t task = Ref(nTasks_);
        GroupBlock block = ReadBlock();
        if (dry_) continue;
        BeamRecord* b = Made(BeamCopy(d_->beamTemplate));
        OwnedUntilLinked<BeamRecord> guard{&b, BeamDestroy};
        b->height = height;
        b->momentUltimate = ultimate;
        b->momentService = service;
        b->justification = justification;
        if (composite >= 0) b->composite = Composite(composite);
        b->task = Task(task);
        // Ends before the floor: a beam of no floor is in no end index, so it is filed once,
        // when linked, instead of being looked for there first.
        BeamSetEnds(b, &start, &end);
        b->floor = f;
        ApplyBlock(b, block);
        BeamLink(b);
        BeamJoinEnds(b);
        b = nullptr;
    }
}

void Loader::Posts(FloorRecord* f)
{
    int32_t n = Count(4);
    for (int32_t i = 0; i < n; i++) {
        Vec4 position = Point();
        double length = 0, angle = 0;
        if (v_ >= 4.218) length = Double();
        if (v_ < 4.3) Double();
        double height = Double();
        if (v_ >= 4.58) angle = Double();
        int32_t composite = v_ >= 4.3 ? Ref(nComposites_) : -1;
        int32_t task = Ref(nTasks_);
        GroupBlock block = ReadBlock();
        if (dry_) continue;
        PostRecord* p = Made(PostCopy(d_->postTemplate));
        OwnedUntilLinked<PostRecord> guard{&p, PostDestroy};
        p->position = position;
        if (v_ >= 4.218) p->length = length;
        p->height = height;
        if (v_ >= 4.58) p->angle = angle;
        if (composite >= 0) p->composite = Composite(composite);
        p->task = Task(task);
        p->floor = f;
        ApplyBlock(p, block);
        PostLink(p);
        p = nullptr;
    }
}

void Loader::Dimensions(FloorRecord* f)
{
    int32_t n = Count(4);
    for (int32_t i = 0; i < n; i++) {
        Vec4 start = Point(), end = Point();
        double distance = Double();
        GroupBlock block = ReadBlock();
        if (dry_) continue;
        DimensionRecord* m = Made(DimensionCopy(d_->dimensionTemplate));
        OwnedUntilLinked<DimensionRecord> guard{&m, DimensionDestroy};
        DimensionSetEnds(m, &start, &end, distance);
        m->floor = f;
        ApplyBlock(m, block);
        DimensionLink(m);
        m = nullptr;
    }
}

void Loader::Slabs(FloorRecord* f)
{
    int32_t n = Count(4);
    for (int32_t i = 0; i < n; i++) {
        SlabRecord* s = nullptr;
        if (!dry_) {
            s = Made(SlabCopy(d_->slabTemplate));
            ListClear(s->contours->contours);
        }
        // Until it is linked the slab is ours to free.
        OwnedUntilLinked<SlabRecord> guard{&s, SlabDestroy};
        double height = s ? s->height : 0;
        if (v_ >= 4.32) height = Double();
        double influence = Double(), inclination = Double();
        int32_t flood = Int();
        int32_t colour = s ? s->colour : 0, width = s ? s->width : 0, smooth = s ? s->smooth : 0;
        int32_t stipple = s ? s->stipple : 0;
        if (v_ >= 4.27) {
            colour = Int();
            width = Int();
            smooth = Int();
        }
        if (v_ >= 4.7211) stipple = Int();
        int32_t composite = Ref(nComposites_);
        int32_t contours = Count(4);
        for (int32_t c = 0; c < contours; c++) {
            int32_t points = Count(12);
            PathRecord* path = nullptr;
            if (s) {
                path = Made(PathCreate());
                path->open = 0;
                AppendOwned(s->contours->contours, path, PathDestroy);
            }
            for (int32_t k = 0; k < points; k++) {
                Vec4 p = Point();
                if (path) AppendPoint(path->points, p);
            }
            // Every contour, holes included, runs counter-clockwise in memory.
            if (path && PathSignedArea(path) < 0) ListReverse(path->points);
        }
        int32_t task = Ref(nTasks_);
        GroupBlock block = ReadBlock();
        if (!s) continue;
        s->height = height;
        s->influence = influence;
        s->inclination = inclination;
        s->flood = flood;
        s->colour = colour;
        s->width = width;
        s->smooth = smooth;
        s->stipple = stipple;
        s->composite = Composite(composite);
        s->task = Task(task);
        s->floor = f;
        ApplyBlock(s, block);
        SlabLink(s);
        s = nullptr;
    }
}

void Loader::Walls(FloorRecord* f)
{
    int32_t n = Count(4);
    if (f && n > 0) EndIndexReserve(f->wallEnds, f->walls->count + static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; i++) {
        Vec4 start = Point(), end = Point();
        if (!dry_) EndIndexPrefetch(f->wallEnds, &start, &end);
        double height = Double(), inclination = Double();
        int32_t justification = Int();
        int32_t composite = Ref(nComposites_), task = Ref(nTasks_);
        GroupBlock block = ReadBlock();
        WallRecord* w = nullptr;
        if (!dry_) {
            WallRecord* fresh = Made(WallCopy(d_->wallTemplate));
            OwnedUntilLinked<WallRecord> guard{&fresh, WallDestroy};
            ListClear(fresh->openings);
            fresh->height = height;
            fresh->inclination = inclination;
            fresh->justification = justification;
            fresh->composite = Composite(composite);
            fresh->task = Task(task);
            // Ends before the floor, as for beams: filed once, when linked.
            WallSetEnds(fresh, &start, &end);
            fresh->floor = f;
            ApplyBlock(fresh, block);
            WallLink(fresh);
            w = fresh;
            fresh = nullptr;
        }
        int32_t openings = Count(4);
        for (int32_t k = 0; k < openings; k++) {
            double startOffset = Double(), endOffset = Double(), apron = Double(), openingHeight = Double();
            double angle = 0;
            if (v_ >= 4.218) angle = Double();
            int32_t style = Int(), hinge = 0;
            if (v_ >= 4.34) hinge = Int();
            int32_t frame = v_ >= 4.25 ? Ref(nComposites_) : -1;
            int32_t glazing = Ref(nComposites_), openingTask = Ref(nTasks_);
            GroupBlock openingBlock = ReadBlock();
            if (!w) continue;
            OpeningRecord* o = Made(OpeningCopy(d_->openingTemplate));
            OwnedUntilLinked<OpeningRecord> guard{&o, OpeningDestroy};
            o->startOffset = startOffset;
            o->endOffset = endOffset;
            o->apron = apron;
            o->height = openingHeight;
            if (v_ >= 4.218) o->angle = angle;
            o->style = style;
            if (v_ >= 4.34) o->hinge = hinge;
            if (frame >= 0) o->frame = Composite(frame);
            o->glazing = Composite(glazing);
            o->task = Task(openingTask);
            o->wall = w;
            ApplyBlock(o, openingBlock);
            OpeningLink(o);
            o = nullptr;
        }
        if (w) WallJoinEnds(w);
    }
}

void Loader::Curves(FloorRecord* f)
{
    int32_t n = Count(4);
    for (int32_t i = 0; i < n; i++) {
        CurveRecord* c = nullptr;
        if (!dry_) {
            c = Made(CurveCopy(d_->curveTemplate));
            ListClear(c->path->points);
        }
        OwnedUntilLinked<CurveRecord> guard{&c, CurveDestroy};
        int32_t width = Int(), colour = Int();
        int32_t smooth = c ? c->smooth : 0, stipple = c ? c->stipple : 0;
        if (v_ >= 4.219) smooth = Int();
        if (v_ >= 4.7211) stipple = Int();
        int32_t points = Count(12);
        for (int32_t k = 0; k < points; k++) {
            Vec4 p = Point();
            if (c) AppendPoint(c->path->points, p);
        }
        int32_t task = Ref(nTasks_);
        GroupBlock block = ReadBlock();
        if (!c) continue;
        c->width = width;
        c->colour = colour;
        c->smooth = smooth;
        c->stipple = stipple;
        c->task = Task(task);
        c->floor = f;
        ApplyBlock(c, block);
        CurveLink(c);
        c = nullptr;
    }
}

void Loader::Rasters(FloorRecord* f)
{
    int32_t n = Count(4);
    for (int32_t i = 0; i < n; i++) {
        RasterRecord* r = nullptr;
        if (!dry_) {
            r = Made(RasterCopy(d_->rasterTemplate));
            ListClear(r->anchors);
            r->floor = f;
        }
        OwnedUntilLinked<RasterRecord> guard{&r, RasterDestroy};
        ListNode* corner = r ? r->corners->points->head : nullptr;
        for (int32_t k = 0; k < 4; k++) {
            Vec4 p = Point();
            if (!corner) continue;
            static_cast<PointNode*>(corner->item)->position = p;
            corner = corner->next;
        }
        bool load = false;
        if (v_ >= 4.36) {
            Text(r ? r->fileName : nullptr, RASTER_FILE_NAME_SIZE);
            int32_t width = Int(), height = Int();
            if (r) {
                r->width = width;
                r->height = height;
            }
            load = true;
        } else {
            // Older files carry the picture itself; its size must agree with its bytes.
            int32_t width = 0, height = 0;
            uint64_t pixelBytes = 0;
            if (v_ >= 4.23) {
                width = Int();
                height = Int();
                if (width < 0 || height < 0) Fail();
                uint64_t area = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
                pixelBytes = area * 3;
                if (area) in_.Need(area * 4);
            } else {
                int32_t bytes = Count(1);
                pixelBytes = static_cast<uint64_t>(bytes);
                in_.Need(pixelBytes);
            }
            const uint8_t* pixels = in_.data + in_.pos;
            in_.pos += static_cast<size_t>(pixelBytes);
            const uint8_t* alpha = nullptr;
            if (v_ >= 4.23) {
                alpha = in_.data + in_.pos;
                in_.pos += static_cast<size_t>(pixelBytes / 3);
            } else {
                width = Int();
                height = Int();
                if (pixelBytes && (width < 0 || height < 0 ||
                                   static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 3 != pixelBytes))
                    Fail();
            }
            if (r && pixelBytes) {
                uint8_t* newPixels = static_cast<uint8_t*>(std::malloc(pixelBytes));
                uint8_t* newAlpha = static_cast<uint8_t*>(std::malloc(pixelBytes / 3));
                if (!newPixels || !newAlpha) {
                    std::free(newPixels);
                    std::free(newAlpha);
                    throw std::bad_alloc();
                }
                std::memcpy(newPixels, pixels, pixelBytes);
                if (alpha) std::memcpy(newAlpha, alpha, pixelBytes / 3);
                else std::memset(newAlpha, 255, pixelBytes / 3);
                std::free(r->pixels);
                std::free(r->alpha);
                r->pixels = newPixels;
                r->alpha = newAlpha;
            }
            // Without a picture the template's buffers stay, and so does their size.
            if (r && pixelBytes) {
                r->width = width;
                r->height = height;
            }
        }
        if (r && load) LoadRasterImage(r);
        GroupBlock block = ReadBlock();
        if (r) {
            ApplyBlock(r, block);
            RasterLink(r);
        }
        RasterRecord* linked = r;
        r = nullptr;
        int32_t anchors = Count(4);
        for (int32_t k = 0; k < anchors; k++) {
            Vec4 image = Point(), world = Point();
            GroupBlock anchorBlock = ReadBlock();
            if (!linked) continue;
            AnchorRecord* a = Made(AnchorCopy(d_->anchorTemplate));
            OwnedUntilLinked<AnchorRecord> guard{&a, AnchorDestroy};
            a->imagePoint = image;
            a->worldPoint = world;
            a->raster = linked;
            ApplyBlock(a, anchorBlock);
            AnchorLink(a);
            a = nullptr;
        }
        if (linked) RotateRasterImage(linked);
    }
}

void Loader::Symbols(FloorRecord* f)
{
    int32_t n = Count(4);
    for (int32_t i = 0; i < n; i++) {
        Vec4 position = Point();
        int32_t flood = Int(), style = Int(), task = Ref(nTasks_);
        GroupBlock block = ReadBlock();
        if (dry_) continue;
        SymbolRecord* s = Made(SymbolCopy(d_->symbolTemplate));
        OwnedUntilLinked<SymbolRecord> guard{&s, SymbolDestroy};
        s->position = position;
        s->flood = flood;
        s->style = style;
        s->task = Task(task);
        s->floor = f;
        ApplyBlock(s, block);
        SymbolLink(s);
        s = nullptr;
    }
}

void Loader::Texts(FloorRecord* f)
{
    int32_t n = Count(4);
    for (int32_t i = 0; i < n; i++) {
        Vec4 position = Point();
        int32_t colour = Int();
        double height = Double(), angle = Double();
        char text[TEXT_ELEMENT_SIZE];
        text[0] = '\0';
        int32_t length = ReadText(text, sizeof text, &in_);
        int32_t task = Ref(nTasks_);
        GroupBlock block = ReadBlock();
        if (dry_) continue;
        TextRecord* t = Made(TextCopy(d_->textTemplate));
        OwnedUntilLinked<TextRecord> guard{&t, TextDestroy};
        t->position = position;
        t->colour = colour;
        t->height = height;
        t->angle = angle;
        if (length) std::memcpy(t->text, text, sizeof text);
        t->task = Task(task);
        t->floor = f;
        ApplyBlock(t, block);
        TextLink(t);
        t = nullptr;
    }
}

void Loader::Parts(FloorRecord* f)
{
    int32_t n = Count(4);
    for (int32_t i = 0; i < n; i++) {
        Vec4 position = Point();
        int32_t count = Count(8);
        std::vector<double> values(dry_ ? 0 : static_cast<size_t>(count));
        for (int32_t k = 0; k < count; k++) {
            double value = Double();
            if (!dry_) values[static_cast<size_t>(k)] = value;
        }
        char name[sizeof(PartRecord::name)];
        name[0] = '\0';
        ReadText(name, sizeof name, &in_);
        int32_t task = Ref(nTasks_);
        GroupBlock block = ReadBlock();
        if (dry_) continue;
        // A part of the file counts only when the library has it; the first namesake wins.
        const PartRecord* entry = nullptr;
        for (const PartRecord* candidate : ListItems<const PartRecord>(g_parts))
            if (std::strcmp(candidate->name, name) == 0) {
                entry = candidate;
                break;
            }
        if (!entry) continue;
        PartRecord* p = Made(PartCreate());
        OwnedUntilLinked<PartRecord> guard{&p, PartDestroy};
        p->position = position;
        std::memcpy(p->name, name, sizeof name);
        const double* source = values.data();
        int32_t sourceCount = count;
        if (count != entry->valueCount) {
            source = entry->values;
            sourceCount = entry->values ? entry->valueCount : 0;
        }
        if (sourceCount > 0) {
            p->values = Made(static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(sourceCount))));
            std::memcpy(p->values, source, sizeof(double) * static_cast<size_t>(sourceCount));
        }
        p->valueCount = sourceCount;
        if (entry->script) p->script = Made(strdup(entry->script));
        p->task = Task(task);
        p->floor = f;
        ApplyBlock(p, block);
        PartLink(p);
        PartRecord* placed = p;
        p = nullptr;
        // Linked already: the merge's roll-back frees it with the floor's other parts.
        if (!AssignId(placed)) throw std::bad_alloc();
    }
}

void Loader::Settings()
{
    StagedSettings& s = staged_;
    if (v_ >= 4.7213) {
        s.hasFar = true;
        s.farDistance = Double();
    }
    s.longitude = Double();
    s.latitude = Double();
    s.timeZone = Double();
    for (int32_t& value : s.date) value = Int();
    // The sun's algorithm indexes tables by month and day.
    if (s.date[1] < 1 || s.date[1] > 12 || s.date[2] < 1 || s.date[2] > 31 || s.date[3] < 0 || s.date[3] > 24 ||
        s.date[4] < 0 || s.date[4] > 60 || s.date[5] < 0 || s.date[5] > 60)
        Fail();
    s.exposure = Int();
    if (v_ >= 4.7231) {
        s.hasRose = true;
        for (double& value : s.rose) value = Double();
    }
    s.outside = Double();
    s.inside = Double();
    s.altitude = Double();
    if (v_ < 4.57)
        for (int32_t& value : s.optimiser) value = Int();
    for (double& value : s.climate) value = Double();
    if (v_ >= 4.57) {
        for (int32_t& value : s.optimiser) value = Int();
        int32_t count = v_ >= 4.723 ? Count(8) : 64;
        in_.Need(static_cast<uint64_t>(count) * 8);
        s.hasVariables = true;
        s.variables.resize(static_cast<size_t>(count));
        for (double& value : s.variables) value = Double();
    }
    if (v_ >= 4.218) {
        s.hasPage = true;
        for (int32_t& value : s.page) value = Int();
        // The paper index picks a row of the paper table and the orientation one of two.
        if (s.page[0] < 0 || s.page[0] >= PAPER_FORMAT_COUNT || s.page[1] < 0 || s.page[1] > 1) Fail();
    }
}

void Loader::Views()
{
    for (int32_t i = 0; i < nViews_; i++) {
        int32_t width = Int(), height = Int();
        Matrix4 transform;
        ReadMatrix(&transform, &in_);
        Vec4 corners[4];
        for (Vec4& p : corners) p = Point();
        GroupBlock block = ReadBlock();
        if (dry_) continue;
        ViewRecord* view = Made(ViewCopy(d_->viewTemplate));
        OwnedUntilLinked<ViewRecord> guard{&view, ViewDestroy};
        view->width = width;
        view->height = height;
        view->transform = transform;
        int32_t k = 0;
        for (PointNode* node : ListItems<PointNode>(view->corners->points))
            if (k < 4) node->position = corners[k++];
        ApplyBlock(view, block);
        ViewLink(view);
        view = nullptr;
    }
}

void Loader::Tail()
{
    if (v_ >= 4.71) {
        staged_.hasTail = true;
        staged_.language = Int();
        staged_.viewMode = Int();
        // Messages are looked up by language; an unknown one would read outside the tables.
        if (staged_.language < 1 || staged_.language > 4) Fail();
    }
    if (v_ >= 4.7234) {
        staged_.hasThumbnail = true;
        staged_.thumbnail.resize(PROJECT_THUMBNAIL_SIZE);
        ReadBytes(staged_.thumbnail.data(), PROJECT_THUMBNAIL_SIZE, &in_);
    }
    // Merging keeps the document's script, but the file's must still be whole.
    char* script = dry_ || merge_ ? nullptr : d_->scriptText;
    int32_t n = ReadText(script, SCRIPT_BUFFER_SIZE, &in_);
    if (script && n == 0) script[0] = '\0';
}

void Loader::Commit()
{
    const StagedSettings& s = staged_;
    if (s.hasFar) g_farDistance = s.farDistance;
    g_siteSun.longitude = s.longitude;
    g_siteSun.latitude = s.latitude;
    g_siteSun.timeZone = s.timeZone;
    g_siteSun.year = s.date[0];
    g_siteSun.month = s.date[1];
    g_siteSun.day = s.date[2];
    g_siteSun.hour = s.date[3];
    g_siteSun.minute = s.date[4];
    g_siteSun.second = s.date[5];
    g_windVelocity = s.exposure;
    if (s.hasRose) std::memcpy(g_windRose, s.rose, sizeof g_windRose);
    g_outsideTemp = s.outside;
    g_insideTemp = s.inside;
    g_siteAltitude = s.altitude;
    SolarFillSunTable();
    std::memcpy(g_climateMonthly, s.climate, sizeof g_climateMonthly);
    g_optimiserPopulation = s.optimiser[0];
    g_optimiserGeneCount = s.optimiser[1];
    g_optimiserGenerations = s.optimiser[2];
    g_optimiserSpare[0] = s.optimiser[3];
    g_optimiserSpare[1] = s.optimiser[4];
    if (s.hasVariables) {
        g_variableCount = static_cast<int32_t>(s.variables.size());
        VariablesReset();
        if (g_variables)
            for (size_t i = 0; i < s.variables.size(); i++) g_variables[i] = s.variables[i];
    }
    if (s.hasPage) std::memcpy(g_pageSetup, s.page, sizeof g_pageSetup);
    if (s.hasTail) {
        g_language = s.language;
        g_viewMode = static_cast<uint32_t>(s.viewMode);
    }
    if (s.hasThumbnail) std::memcpy(g_thumbnail, s.thumbnail.data(), PROJECT_THUMBNAIL_SIZE);
}

void Loader::Run()
{
    if (!dry_) {
        baseMaterials_ = merge_ ? d_->materials->count : 0;
        baseComposites_ = merge_ ? d_->composites->count : 0;
        baseConcepts_ = merge_ ? d_->concepts->count : 0;
        baseRules_ = merge_ ? d_->rules->count : 0;
        baseGroups_ = merge_ ? d_->groups->count : 0;
        baseTasks_ = merge_ ? d_->tasks->count : 0;
        // Sections the version lacks still resolve against the document's own lists.
        materials_ = Snapshot(d_->materials);
        composites_ = Snapshot(d_->composites);
        concepts_ = Snapshot(d_->concepts);
        rules_ = Snapshot(d_->rules);
        groups_ = Snapshot(d_->groups);
        tasks_ = Snapshot(d_->tasks);
    }
    Counts();
    Matrices();
    Users();
    Materials();
    Composites();
    if (v_ >= 4.33) Concepts();
    RulesAndFacts();
    if (v_ < 4.24) Obsolete();
    Groups();
    Tasks();
    Dependencies();
    Skills();
    Spaces();
    Resources();
    Lines();
    Floors();
    Settings();
    Views();
    Tail();
}

void Loader::Finish()
{
    DocumentState* d = g_document;
    UserRecord* user = d->users->head ? static_cast<UserRecord*>(d->users->head->item) : nullptr;
    if (hasFirstUser_ && user) {
        if (firstUserName_[0]) std::memcpy(user->name, firstUserName_, sizeof firstUserName_);
        user->origin = firstUserOrigin_;
    }
    if (elevation_) d->currentElevation = elevation_;
    if (camera_) d->currentCamera = camera_;
    if (resource_) d->currentResource = resource_;
    for (ListNode* node : taskOrder_) ListMoveToTail(d->tasks, node);
    // An opened project's root is current when the file names no task: the templates and
    // the library parts take it.
    if (lastTask_) DocumentSetCurrentTask(lastTask_);
    else if (!merge_ && d->currentTask) DocumentSetCurrentTask(d->currentTask);
    Commit();
    ShowProgress(0);
    if (d->groups->head) DocumentSetCurrentGroup(static_cast<GroupRecord*>(d->groups->head->item));
    if (d->floors->head) DocumentSetCurrentFloor(static_cast<FloorRecord*>(d->floors->head->item));
}

// The length of every list a merge may append to, noted before it starts: the document's
// lists and the lists of the records it already holds that a merged record can join. A
// merge that cannot finish takes back what lies past those lengths.
class MergeMark {
public:
    explicit MergeMark(DocumentState* d) : d_(d)
    {
        for (int32_t i = 0; i < DOCUMENT_LIST_COUNT; i++) counts_[i] = (d->*g_documentLists[i])->count;
        for (GroupRecord* g : ListItems<GroupRecord>(d->groups)) Note(g->members);
        for (MaterialRecord* m : ListItems<MaterialRecord>(d->materials)) Note(m->layers);
        for (CompositeRecord* c : ListItems<CompositeRecord>(d->composites)) Note(c->users);
        for (ConceptRecord* c : ListItems<ConceptRecord>(d->concepts)) Note(c->facts);
        for (TaskRecord* t : ListItems<TaskRecord>(d->tasks))
            for (List* list : {t->children, t->elements, t->assignments, t->dependencies}) Note(list);
    }

    // Unlinks the merged records from the records that stay, then frees them list by list in
    // the order a new document frees its lists, and gives their ids back.
    void Undo()
    {
        for (const auto& kept : kept_) Trim(kept.first, kept.second, false);
        for (int32_t i = 0; i < DOCUMENT_LIST_COUNT; i++) Trim(d_->*g_documentLists[i], counts_[i], true);
    }

private:
    DocumentState* d_;
    uint32_t counts_[DOCUMENT_LIST_COUNT];
    std::vector<std::pair<List*, uint32_t>> kept_;  // lists of records that stay: none of them owns

    void Note(List* list)
    {
        if (list) kept_.emplace_back(list, list->count);
    }
    static void Trim(List* list, uint32_t count, bool free)
    {
        while (list->count > count) {
            void* item = list->tail->item;
            ListRemoveTail(list);
            if (free && list->free) list->free(&item);
        }
    }
};

// Points g_document at the document being built for the time of the building pass.
class BuildingIn {
public:
    explicit BuildingIn(DocumentState* d) : live_(g_document) { g_document = d; }
    ~BuildingIn() { g_document = live_; }

private:
    DocumentState* live_;
};

int32_t Refuse()
{
    ShowPrompt(17, " ");
    return 0;
}

}  // namespace

uint32_t g_projectReadFailAt = 0;

int32_t ProjectFileReadBytes(const uint8_t* data, size_t size, int32_t merge, const wchar_t* name)
{
    const uint32_t failAt = g_projectReadFailAt;
    g_projectReadFailAt = 0;
    if (!g_document || !data || size < static_cast<size_t>(PROJECT_SIGNATURE_SIZE)) return Refuse();
    double version = ProjectVersionOf(reinterpret_cast<const char*>(data));
    if (version < 0) return Refuse();
    DocumentState* live = g_document;
    if (!merge) {
        try {
            Loader check(data, size, version, merge, live, true);
            check.Run();
        } catch (...) {
            return Refuse();
        }
    }
    // Opening builds the project in a spare document; the open one stays until it is whole.
    DocumentState* spare = merge ? nullptr : DocumentSpareCreate();
    if (!merge && !spare) return Refuse();
    Loader load(data, size, version, merge, merge ? live : spare, false);
    if (merge) {
        MergeMark* mark = nullptr;
        try {
            mark = new MergeMark(live);
            s_appendsBeforeFailure = failAt;
            load.Run();
        } catch (...) {
            // A refusal of the bytes or a lack of memory: either way all of it goes back.
            s_appendsBeforeFailure = 0;
            if (mark) mark->Undo();
            delete mark;
            ShowProgress(0);
            return Refuse();
        }
        s_appendsBeforeFailure = 0;
        delete mark;
        load.Finish();
        return 1;
    }
    try {
        BuildingIn building(spare);
        s_appendsBeforeFailure = failAt;
        load.Run();
    } catch (...) {
        s_appendsBeforeFailure = 0;
        DocumentSpareDestroy(&spare);
        ShowProgress(0);
        return Refuse();
    }
    s_appendsBeforeFailure = 0;
    // The spare takes the open project's place and leaves with it; then what NewDocument
    // does outside the record, and what the file sets there.
    DocumentSwap(live, spare);
    DocumentResetSettings();
    load.Finish();
    if (name) DocumentSetPath(live, name);
    DocumentSpareDestroy(&spare);
    return 1;
}

namespace {

// The whole file, read once and dropped once the project is built.
struct ReadBuffer {
    uint8_t* data;
    size_t size;
    explicit ReadBuffer(size_t n) : data(static_cast<uint8_t*>(MemoryTakeLarge(n))), size(n) {}
    ~ReadBuffer() { MemoryGiveLarge(data, size); }
    ReadBuffer(const ReadBuffer&) = delete;
    ReadBuffer& operator=(const ReadBuffer&) = delete;
    void Swap(ReadBuffer& other)
    {
        std::swap(data, other.data);
        std::swap(size, other.size);
    }
};

}  // namespace

int32_t ProjectFileRead(const wchar_t* name, int32_t merge)
{
    if (!name) return Refuse();
    const std::string narrow = Utf8FromWide(name);
    // Without blocking, so that a pipe with no writer cannot hold the open up; a device, a
    // pipe or a folder (after following links) is refused before a byte is read: it may
    // never end.
    int fd = open(narrow.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Refuse();
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return Refuse();
    }
    // The file's size sizes the buffer once: growing it by chunks held up to twice the file
    // and copied it over and over. A file that grows meanwhile still reads whole. The buffer
    // is not cleared first: read fills it.
    size_t capacity = (info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0) + 1;
    ReadBuffer bytes(capacity);
    size_t have = 0;
    bool ok = bytes.data != nullptr;
    while (ok) {
        if (have == capacity) {
            ReadBuffer larger(2 * capacity);
            if (!larger.data) {
                ok = false;
                break;
            }
            std::memcpy(larger.data, bytes.data, have);
            bytes.Swap(larger);
            capacity *= 2;
        }
        ssize_t n = read(fd, bytes.data + have, capacity - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        have += static_cast<size_t>(n);
    }
    close(fd);
    if (!ok) return Refuse();
    return ProjectFileReadBytes(bytes.data, have, merge, name);
}
