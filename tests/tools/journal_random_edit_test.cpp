// Long random runs of the property edits, the move to the current floor, skill learning
// and revision and the style tools, posted through the dispatcher: after every step the
// document must equal the state recorded for its journal position, after every undo-all
// the starting state and after every redo-all the final one. Dropped entries free their
// cells, rows and networks; the sanitizer build checks that none is freed while in use.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "model/model_view.h"
#include "model/beam.h"
#include "model/camera.h"
#include "model/curve.h"
#include "model/dimension.h"
#include "model/element_kind.h"
#include "model/lamp.h"
#include "model/raster.h"
#include "model/settings.h"
#include "model/skill.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/text_element.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"
#include "tests/tools/journal_random_walk.h"
#include "tools/property_tools.h"
#include "tools/tool_dispatcher.h"

namespace {

// Every record the run edits; none is ever deleted, so the run may hold them.
std::vector<ElementHeader*> s_elements;
// Walk camera of the test. It is not in s_elements, so Fingerprint prints its heights on a line of
// their own.
CameraRecord s_walk;

Transaction* Newest() { return g_document->journal->tail ? static_cast<Transaction*>(g_document->journal->tail->item) : nullptr; }

// These tools take their input from templates, the selection and globals, which the recorders set
// beforehand, so the point can stay at 0, 0. Returns true only if a new and applied transaction
// stands at the end of the journal.
bool Post(int32_t id)
{
    const void* before = Newest();
    g_document->currentTool = id;
    ToolDispatcher(0, 0, 2);
    Transaction* t = Newest();
    return t && t != before && t->applied;
}

// A random selection among the run's records of the kinds.
void SelectSome(uint32_t kinds)
{
    // Floors are cleared explicitly as well, because this function itself marks them when kinds
    // includes KIND_FLOOR. Each matching record is then taken with a chance of one in three, so
    // the selection may end up empty.
    SelectionClear();
    for (FloorRecord* f : ListItems<FloorRecord>(g_document->floors)) f->selected = 0;
    for (ElementHeader* e : s_elements)
        if ((e->kind & kinds) && JournalRandomIn(3) == 0) e->selected = 1;
}

// Each id needs an edit row, since RecordValueEdit uses the lookup result directly, and its field
// must be a double, an int or a text, the types that function knows how to fill.
const int32_t kEdits[] = {TOOL_ANCHOR_ABSCISSA, TOOL_BEAM_HEIGHT, TOOL_CAMERA_VIEWER_HEIGHT, TOOL_CAMERA_TARGET_HEIGHT,
                          TOOL_DIMENSION_DISTANCE, TOOL_FLOOR_MAJOR_SCALE, TOOL_LAMP_HEIGHT, TOOL_OPENING_STYLE,
                          TOOL_SYMBOL_STYLE, TOOL_SKILL_RENAME, TOOL_SLAB_INFLUENCE, TOOL_SPACE_AREA, TOOL_TASK_PRIORITY,
                          TOOL_TEXT_RENAME, TOOL_WALL_HEIGHT, TOOL_WALL_INCLINATION};

bool RecordValueEdit()
{
    const int32_t id = kEdits[JournalRandomIn(static_cast<int32_t>(std::size(kEdits)))];
    const PropertyEditRow* row = PropertyEditRowFind(id);
    // The edit copies its value from this record to the selected ones. Writing the new value
    // through the field descriptor lets one function serve fields of different kinds and types.
    void* source = row->source();
    const ElementFieldDescriptor* f = ElementFieldNamed(ElementDescriptorFor(source), row->field);
    // Very few values are possible (0 to 1.5 in halves, 0 to 2, or n0 to n2), so selected records
    // often hold the value already. This exercises edits that change only part of the selection or
    // nothing at all.
    switch (f->type) {
    case FIELD_DOUBLE: *static_cast<double*>(f->slot(source)) = 0.5 * JournalRandomIn(4); break;
    case FIELD_INT: *static_cast<int32_t*>(f->slot(source)) = JournalRandomIn(3); break;
    default: std::snprintf(static_cast<char*>(f->slot(source)), f->size, "n%d", JournalRandomIn(3)); break;
    }
    // A row with no kinds of its own is taken to edit floors.
    SelectSome(row->kinds ? row->kinds : KIND_FLOOR);
    g_displayFlags.walk = JournalRandomIn(2);
    // The result is kept so that the walk flag can be lowered before returning; left raised, it
    // would carry over into the steps that follow.
    const bool recorded = Post(id);
    g_displayFlags.walk = 0;
    return recorded;
}

bool RecordMove()
{
    SelectSome(KIND_WALL | KIND_BEAM | KIND_SLAB | KIND_CURVE | KIND_TEXT);
    // Changes the destination outside the journal. Fingerprint does not print the current floor,
    // so this alone never counts as a difference; only the moved records do.
    DocumentSetCurrentFloor(ListItemAs<FloorRecord>(g_document->floors, JournalRandomIn(g_document->floors->count)));
    return Post(TOOL_MOVE_TO_FLOOR);
}

bool RecordStyle()
{
    // Picks one of five consecutive ids starting at TOOL_WIDTH. The style indexes and the slab
    // template's flood are redrawn whichever one is chosen, so the tool always finds fresh input.
    const int32_t id = TOOL_WIDTH + JournalRandomIn(5);
    for (int32_t& entry : g_styleIndexes) entry = 1 + JournalRandomIn(3);
    g_document->slabTemplate->flood = JournalRandomIn(3);
    SelectSome(KIND_CURVE | KIND_SLAB | KIND_TEXT | KIND_LAMP | KIND_SPACE);
    return Post(id);
}

bool RecordLearning()
{
    // Inputs lie between 0 and 0.9 in tenths. They are set before posting because the learning
    // step reads the variables as they stand.
    for (int32_t k = 0; k < g_variableCount; k++) g_variables[k] = 0.1 * JournalRandomIn(10);
    SelectSome(KIND_SKILL);
    return Post(TOOL_SKILL_LEARNING);
}

bool RecordRevision()
{
    SelectSome(KIND_SKILL);
    return Post(TOOL_SKILL_REVISION);
}

// Prints one field by its declared type. Seventeen significant digits identify a double exactly,
// so even a last-bit difference after an undo shows up.
std::string Field(void* e, const ElementFieldDescriptor& f)
{
    char line[300];
    void* p = f.slot(e);
    switch (f.type) {
    case FIELD_INT: std::snprintf(line, sizeof line, " %d", *static_cast<int32_t*>(p)); break;
    case FIELD_DOUBLE: std::snprintf(line, sizeof line, " %.17g", *static_cast<double*>(p)); break;
    case FIELD_POINT: {
        const Vec4* v = static_cast<Vec4*>(p);
        std::snprintf(line, sizeof line, " (%.17g %.17g %.17g)", v->x, v->y, v->z);
        break;
    }
    case FIELD_TEXT: std::snprintf(line, sizeof line, " '%s'", static_cast<char*>(p)); break;
    // Other types are read as a stored pointer and compared by address, so undo has to restore the
    // same object and not an equal copy.
    default: std::snprintf(line, sizeof line, " @%p", *static_cast<void**>(p)); break;
    }
    return line;
}

std::string Fingerprint()
{
    std::string s;
    char line[200];
    for (ElementHeader* e : s_elements) {
        const ElementKindDescriptor* kind = ElementDescriptorFor(e);
        s += std::string(kind->name) + " " + std::to_string(e->id);
        // Walks the descriptor's fields, so a field added to a kind's descriptor is compared
        // without a change here.
        for (int32_t k = 0; k < kind->fieldCount; k++) {
            // A skill's final error reports its last training run; undo does not take it back.
            if (e->kind == KIND_SKILL && std::strcmp(kind->fields[k].name, "finalError") == 0) continue;
            s += Field(e, kind->fields[k]);
        }
        // Only the presence of a junction at each end is recorded, so one rebuilt at another
        // address still compares equal.
        if (e->kind == KIND_WALL) {
            WallRecord* w = static_cast<WallRecord*>(e);
            s += w->startJunction ? " j" : " -";
            s += w->endJunction ? "j" : "-";
        }
        // The network and the rows are compared by address, with each row's first value added:
        // undoing a learning step must bring back the very same objects in the same order.
        if (e->kind == KIND_SKILL) {
            SkillRecord* k = static_cast<SkillRecord*>(e);
            std::snprintf(line, sizeof line, " network %p rows", static_cast<void*>(k->network));
            s += line;
            for (double* row : ListItems<double>(k->rows)) {
                std::snprintf(line, sizeof line, " %p:%g", static_cast<void*>(row), row[0]);
                s += line;
            }
        }
        if (e->kind == KIND_FLOOR) {
            // Moves append: which records a floor holds counts, not their order.
            FloorRecord* f = static_cast<FloorRecord*>(e);
            s += " holds";
            for (List* list : {f->walls, f->beams, f->slabs, f->curves, f->texts}) s += " " + std::to_string(list->count);
        }
        s += "\n";
    }
    std::snprintf(line, sizeof line, "walk %.17g %.17g\n", s_walk.eye.z, s_walk.target.z);
    return s + line;
}

class JournalRandomEditTest : public ModelTest {
protected:
    FakeServices fake;
    // Initialised when the fixture is constructed, before SetUp lowers the limit, so it keeps the
    // outer value even though the test runs SetUp twice.
    const uint32_t passLimit = g_networkPassLimit;

    // Links the record at once, so callers set its owner (raster, wall or parent) before passing
    // it in.
    template <typename T>
    T* Keep(T* record)
    {
        ElementLink(record);
        s_elements.push_back(record);
        return record;
    }

    void SetUp() override
    {
        ModelTest::SetUp();
        JournalInstall();
        g_networkPassLimit = 20;
        DocumentState* d = g_document;
        s_elements.clear();
        s_walk = CameraRecord();
        s_walk.eye = Vec4Make(0, 0, 1.6, 1);
        s_walk.target = Vec4Make(4, 0, 1.6, 1);
        // Points the tools at the test's own camera; TearDown puts the pointer back.
        g_toolWalkCamera = &s_walk;
        // Order matters from here on: the ground floor takes index 0, the upper floor 1 and the
        // first wall 2.
        s_elements.push_back(floor);
        FloorRecord* upper = FloorCopy(d->floorTemplate);
        upper->level = 3;
        Keep(upper);
        // Four sides of a closed 4 by 4 square, each ending where the next begins, used for walls
        // and beams alike.
        const double corners[][4] = {{0, 0, 4, 0}, {4, 0, 4, 4}, {4, 4, 0, 4}, {0, 4, 0, 0}};
        for (const auto& c : corners) s_elements.push_back(AddWall(c[0], c[1], c[2], c[3]));
        for (const auto& c : corners) s_elements.push_back(AddBeam(c[0], c[1], c[2], c[3]));
        RasterRecord* raster = Keep(RasterCopy(d->rasterTemplate));
        for (int k = 0; k < 3; k++) {
            AnchorRecord* a = AnchorCopy(d->anchorTemplate);
            a->raster = raster;
            Keep(a);
        }
        // Index 2 is the first wall; adding a record ahead of the walls would make this cast
        // wrong.
        WallRecord* host = static_cast<WallRecord*>(s_elements[2]);
        for (int k = 0; k < 2; k++) {
            OpeningRecord* o = OpeningCopy(d->openingTemplate);
            o->wall = host;
            // The openings span 0.5 to 1.5 and 2 to 3, so they do not overlap and both fit on the
            // wall of length 4.
            o->startOffset = 0.5 + 1.5 * k;
            o->endOffset = o->startOffset + 1;
            Keep(o);
        }
        for (int k = 0; k < 2; k++) {
            Keep(CameraCopy(d->cameraTemplate));
            Keep(DimensionCopy(d->dimensionTemplate));
            Keep(LampCopy(d->lampTemplate));
            Keep(SymbolCopy(d->symbolTemplate));
            Keep(SlabCopy(d->slabTemplate));
            Keep(CurveCopy(d->curveTemplate));
            Keep(TextCopy(d->textTemplate));
            TaskRecord* t = TaskCopy(d->taskTemplate);
            t->parent = root;
            Keep(t);
            SpaceRecord* space = SpaceCopy(d->spaceTemplate);
            // Adds one zeroed cell for each space already listed, counted before Keep links the
            // new one.
            for (uint32_t n = 0; n < d->spaces->count; n++) ListAppend(space->relations, std::calloc(1, sizeof(int32_t)));
            Keep(space);
        }
        SkillRecord* wide = Keep(SkillCopy(d->skillTemplate));
        // Three premises and two consequences add up to the five variables set below. The second
        // skill keeps the template's counts.
        wide->premiseCount = 3;
        wide->consequenceCount = 2;
        Keep(SkillCopy(d->skillTemplate));
        g_variableCount = 5;  // the wide skill uses every variable
        VariablesReset();
    }
    void TearDown() override
    {
        g_toolWalkCamera = &g_walkCamera;
        g_networkPassLimit = passLimit;
        // Emptied before the base class tears the document down, so no pointers to its records are
        // left behind.
        s_elements.clear();
        ModelTest::TearDown();
        // The count goes back first, so that the reset works on the restored number of variables.
        g_variableCount = 12;
        VariablesReset();
    }
};

TEST_F(JournalRandomEditTest, LongRandomRunsComeBackToEveryRecordedState)
{
    // Value edits are listed three times and style steps twice, next to single entries for moves,
    // learning and revision.
    const std::vector<JournalRecorder> recorders = {RecordValueEdit, RecordValueEdit, RecordValueEdit, RecordMove,
                                                    RecordStyle, RecordStyle, RecordLearning, RecordRevision};
    for (uint32_t seed : {20261212u, 7u}) {
        if (seed != 20261212u) {
            TearDown();  // a fresh document for each seed
            SetUp();
        }
        JournalWalkCounts counts = JournalRandomWalk(seed, 10000, recorders, Fingerprint);
        ASSERT_FALSE(HasFailure()) << "seed " << seed;
        EXPECT_GT(counts.undoAlls, 10);
        EXPECT_GT(counts.redoAlls, 10);
        // Out of 10000 steps more than 500 must really record something; otherwise the comparisons
        // would mostly see an unchanged document.
        EXPECT_GT(counts.recorded, 500);
        for (int32_t type : {TOOL_WALL_HEIGHT, TOOL_FLOOR_MAJOR_SCALE, TOOL_MOVE_TO_FLOOR, TOOL_SKILL_LEARNING,
                             TOOL_SKILL_REVISION, TOOL_WIDTH, TOOL_FLOODING})
            EXPECT_GT(counts.types[type], 0) << "type " << type;
    }
}

}  // namespace
