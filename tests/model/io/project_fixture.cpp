/*
 * Fills the global document with a small but varied building project and serialises it as project
 * files of different format versions. The populating step edits the first records the document
 * already holds, appends new ones, links elements on two floors and sets the site, climate and
 * page globals. The byte-producing step then runs a project writer over that state, and the
 * version number decides which sections, counts and matrices appear. Both steps share the document
 * and the globals, so populate first; one populated document can then be written in several
 * versions.
 */
#include "tests/model/io/project_fixture.h"

#include <cstdlib>
#include <cstring>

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
#include "model/elevation.h"
#include "model/fact.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/io/project_file.h"
#include "model/io/project_versions.h"
#include "model/io/project_writer.h"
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
#include "model/settings.h"
#include "model/skill.h"
#include "model/slab.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/task.h"
#include "model/text_element.h"
#include "model/view.h"
#include "model/wall.h"

// These values fall on different sides of the thresholds in WriteVersion. For example, 2.4 is the
// only one below 4.24 and so the only one with the obsolete section, 4.29 has views but no
// concepts or rules, and 4.7212 has spaces but no skills, because 4.722 is the larger number.
const double g_fixtureVersions[10] = {2.4, 4.29, 4.36, 4.57, 4.58, 4.71, 4.72, 4.7212, 4.7234, 4.7235};

namespace {

// Returns a new zeroed 256-byte heap buffer holding the text, so the bytes after the string are
// all zero. The text may have at most 255 characters plus its terminator. The buffer belongs to
// whoever receives it, here the list it is appended to.
char* Field(const char* text)
{
    char* copy = static_cast<char*>(std::calloc(256, 1));
    std::strcpy(copy, text);
    return copy;
}

// Reads the head node without a check, so the list must hold at least one item. The cast is
// unchecked too: T must be the type the list really stores.
template <typename T>
T* First(const List* list) { return static_cast<T*>(list->head->item); }

// The two values line up by position with the fields of the group, so for the walls group a is the
// fire rating and b the finish. Values already on the element are cleared first, otherwise the new
// ones would land behind them and shift out of step. Only the element's group pointer is set; the
// group's member list is not touched.
void SetAttributes(ElementHeader* e, GroupRecord* group, const char* a, const char* b)
{
    e->group = group;
    ListClear(e->attributes);
    ListAppend(e->attributes, Field(a));
    ListAppend(e->attributes, Field(b));
}

// Builds a closed path of four corners, counter-clockwise from the lower left. The first corner is
// not repeated at the end; open = 0 marks the closure instead. Square(1, 1, 1) gives (1,1), (2,1),
// (2,2), (1,2), all at z = 0.
PathRecord* Square(double x0, double y0, double side)
{
    PathRecord* p = PathCreate();
    p->open = 0;
    const double xs[4] = {x0, x0 + side, x0 + side, x0}, ys[4] = {y0, y0, y0 + side, y0 + side};
    for (int i = 0; i < 4; i++) {
        PointNode* n = PointNodeCreate();
        n->position = Vec4Make(xs[i], ys[i], 0, 1);
        ListAppend(p->points, n);
    }
    return p;
}

// Creates a fact but does not link it, which lets the caller set the owning rule before FactLink.
// The concept may be null. Certainty follows the relation, so relation 3 gives 83 and relation 5
// gives 85. The value must fit the record's fixed text field.
FactRecord* NewFact(ConceptRecord* concept, int32_t relation, const char* value, int32_t flags)
{
    FactRecord* f = FactCreate();
    f->concept = concept;
    f->relation = relation;
    f->certainty = 80 + relation;
    f->flags = flags;
    std::strcpy(f->value, value);
    return f;
}

}  // namespace

// Needs a document whose materials, concepts, rules, groups, tasks, floors and users lists each
// have a first record, since those are edited in place through First. Everything else is appended,
// so a second call on the same document would add another set of records.
void ProjectFixturePopulate()
{
    DocumentState* d = g_document;
    // Library part first, so that placed parts match it.
    PartRecord* entry = PartCreate();
    std::strcpy(entry->name, "Chair");
    // The count has to match the number of doubles allocated below, as nothing else records the
    // length of the array.
    entry->valueCount = 2;
    entry->values = static_cast<double*>(std::malloc(2 * sizeof(double)));
    entry->values[0] = 0.45;
    entry->values[1] = 0.9;
    entry->script = strdup("box 1 1 1");
    ListAppend(g_parts, entry);

    MaterialRecord* air = First<MaterialRecord>(d->materials);
    air->density = 1.2;
    MaterialRecord* brick = MaterialCreate();
    std::strcpy(brick->name, "Brick");
    double k = 1;
    // k is raised before each store, so density gets 2.25, conductivity 3.5 and so on up to 17.25
    // for zeta. No two fields share a value, and all of them are exact in binary, so they can be
    // compared without a tolerance.
    for (double* f : {&brick->density, &brick->conductivity, &brick->specificHeat, &brick->vapour, &brick->modulus,
                      &brick->hatch, &brick->texture, &brick->textureScale, &brick->fillColour, &brick->alpha,
                      &brick->delta, &brick->xi, &brick->zeta})
        *f = (k += 1.25);
    ListAppend(d->materials, brick);
    CompositeRecord* masonry = CompositeCreate();
    std::strcpy(masonry->name, "Masonry");
    // Brick appears twice, so its own layer list receives two entries and that of air one. Each
    // layer is on both its composite's list and its material's list, as the same pointer. The
    // thicknesses add up to 0.1 + 0.05 + 0.1 = 0.25.
    for (MaterialRecord* m : {brick, air, brick}) {
        LayerRecord* layer = LayerCreate();
        layer->composite = masonry;
        layer->material = m;
        layer->thickness = m == air ? 0.05 : 0.1;
        ListAppend(masonry->layers, layer);
        ListAppend(m->layers, layer);
    }
    ListAppend(d->composites, masonry);
    // No layers are added to this composite, in contrast to the masonry one.
    CompositeRecord* glass = CompositeCreate();
    std::strcpy(glass->name, "Glass");
    ListAppend(d->composites, glass);

    ConceptRecord* height = First<ConceptRecord>(d->concepts);
    std::strcpy(height->name, "Height");
    height->type = 1;
    ConceptRecord* use = ConceptCreate();
    std::strcpy(use->name, "Use");
    use->request = 1;
    use->display = 1;
    use->reserved = 7;
    ListAppend(d->concepts, use);
    RuleRecord* rule = First<RuleRecord>(d->rules);
    std::strcpy(rule->name, "Tall");
    RuleRecord* rule2 = RuleCreate();
    std::strcpy(rule2->name, "Office");
    ListAppend(d->rules, rule2);
    // Gives each rule one premise on the first concept and one consequence on the second. The rule
    // pointer is set before linking, and it is what later separates these facts from the
    // standalone ones.
    for (RuleRecord* r : {rule, rule2}) {
        FactRecord* p = NewFact(height, 3, "12", FACT_PREMISE);
        p->premiseRule = r;
        FactLink(p);
        FactRecord* c = NewFact(use, 0, "office", FACT_CONSEQUENCE);
        c->consequenceRule = r;
        FactLink(c);
    }
    // These three facts have neither a premise rule nor a consequence rule, which is how
    // WriteVersion recognises a standalone fact. The last one covers a null concept together with
    // an empty value.
    FactLink(NewFact(height, 0, "15", FACT_KNOWN));
    FactLink(NewFact(use, 5, "house", FACT_KNOWN | FACT_ANY));
    FactLink(NewFact(nullptr, 1, "", FACT_KNOWN));

    GroupRecord* base = First<GroupRecord>(d->groups);
    std::strcpy(base->note, "The default group");
    GroupRecord* walls = GroupCreate();
    std::strcpy(walls->name, "Walls");
    // The group is hidden, and its two fields set the order in which SetAttributes supplies
    // values.
    walls->visible = 0;
    ListAppend(walls->fields, Field("Fire rating"));
    ListAppend(walls->fields, Field("Finish"));
    std::strcpy(walls->note, "Note with\nlines");
    ListAppend(d->groups, walls);

    TaskRecord* root = First<TaskRecord>(d->tasks);
    root->completion = 12.5;
    TaskRecord* tasks[3];
    for (int i = 0; i < 3; i++) {
        TaskRecord* t = TaskCopy(d->taskTemplate);
        // The third task becomes a child of the first, which is already in the array because each
        // pass stores its task at the end. Start and end shift by one per task: 0 to 4, 1 to 5, 2
        // to 6.
        t->parent = i == 2 ? tasks[0] : root;
        t->start = Vec4Make(i, 0.5, 0, 1);
        t->end = Vec4Make(i + 4, 0.5, 0, 1);
        t->type = i + 1;
        t->priority = i;
        t->completion = 10.0 * i;
        t->weight = 25.0;
        t->group = i == 1 ? walls : base;
        if (i == 1) SetAttributes(t, walls, "EI60", "Paint");
        TaskLink(t);
        tasks[i] = t;
    }
    // Ordering waits until all three tasks are linked with their parents. The root must still come
    // first in the list afterwards, because WriteVersion treats the first task as the root.
    DocumentOrderTasks();
    DependencyRecord* dep = DependencyCopy(d->dependencyTemplate);
    dep->predecessor = tasks[0];
    dep->successor = tasks[1];
    dep->type = 2;
    DependencyLink(dep);

    SkillRecord* skill = SkillCopy(d->skillTemplate);
    std::strcpy(skill->name, "Comfort");
    skill->premiseCount = 2;
    skill->consequenceCount = 1;
    skill->position = Vec4Make(1, 2, 0, 1);
    skill->task = tasks[1];
    // Each row holds premiseCount + consequenceCount = 3 doubles, premises first. The rows are 0,
    // 0.5, 1 and 1, 1.5, 0. A change to either count must change the allocation as well.
    for (int r = 0; r < 2; r++) {
        double* row = static_cast<double*>(std::malloc(3 * sizeof(double)));
        row[0] = r;
        row[1] = 0.5 + r;
        row[2] = 1 - r;
        ListAppend(skill->rows, row);
    }
    // NetworkBuild receives only the network, so the back pointer and the skill's counts are set
    // before it runs. Randomising comes after the build.
    skill->network = NetworkCreate();
    skill->network->skill = skill;
    NetworkBuild(skill->network);
    NetworkRandomise(skill->network);
    skill->finalError = 0.0123;
    SkillLink(skill);

    SpaceRecord* office = SpaceCopy(d->spaceTemplate);
    std::strcpy(office->name, "Office");
    office->area = 24;
    office->height = 2.7;
    office->flood = 33;
    office->task = tasks[2];
    SpaceLink(office);
    // Adds a relation only if the list is still empty after linking, so the space ends up with at
    // least one either way.
    if (office->relations->count == 0) {
        int32_t* cell = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
        *cell = 2;
        ListAppend(office->relations, cell);
    }

    ResourceRecord* crew = ResourceCreate();
    std::strcpy(crew->name, "Crew");
    crew->style = 0;
    crew->unit = 2;
    for (int i = 0; i < 4; i++) crew->prices[i] = 10.0 * (i + 1);
    ListAppend(d->resources, crew);
    // An assignment joins a resource and a task, and the same pointer goes on the lists of both.
    // The second task gets none.
    for (TaskRecord* t : {tasks[0], tasks[2]}) {
        AssignmentRecord* a = AssignmentCreate();
        a->resource = crew;
        a->task = t;
        a->priceKind = 1;
        a->rate = 0.75;
        ListAppend(crew->assignments, a);
        ListAppend(t->assignments, a);
    }

    ElevationRecord* south = ElevationCopy(d->elevationTemplate);
    south->a = Vec4Make(0, 5, 0, 1);
    south->b = Vec4Make(-4, 5, 0, 1);
    ElevationLink(south);
    CameraRecord* camera = CameraCopy(d->cameraTemplate);
    Vec4 eye = Vec4Make(3, 4, 5, 1), target = Vec4Make(0, 0, 1, 1);
    CameraLookAt(camera, &eye, &target);
    camera->fieldOfView = 0.8;
    CameraLink(camera);
    LampRecord* lamp = LampCopy(d->lampTemplate);
    lamp->position = Vec4Make(1, 1, 3, 1);
    lamp->flood = 44;
    LampLink(lamp);

    FloorRecord* ground = First<FloorRecord>(d->floors);
    ground->majorScale = 5;
    ground->minorScale = 0.5;
    FloorRecord* upper = FloorCopy(d->floorTemplate);
    upper->level = 3.1;
    SetAttributes(upper, walls, "R1", "");
    // The floor is put on the group's member list and the document's floor list by hand, since
    // SetAttributes only sets the group pointer.
    ListAppend(upper->group->members, upper);
    ListAppend(d->floors, upper);

    DocumentSetCurrentComposite(masonry, 7);
    DocumentSetCurrentTask(tasks[1]);
    // Builds the same set of elements on both floors. Apart from the part, no element has its
    // floor set explicitly; the current floor chosen here is the only floor record the loop hands
    // over.
    for (FloorRecord* f : {ground, upper}) {
        DocumentSetCurrentFloor(f);
        double z = f->level;
        // Two walls meeting at (4, 0), one with a window.
        WallRecord* w1 = WallCopy(d->wallTemplate);
        Vec4 a = Vec4Make(0, 0, z, 1), b = Vec4Make(4, 0, z, 1), c = Vec4Make(4, 3, z, 1);
        w1->height = 2.8;
        w1->inclination = 2;
        w1->justification = 1;
        WallSetEnds(w1, &a, &b);
        SetAttributes(w1, walls, "EI30", "Plaster");
        WallLink(w1);
        // The second wall of this floor does not exist yet, so the corner at (4, 0) can only be
        // joined by the later call for that wall.
        WallJoinEnds(w1);
        WallRecord* w2 = WallCopy(d->wallTemplate);
        WallSetEnds(w2, &b, &c);
        WallLink(w2);
        WallJoinEnds(w2);
        OpeningRecord* o = OpeningCopy(d->openingTemplate);
        // The opening runs from 1 to 2.2 along a wall 4 long, and its top at 0.9 + 1.2 = 2.1 stays
        // under the wall height of 2.8. The wall is assigned before the opening is linked.
        o->wall = w1;
        o->startOffset = 1;
        o->endOffset = 2.2;
        o->apron = 0.9;
        o->height = 1.2;
        o->angle = 15;
        o->style = 2;
        o->hinge = 1;
        o->frame = masonry;
        o->glazing = glass;
        OpeningLink(o);

        BeamRecord* beam = BeamCopy(d->beamTemplate);
        // The beam starts above the post placed below: the post stands at (0, 3) with height 2.5,
        // so its top meets the beam's axis at z + 2.5.
        Vec4 p = Vec4Make(0, 3, z + 2.5, 1), q = Vec4Make(4, 3, z + 2.5, 1);
        beam->height = 0.4;
        beam->momentUltimate = 12.5;
        beam->momentService = 9.25;
        beam->justification = 2;
        BeamSetEnds(beam, &p, &q);
        BeamLink(beam);
        BeamJoinEnds(beam);

        PostRecord* post = PostCopy(d->postTemplate);
        post->position = Vec4Make(0, 3, z, 1);
        post->length = 0.3;
        post->height = 2.5;
        post->angle = 30;
        PostLink(post);

        DimensionRecord* m = DimensionCopy(d->dimensionTemplate);
        DimensionSetEnds(m, &a, &b, 0.75);
        DimensionLink(m);

        SlabRecord* slab = SlabCopy(d->slabTemplate);
        // Contours that came with the template copy are removed first, leaving exactly two: a
        // square of side 4 and a square of side 1 lying inside it.
        ListClear(slab->contours->contours);
        ListAppend(slab->contours->contours, Square(0, 0, 4));
        ListAppend(slab->contours->contours, Square(1, 1, 1));
        slab->height = 0.2;
        slab->influence = 0.1;
        slab->flood = 12;
        slab->colour = 3;
        slab->width = 2;
        slab->smooth = 1;
        slab->stipple = 4;
        SlabLink(slab);

        CurveRecord* curve = CurveCopy(d->curveTemplate);
        // The points lie on y = x * x: (0, 0), (1.5, 2.25) and (3.25, 10.5625).
        for (double x : {0.0, 1.5, 3.25}) {
            PointNode* n = PointNodeCreate();
            n->position = Vec4Make(x, x * x, z, 1);
            ListAppend(curve->path->points, n);
        }
        curve->width = 3;
        curve->colour = 20;
        curve->smooth = 8;
        curve->stipple = 2;
        CurveLink(curve);

        RasterRecord* raster = RasterCopy(d->rasterTemplate);
        std::strcpy(raster->fileName, "site.png");
        raster->width = 2;
        raster->height = 2;
        // The copy's buffers are released before being replaced, otherwise they would leak. The
        // new sizes follow from 2 x 2 pixels: three colour bytes each makes 12, one alpha byte
        // each makes 4. The largest colour value is 11 * 20 = 220, so none wraps.
        std::free(raster->pixels);
        std::free(raster->alpha);
        raster->pixels = static_cast<uint8_t*>(std::malloc(12));
        raster->alpha = static_cast<uint8_t*>(std::malloc(4));
        for (int i = 0; i < 12; i++) raster->pixels[i] = static_cast<uint8_t>(i * 20);
        std::memset(raster->alpha, 255, 4);
        int i = 0;
        // The comma operator finishes the assignment before i is raised, so the corners become (0,
        // 0), (1, 2), (2, 4) and so on.
        for (PointNode* n : ListItems<PointNode>(raster->corners->points)) n->position = Vec4Make(i, i * 2, 0, 1), i++;
        RasterLink(raster);
        // This k is a separate integer that hides the double used for the material. The anchors
        // tie image point (0, 1) to world (0, 5) and image point (1, 2) to world (10, 5).
        for (int k = 0; k < 2; k++) {
            AnchorRecord* anchor = AnchorCopy(d->anchorTemplate);
            anchor->raster = raster;
            anchor->imagePoint = Vec4Make(k, k + 1, 0, 1);
            anchor->worldPoint = Vec4Make(10 * k, 5, 0, 1);
            AnchorLink(anchor);
        }

        SymbolRecord* symbol = SymbolCopy(d->symbolTemplate);
        symbol->position = Vec4Make(2, 2, z, 1);
        symbol->style = 5;
        symbol->flood = 9;
        SymbolLink(symbol);

        TextRecord* text = TextCopy(d->textTemplate);
        text->position = Vec4Make(1, 1, z, 1);
        text->colour = 7;
        text->height = 0.25;
        text->angle = 45;
        // The accented letter takes the saved text beyond plain ASCII.
        std::strcpy(text->text, "Entrée");
        TextLink(text);

        PartRecord* part = PartCopy(entry);
        part->group = d->currentGroup;
        part->task = tasks[2];
        part->floor = f;
        part->position = Vec4Make(1, 2, 0, 1);
        // The script that came with the copy is freed before the pointer is overwritten, and the
        // part gets a heap string of its own.
        std::free(part->script);
        part->script = strdup("box 1 1 1");
        PartLink(part);
    }
    // Without this the upper floor would remain current after the loop.
    DocumentSetCurrentFloor(ground);

    ViewRecord* view = ViewCopy(d->viewTemplate);
    view->width = 640;
    view->height = 480;
    for (int i = 0; i < 16; i++) view->transform.m[i] = i * 0.5;
    int i = 0;
    for (PointNode* n : ListItems<PointNode>(view->corners->points)) n->position = Vec4Make(i * 3, i, 0, 1), i++;
    ViewLink(view);

    First<UserRecord>(d->users)->origin = Vec4Make(1.1, 2, 3, 1);
    std::strcpy(First<UserRecord>(d->users)->name, "Ana");
    // The first element of each matrix equals its index, so the matrices can be told apart in the
    // output, where WriteVersion stores them in a different order.
    for (int v = 0; v < 5; v++)
        for (int j = 0; j < 16; j++) d->transforms[v].view.m[j] = v + j * 0.25;
    d->snapStep = Vec4Make(0.25, 0.25, 0.5, 1);
    d->grid = Vec4Make(2, 2, 1, 1);
    d->startDate = Vec4Make(2026, 3, 14, 1);

    g_farDistance = 250;
    g_siteSun.longitude = 2.35;
    g_siteSun.latitude = 48.85;
    g_siteSun.timeZone = 1;
    g_siteSun.year = 2026;
    g_siteSun.month = 6;
    g_siteSun.day = 21;
    g_siteSun.hour = 14;
    g_siteSun.minute = 30;
    g_siteSun.second = 5;
    g_windVelocity = 3;
    for (int r = 0; r < WIND_ROSE_SIZE; r++) g_windRose[r] = r * 0.5;
    g_outsideTemp = -7;
    g_insideTemp = 20;
    g_siteAltitude = 35;
    for (int c = 0; c < CLIMATE_BLOCKS * CLIMATE_MONTHS; c++) g_climateMonthly[c] = c * 0.1;
    g_optimiserPopulation = 20;
    g_optimiserGeneCount = 6;
    g_optimiserGenerations = 9;
    g_optimiserSpare[0] = 4;
    g_optimiserSpare[1] = 2;
    // The count must already be set; with a count of zero no variable is written.
    for (int v = 0; v < g_variableCount; v++) g_variables[v] = v + 0.5;
    const int32_t page[6] = {2, 1, 10, 12, 14, 16};
    // Copies six 32-bit integers, so the destination must have room for at least 24 bytes.
    std::memcpy(g_pageSetup, page, sizeof page);
    g_language = 3;
    g_viewMode = 0x1234;
    // The product is cut to its low byte, so it wraps: index 36 gives 252 and index 37 gives 259 -
    // 256 = 3.
    for (int p = 0; p < PROJECT_THUMBNAIL_SIZE; p++) g_thumbnail[p] = static_cast<uint8_t>(p * 7);
    std::strcpy(d->scriptText, "(define x 1)\n(print x)");
}

namespace {

// The file's frame in any version: the counts, the sections each version holds and their
// order; every record goes through the project writer in that version's layout.
void WriteVersion(ProjectWriter& w)
{
    const double v = w.version;
    const DocumentState* d = w.d;
    const char* signature = nullptr;
    // The comparison is exact, so the version must be the very number listed in the table. With
    // any other number the signature would still be null when it is written.
    for (const ProjectVersion& pv : g_projectVersions)
        if (pv.number == v) signature = pv.signature;
    WriteBytes(signature, PROJECT_SIGNATURE_SIZE, w.out);
    const bool knowledge = v >= 4.33;
    // Counts standalone facts only. From 4.7212 on this is the number stored, and the fact loop
    // further down uses the same test, so count and records agree.
    int32_t facts = 0;
    for (const FactRecord* f : ListItems<const FactRecord>(d->facts))
        if (!f->premiseRule && !f->consequenceRule) facts++;
    std::vector<const FactRecord*> oldFacts;
    // Before 4.7212 the rules' facts are stored in the fact section too, rule by rule with
    // premises ahead of consequences, and the standalone facts follow. Two rules with one premise
    // and one consequence each plus three standalone facts give 7 here, against 3 in newer
    // versions.
    if (v < 4.7212) {
        for (const RuleRecord* r : ListItems<const RuleRecord>(d->rules)) {
            for (const FactRecord* f : ListItems<const FactRecord>(r->premises)) oldFacts.push_back(f);
            for (const FactRecord* f : ListItems<const FactRecord>(r->consequences)) oldFacts.push_back(f);
        }
        for (const FactRecord* f : ListItems<const FactRecord>(d->facts))
            if (!f->premiseRule && !f->consequenceRule) oldFacts.push_back(f);
        facts = static_cast<int32_t>(oldFacts.size());
    }
    // The counts come ahead of all records. Each version condition here must match the one around
    // the corresponding records below, or the file would announce records it does not hold.
    w.Int(w.Count(d->users));
    w.Int(w.Count(d->materials));
    w.Int(w.Count(d->composites));
    if (knowledge) {
        w.Int(w.Count(d->concepts));
        w.Int(facts);
        w.Int(w.Count(d->rules));
    }
    if (v < 4.24) w.Int(1);  // one entry of the obsolete section
    w.Int(w.Count(d->groups));
    w.Int(w.Count(d->tasks));
    w.Int(w.Count(d->dependencies));
    if (v >= 4.722) w.Int(w.Count(d->skills));
    if (v >= 4.72) w.Int(w.Count(d->spaces));
    for (const List* l : {d->resources, d->elevations, d->cameras, d->lamps, d->floors}) w.Int(w.Count(l));
    if (v >= 4.22) w.Int(w.Count(d->views));

    // The matrices are not stored in index order. The newest versions write 3, 4, 2, 0, 1; version
    // 4.72 writes 4, 2, 0, 1; version 4.71 writes 2, 0, 1.
    if (v >= 4.722) WriteMatrix(d->transforms[3].view, w.out);
    if (v >= 4.72) WriteMatrix(d->transforms[4].view, w.out);
    if (v >= 4.71) {
        for (int32_t i : {2, 0, 1}) WriteMatrix(d->transforms[i].view, w.out);
    } else {
        // Older files hold three matrices that no reader restores.
        Matrix4 zero{};
        for (int i = 0; i < 3; i++) WriteMatrix(zero, w.out);
    }
    w.Point(d->snapStep);
    w.Point(d->grid);
    w.Point(d->startDate);

    for (const UserRecord* u : ListItems<const UserRecord>(d->users)) w.User(u);
    for (const MaterialRecord* m : ListItems<const MaterialRecord>(d->materials)) w.Material(m);
    for (const CompositeRecord* c : ListItems<const CompositeRecord>(d->composites)) w.Composite(c);
    if (knowledge) {
        for (const ConceptRecord* c : ListItems<const ConceptRecord>(d->concepts)) w.Concept(c);
        // Rules are written before facts, although the fact count precedes the rule count in the
        // header.
        for (const RuleRecord* r : ListItems<const RuleRecord>(d->rules)) w.Rule(r);
        if (v >= 4.7212) {
            for (const FactRecord* f : ListItems<const FactRecord>(d->facts))
                if (!f->premiseRule && !f->consequenceRule) w.Fact(f);
        } else {
            for (const FactRecord* f : oldFacts) w.Fact(f);
        }
    }
    // Body of the single entry announced in the counts: two texts, then a pair count of 2 and the
    // pairs (0, 0.0) and (1, 1.5).
    if (v < 4.24) {
        w.Text("legacy");
        w.Text("entry");
        w.Int(2);
        for (int i = 0; i < 2; i++) {
            w.Int(i);
            w.Double(i * 1.5);
        }
    }
    for (const GroupRecord* g : ListItems<const GroupRecord>(d->groups)) w.Group(g);
    // Only the first task in the list is passed to the writer as the root.
    bool root = true;
    for (const TaskRecord* t : ListItems<const TaskRecord>(d->tasks)) {
        w.Task(t, root);
        root = false;
    }
    for (const DependencyRecord* r : ListItems<const DependencyRecord>(d->dependencies)) w.Dependency(r);
    if (v >= 4.722)
        for (const SkillRecord* s : ListItems<const SkillRecord>(d->skills)) w.Skill(s);
    if (v >= 4.72)
        for (const SpaceRecord* s : ListItems<const SpaceRecord>(d->spaces)) w.Space(s);
    for (const ResourceRecord* r : ListItems<const ResourceRecord>(d->resources)) w.Resource(r);
    for (const ElevationRecord* e : ListItems<const ElevationRecord>(d->elevations)) w.Elevation(e);
    for (const CameraRecord* c : ListItems<const CameraRecord>(d->cameras)) w.Camera(c);
    for (const LampRecord* l : ListItems<const LampRecord>(d->lamps)) w.Lamp(l);
    for (const FloorRecord* f : ListItems<const FloorRecord>(d->floors)) w.Floor(f);
    // The settings have no count and sit between the floors and the views in every version.
    w.Settings();
    if (v >= 4.22)
        for (const ViewRecord* view : ListItems<const ViewRecord>(d->views)) w.View(view);
    if (v >= 4.71) {
        w.Int(g_language);
        w.Int(static_cast<int32_t>(g_viewMode));
    }
    // The thumbnail has a fixed size and no length in front of it, so changing that size changes
    // the file layout.
    if (v >= 4.7234) WriteBytes(g_thumbnail, PROJECT_THUMBNAIL_SIZE, w.out);
    w.Text(d->scriptText);
}

}  // namespace

// Returns the complete file image for one version. The version must be one the table of project
// versions lists, and the document must have been populated beforehand. The writer keeps appending
// to the local output object, which therefore has to exist before it and outlast it.
std::vector<uint8_t> ProjectFixtureBytes(double version)
{
    ProjectOut out;
    ProjectWriter writer(&out, version);
    WriteVersion(writer);
    return out.bytes;
}
