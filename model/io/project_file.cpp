/*
 * Encodes the open document into the project layout and saves it to disk. ProjectFileWrite goes
 * through WriteReplacing, which lets ProjectWriter::All fill a temporary file and then renames it
 * over the target; ProjectFileEncode runs the same All on a caller's buffer. All writes a block of
 * counts first and then the records, and links between records become positions in the document's
 * lists, looked up in maps built with the writer. The lists must therefore stay unchanged while a
 * writer is in use. The version tests select the fields and their order for a given layout.
 */
#include "model/io/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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
#include "model/elevation.h"
#include "model/fact.h"
#include "model/floor.h"
#include "model/group.h"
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

unsigned char g_thumbnail[PROJECT_THUMBNAIL_SIZE] = {};
// A second name for the same variable, not a copy: a change through either name shows in the
// other.
double& g_farDistance = g_visibility;
int32_t g_pageSetup[6] = {0, 0, 1, 1, 1, 1};

// Numbers the records by their place in the list, from 0. A record listed twice keeps its first
// place, but the count still advances: A, B, A, C gives A 0, B 1 and C 3. A null list leaves the
// map empty.
ProjectIndexMap::ProjectIndexMap(const List* list)
{
    int32_t i = 0;
    if (list) {
        map_.reserve(list->count);
        for (ListNode* n = list->head; n; n = n->next) map_.emplace(n->item, i++);
    }
}

// Gives -1 for a null pointer and for a record outside the list, so a dangling link is written as
// no link instead of stopping the save.
int32_t ProjectIndexMap::operator()(const void* record) const
{
    if (!record) return -1;
    auto it = map_.find(record);
    return it == map_.end() ? -1 : it->second;
}

ProjectWriter::ProjectWriter(ProjectOut* o) : ProjectWriter(o, ProjectVersionNewest()->number) {}

// Needs an open document, since its lists are read here; both callers in this file test for one
// first. Layout numbers compare as decimal fractions: 4.218 comes before 4.23, and 4.7215 before
// 4.722.
ProjectWriter::ProjectWriter(ProjectOut* o, double layout)
    : out(o),
      d(g_document),
      version(layout),
      materials(g_document->materials),
      composites(g_document->composites),
      concepts(g_document->concepts),
      rules(g_document->rules),
      groups(g_document->groups),
      tasks(g_document->tasks)
{
}

void ProjectWriter::Block(const ElementHeader* e) { WriteGroupBlock(e, groups(e->group), out); }

int32_t ProjectWriter::Count(const List* list) { return list ? static_cast<int32_t>(list->count) : 0; }

// A null path is written like an empty one, as a count of 0.
void ProjectWriter::PathPoints(const PathRecord* path)
{
    Int(Count(path ? path->points : nullptr));
    for (const PointNode* p : ListItems<const PointNode>(path ? path->points : nullptr)) Point(p->position);
}

// Writes exactly four points and no count. Further points are dropped and absent ones become the
// zero point: a path of three points gives those three and one (0, 0, 0, 1).
void ProjectWriter::Corners(const PathRecord* path)
{
    int32_t written = 0;
    for (const PointNode* p : ListItems<const PointNode>(path ? path->points : nullptr)) {
        if (written == 4) break;
        Point(p->position);
        written++;
    }
    for (; written < 4; written++) Point(Vec4Make(0, 0, 0, 1));
}

void ProjectWriter::User(const UserRecord* u)
{
    Text(u->name);
    Point(u->origin);
}

void ProjectWriter::Concept(const ConceptRecord* c)
{
    Text(c->name);
    Int(c->type);
    Int(c->request);
    Int(c->display);
    Int(c->reserved);
}

void ProjectWriter::Material(const MaterialRecord* m)
{
    Text(m->name);
    for (double v : {m->density, m->conductivity, m->specificHeat, m->vapour, m->modulus, m->hatch}) Double(v);
    // The texture scale came into the layout later than its neighbours but sits between them,
    // which is why the 4.33 test appears twice. Layout 4.34 thus holds eight numbers per material
    // and 4.35 nine.
    if (version >= 4.33) Double(m->texture);
    if (version >= 4.35) Double(m->textureScale);
    if (version >= 4.33) Double(m->fillColour);
    if (version >= 4.7215) {
        Double(m->alpha);
        Double(m->delta);
        Double(m->xi);
    }
    if (version >= 4.722) Double(m->zeta);
}

void ProjectWriter::Composite(const CompositeRecord* c)
{
    Text(c->name);
    // Earlier layouts have a text in this place, filled with a fixed word.
    if (version < 4.24) Text("obsolete");
    Int(Count(c->layers));
    for (const LayerRecord* l : ListItems<const LayerRecord>(c->layers)) {
        Int(materials(l->material));
        Double(l->thickness);
    }
}

void ProjectWriter::Rule(const RuleRecord* r)
{
    Text(r->name);
    // From 4.7212 on a rule carries its own facts. In earlier layouts it is a name alone, and the
    // link is written on the fact's side, as the index of the rule.
    if (version < 4.7212) return;
    Int(Count(r->premises));
    for (const FactRecord* f : ListItems<const FactRecord>(r->premises)) Fact(f);
    Int(Count(r->consequences));
    for (const FactRecord* f : ListItems<const FactRecord>(r->consequences)) Fact(f);
}

void ProjectWriter::Fact(const FactRecord* f)
{
    Int(concepts(f->concept));
    Int(f->relation);
    Int(f->certainty);
    Int(f->flags);
    Text(f->value);
    if (version >= 4.7212) return;
    // A premise of a later rule also names the first rule before it: the reader keeps only
    // the last.
    const int32_t premise = rules(f->premiseRule);
    // A premise of rule 3 writes 2, 0, 3; one of rule 0 writes 1, 0; without a premise rule a
    // single 0 is written.
    if (premise > 0) {
        Int(2);
        Int(0);
        Int(premise);
    } else {
        Int(premise == 0 ? 1 : 0);
        if (premise == 0) Int(0);
    }
    const int32_t consequence = rules(f->consequenceRule);
    // Here the count is at most 1: consequence rule 3 writes 1, 3, and no rule writes 0.
    Int(consequence >= 0 ? 1 : 0);
    if (consequence >= 0) Int(consequence);
}

void ProjectWriter::Group(const GroupRecord* g)
{
    Text(g->name);
    if (version >= 4.7214) Int(g->visible);
    Int(Count(g->fields));
    for (const char* field : ListItems<const char>(g->fields)) Text(field);
    Text(g->note);
}

void ProjectWriter::Task(const TaskRecord* t, bool root)
{
    // The first task written has no parent field at all, not even -1, so the flag must be set for
    // that one and no other.
    if (!root) Int(tasks(t->parent));
    Point(t->start);
    Point(t->end);
    Int(t->type);
    Int(t->priority);
    Double(t->completion);
    // A number that layouts before 4.28 have here; no field of the task backs it.
    if (version < 4.28) Double(99);
    Double(t->weight);
    Block(t);
}

void ProjectWriter::Dependency(const DependencyRecord* r)
{
    Int(tasks(r->predecessor));
    Int(tasks(r->successor));
    Int(r->type);
    Block(r);
}

// Writes the network neuron by neuron: 6 numbers each, plus a weight and a change for every neuron
// of the next layer. With 2 premises and 1 consequence the layers give 20, 20, 16 and 6 numbers,
// and the final error makes 63.
void ProjectWriter::Network(const SkillRecord* s)
{
    const LearningNetwork* n = s->network;
    const uint32_t p = s->premiseCount > 0 ? static_cast<uint32_t>(s->premiseCount) : 0;
    const uint32_t c = s->consequenceCount > 0 ? static_cast<uint32_t>(s->consequenceCount) : 0;
    const uint32_t sizes[4] = {p, p, p, c};
    // The order of the tests matters: the layers are looked at only once the pointers and the
    // count of four have passed.
    bool fits = n && n->layers && n->layerCount == 4;
    for (int32_t l = 0; fits && l < 4; l++) fits = n->layers[l].count == sizes[l];
    // A network whose shape no longer follows the skill's counts could not be read back.
    if (!fits) {
        // A layer count of 0 stands for no network, and the final error is left out with it.
        Int(0);
        return;
    }
    Int(4);
    for (int32_t l = 0; l < 4; l++) {
        // The last layer feeds nothing, so its neurons have neither weights nor changes.
        const uint32_t next = l < 3 ? sizes[l + 1] : 0;
        for (uint32_t k = 0; k < sizes[l]; k++) {
            const Neuron& u = n->layers[l].neurons[k];
            Double(u.value);
            for (uint32_t j = 0; j < next; j++) Double(u.weights[j]);
            Double(u.bias);
            Double(u.net);
            Double(u.error);
            for (uint32_t j = 0; j < next; j++) Double(u.changes[j]);
            Double(u.biasChange);
            Double(u.delta);
        }
    }
    Double(s->finalError);
}

void ProjectWriter::Skill(const SkillRecord* s)
{
    Point(s->position);
    Int(s->premiseCount);
    if (version >= 4.7231) Int(s->consequenceCount);
    Text(s->name);
    // The length of one row: 3 premises and 2 consequences make 5 numbers. A row carries no length
    // of its own, so it must hold at least as many doubles as the skill's two counts add up to.
    const int32_t width = (s->premiseCount > 0 ? s->premiseCount : 0) +
                          (s->consequenceCount > 0 ? s->consequenceCount : 0);
    if (version >= 4.7232) {
        Int(Count(s->rows));
        for (const double* row : ListItems<const double>(s->rows))
            for (int32_t i = 0; i < width; i++) Double(row[i]);
    }
    if (version >= 4.7233) Network(s);
    Int(tasks(s->task));
    Block(s);
}

void ProjectWriter::Space(const SpaceRecord* s)
{
    // A fixed 0 that no field of the space backs; it keeps the fields after it in place.
    Int(0);
    Int(s->flood);
    Double(s->area);
    if (version >= 4.721) Double(s->height);
    Text(s->name);
    Int(Count(s->relations));
    for (const int32_t* cell : ListItems<const int32_t>(s->relations)) Int(*cell);
    Int(tasks(s->task));
    Block(s);
}

void ProjectWriter::Resource(const ResourceRecord* r)
{
    Text(r->name);
    Double(r->style);
    if (version >= 4.28) Double(r->unit);
    // The prices go out without a count, so changing the size of that array would change the
    // layout.
    for (double price : r->prices) Double(price);
    Int(Count(r->assignments));
    for (const AssignmentRecord* a : ListItems<const AssignmentRecord>(r->assignments)) {
        Int(tasks(a->task));
        Double(a->priceKind);
        Double(a->rate);
    }
}

void ProjectWriter::Elevation(const ElevationRecord* e)
{
    Point(e->a);
    Point(e->b);
    Block(e);
}

void ProjectWriter::Camera(const CameraRecord* c)
{
    Point(c->eye);
    Point(c->target);
    Double(c->fieldOfView);
    Block(c);
}

void ProjectWriter::Lamp(const LampRecord* l)
{
    Point(l->position);
    Int(l->flood);
    Block(l);
}

void ProjectWriter::FloorHead(const FloorRecord* f)
{
    Double(f->level);
    Double(f->majorScale);
    Double(f->minorScale);
    Block(f);
}

void ProjectWriter::Dimension(const DimensionRecord* m)
{
    Point(m->start);
    Point(m->end);
    Double(m->distance);
    Block(m);
}

void ProjectWriter::Beam(const BeamRecord* b)
{
    Point(b->start);
    Point(b->end);
    // Before 4.3 a 0 fills this place and no composite is written; from 4.3 on the 0 is gone and
    // the composite's index follows the justification.
    if (version < 4.3) Double(0);
    Double(b->height);
    Double(b->momentUltimate);
    Double(b->momentService);
    Int(b->justification);
    if (version >= 4.3) Int(composites(b->composite));
    Int(tasks(b->task));
    Block(b);
}

void ProjectWriter::Post(const PostRecord* p)
{
    Point(p->position);
    // The length must stay ahead of the filler: layout 4.25 holds position, length, 0 and height,
    // while 4.3 holds position, length and height.
    if (version >= 4.218) Double(p->length);
    if (version < 4.3) Double(0);
    Double(p->height);
    if (version >= 4.58) Double(p->angle);
    if (version >= 4.3) Int(composites(p->composite));
    Int(tasks(p->task));
    Block(p);
}

void ProjectWriter::Slab(const SlabRecord* s)
{
    if (version >= 4.32) Double(s->height);
    Double(s->influence);
    Double(s->inclination);
    Int(s->flood);
    if (version >= 4.27) {
        Int(s->colour);
        Int(s->width);
        Int(s->smooth);
    }
    if (version >= 4.7211) Int(s->stipple);
    Int(composites(s->composite));
    SlabContours(s);
    Int(tasks(s->task));
    Block(s);
}

// A slab without contours writes a count of 0. Otherwise each contour follows with its own point
// count, so contours may differ in length.
void ProjectWriter::SlabContours(const SlabRecord* s)
{
    const List* contours = s->contours ? s->contours->contours : nullptr;
    Int(Count(contours));
    for (const PathRecord* c : ListItems<const PathRecord>(contours)) PathPoints(c);
}

// Writes the wall without its openings; Floor adds their count and records straight after.
void ProjectWriter::WallHead(const WallRecord* w)
{
    Point(w->start);
    Point(w->end);
    Double(w->height);
    Double(w->inclination);
    Int(w->justification);
    Int(composites(w->composite));
    Int(tasks(w->task));
    Block(w);
}

void ProjectWriter::Opening(const OpeningRecord* o)
{
    Double(o->startOffset);
    Double(o->endOffset);
    Double(o->apron);
    Double(o->height);
    if (version >= 4.218) Double(o->angle);
    Int(o->style);
    if (version >= 4.34) Int(o->hinge);
    // Frame and glazing are both indexes into the composites, and -1 stands for none.
    if (version >= 4.25) Int(composites(o->frame));
    Int(composites(o->glazing));
    Int(tasks(o->task));
    Block(o);
}

void ProjectWriter::Curve(const CurveRecord* c)
{
    Int(c->width);
    Int(c->colour);
    if (version >= 4.219) Int(c->smooth);
    if (version >= 4.7211) Int(c->stipple);
    PathPoints(c->path);
    Int(tasks(c->task));
    Block(c);
}

void ProjectWriter::Raster(const RasterRecord* r)
{
    Corners(r->corners);
    // Older files held the picture itself.
    const size_t area = static_cast<size_t>(r->width) * static_cast<size_t>(r->height);
    // A picture of 200 x 100 is a name and two sizes from 4.36 on. From 4.23 it is the sizes,
    // 60000 colour bytes and 20000 alpha bytes. Before that the byte count of 60000 comes first,
    // the sizes come last and alpha is not written.
    if (version >= 4.36) {
        Text(r->fileName);
        Int(r->width);
        Int(r->height);
    } else if (version >= 4.23) {
        Int(r->width);
        Int(r->height);
        WriteBytes(r->pixels, area * 3, out);
        WriteBytes(r->alpha, area, out);
    } else {
        Int(static_cast<int32_t>(area * 3));
        WriteBytes(r->pixels, area * 3, out);
        Int(r->width);
        Int(r->height);
    }
    Block(r);
    // The anchors follow the raster's own group block, and each has a block of its own.
    Int(Count(r->anchors));
    for (const AnchorRecord* a : ListItems<const AnchorRecord>(r->anchors)) Anchor(a);
}

void ProjectWriter::Anchor(const AnchorRecord* a)
{
    Point(a->imagePoint);
    Point(a->worldPoint);
    Block(a);
}

void ProjectWriter::Symbol(const SymbolRecord* s)
{
    Point(s->position);
    Int(s->flood);
    Int(s->style);
    Int(tasks(s->task));
    Block(s);
}

void ProjectWriter::TextElement(const TextRecord* t)
{
    Point(t->position);
    Int(t->colour);
    Double(t->height);
    Double(t->angle);
    Text(t->text);
    Int(tasks(t->task));
    Block(t);
}

void ProjectWriter::Part(const PartRecord* p)
{
    Point(p->position);
    // Missing values or a count below 1 are written as an empty list, so the loop never reads
    // through a null pointer.
    const int32_t n = p->values && p->valueCount > 0 ? p->valueCount : 0;
    Int(n);
    for (int32_t i = 0; i < n; i++) Double(p->values[i]);
    Text(p->name);
    Int(tasks(p->task));
    Block(p);
}

void ProjectWriter::View(const ViewRecord* v)
{
    Int(v->width);
    Int(v->height);
    WriteMatrix(v->transform, out);
    Corners(v->corners);
    Block(v);
}

// Each list goes out as a count followed by its records. The order is fixed by the layout, so a
// new kind of record needs its own version test, as the beams, texts and parts have.
void ProjectWriter::Floor(const FloorRecord* f)
{
    FloorHead(f);
    if (version >= 4.29) {
        Int(Count(f->beams));
        for (const BeamRecord* b : ListItems<const BeamRecord>(f->beams)) Beam(b);
    }
    Int(Count(f->posts));
    for (const PostRecord* p : ListItems<const PostRecord>(f->posts)) Post(p);
    Int(Count(f->dimensions));
    for (const DimensionRecord* m : ListItems<const DimensionRecord>(f->dimensions)) Dimension(m);
    Int(Count(f->slabs));
    for (const SlabRecord* s : ListItems<const SlabRecord>(f->slabs)) Slab(s);
    Int(Count(f->walls));
    for (const WallRecord* w : ListItems<const WallRecord>(f->walls)) {
        WallHead(w);
        // Openings are nested: each wall's openings stand directly behind it with their own count,
        // so nothing has to name the wall an opening belongs to.
        Int(Count(w->openings));
        for (const OpeningRecord* o : ListItems<const OpeningRecord>(w->openings)) Opening(o);
    }
    Int(Count(f->curves));
    for (const CurveRecord* c : ListItems<const CurveRecord>(f->curves)) Curve(c);
    Int(Count(f->rasters));
    for (const RasterRecord* r : ListItems<const RasterRecord>(f->rasters)) Raster(r);
    Int(Count(f->symbols));
    for (const SymbolRecord* s : ListItems<const SymbolRecord>(f->symbols)) Symbol(s);
    if (version >= 4.51) {
        Int(Count(f->texts));
        for (const TextRecord* t : ListItems<const TextRecord>(f->texts)) TextElement(t);
    }
    if (version >= 4.7235) {
        Int(Count(f->parts));
        for (const PartRecord* p : ListItems<const PartRecord>(f->parts)) Part(p);
    }
}

void ProjectWriter::Settings()
{
    if (version >= 4.7213) Double(g_farDistance);
    Double(g_siteSun.longitude);
    Double(g_siteSun.latitude);
    Double(g_siteSun.timeZone);
    // Six whole numbers; the seconds lose any fraction in the cast.
    for (int32_t v : {g_siteSun.year, g_siteSun.month, g_siteSun.day, g_siteSun.hour, g_siteSun.minute,
                      static_cast<int32_t>(g_siteSun.second)})
        Int(v);
    Int(g_windVelocity);
    if (version >= 4.7231)
        for (double v : g_windRose) Double(v);
    Double(g_outsideTemp);
    Double(g_insideTemp);
    Double(g_siteAltitude);
    // These five numbers changed place: before 4.57 they precede the monthly climate values, from
    // 4.57 on they follow them. The two tests below are complementary, so they are written once in
    // either case.
    const int32_t optimiser[5] = {g_optimiserPopulation, g_optimiserGeneCount, g_optimiserGenerations,
                                  g_optimiserSpare[0], g_optimiserSpare[1]};
    if (version < 4.57)
        for (int32_t v : optimiser) Int(v);
    for (double v : g_climateMonthly) Double(v);
    if (version >= 4.57) {
        for (int32_t v : optimiser) Int(v);
        // A missing array counts as no variables, whatever the stored count says.
        const int32_t count = g_variables && g_variableCount > 0 ? g_variableCount : 0;
        if (version >= 4.723) Int(count);
        // Before the count was written, files held 64 variables whatever their number.
        const int32_t held = version >= 4.723 ? count : 64;
        // With 10 variables, layout 4.6 gets the 10 values and 54 times 1.0 to fill its 64 places,
        // while layout 4.723 gets the count 10 and the 10 values alone.
        for (int32_t i = 0; i < held; i++) Double(i < count ? g_variables[i] : 1.0);
    }
    if (version >= 4.218)
        for (int32_t v : g_pageSetup) Int(v);
}

void ProjectWriter::All()
{
    WriteBytes(ProjectVersionNewest()->signature, PROJECT_SIGNATURE_SIZE, out);
    // Rules hold their own facts; inference may list them among the document's facts too.
    int32_t looseFacts = 0;
    // The loop that writes the loose facts below repeats this test. The two must agree, or the
    // count would not match the records that follow.
    for (const FactRecord* f : ListItems<const FactRecord>(d->facts))
        if (!f->premiseRule && !f->consequenceRule) looseFacts++;
    for (const List* l : {d->users, d->materials, d->composites, d->concepts})
        Int(Count(l));
    Int(looseFacts);
    // The counts do not quite follow the order of the records: facts are counted before rules but
    // written after them, and the views, counted last here, are written after the settings.
    for (const List* l : {d->rules, d->groups, d->tasks, d->dependencies, d->skills, d->spaces, d->resources,
                          d->elevations, d->cameras, d->lamps, d->floors, d->views})
        Int(Count(l));
    // The file holds the five view matrices in this order, not in that of the array.
    for (int32_t i : {3, 4, 2, 0, 1}) WriteMatrix(d->transforms[i].view, out);
    Point(d->snapStep);
    Point(d->grid);
    Point(d->startDate);

    for (const UserRecord* u : ListItems<const UserRecord>(d->users)) User(u);
    for (const MaterialRecord* m : ListItems<const MaterialRecord>(d->materials)) Material(m);
    for (const CompositeRecord* c : ListItems<const CompositeRecord>(d->composites)) Composite(c);
    for (const ConceptRecord* c : ListItems<const ConceptRecord>(d->concepts)) Concept(c);
    for (const RuleRecord* r : ListItems<const RuleRecord>(d->rules)) Rule(r);
    for (const FactRecord* f : ListItems<const FactRecord>(d->facts))
        if (!f->premiseRule && !f->consequenceRule) Fact(f);
    for (const GroupRecord* g : ListItems<const GroupRecord>(d->groups)) Group(g);
    // Only the list's first task is treated as the root, so its place in the list matters.
    bool root = true;
    for (const TaskRecord* t : ListItems<const TaskRecord>(d->tasks)) {
        Task(t, root);
        root = false;
    }
    for (const DependencyRecord* r : ListItems<const DependencyRecord>(d->dependencies)) Dependency(r);
    for (const SkillRecord* s : ListItems<const SkillRecord>(d->skills)) Skill(s);
    for (const SpaceRecord* s : ListItems<const SpaceRecord>(d->spaces)) Space(s);
    for (const ResourceRecord* r : ListItems<const ResourceRecord>(d->resources)) Resource(r);
    for (const ElevationRecord* e : ListItems<const ElevationRecord>(d->elevations)) Elevation(e);
    for (const CameraRecord* c : ListItems<const CameraRecord>(d->cameras)) Camera(c);
    for (const LampRecord* l : ListItems<const LampRecord>(d->lamps)) Lamp(l);
    const int32_t n = Count(d->floors);
    int32_t k = 0;
    for (const FloorRecord* f : ListItems<const FloorRecord>(d->floors)) {
        // With 4 floors this shows 0, 25, 50 and 75. The division is reached only when there is a
        // floor, so n is not 0.
        ShowProgress(100 - (100 * (n - k)) / n);
        Floor(f);
        k++;
    }
    Settings();
    for (const ViewRecord* v : ListItems<const ViewRecord>(d->views)) View(v);
    Int(g_language);
    Int(static_cast<int32_t>(g_viewMode));
    // Has to come before the bytes of g_thumbnail are written in the next step.
    MakeThumbnail();
    WriteBytes(g_thumbnail, PROJECT_THUMBNAIL_SIZE, out);
    Text(d->scriptText);
}

namespace {

// The file a name finally stands for: symbolic links are followed, relative ones from
// their own folder, so that a save writes that file and the links stay links. A name
// that does not exist (yet) stands for itself.
bool FollowLinks(std::string* name)
{
    // The bound ends a chain of links that leads back to itself.
    for (int hops = 0; hops < 40; hops++) {
        struct stat st;
        if (lstat(name->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
        // One byte more than the link's stated length, so that a full buffer after readlink shows
        // that the text may have been cut off. Where the system states no length, PATH_MAX is
        // used.
        std::string link(st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : PATH_MAX, '\0');
        ssize_t n = readlink(name->c_str(), &link[0], link.size());
        if (n <= 0 || static_cast<size_t>(n) >= link.size()) return false;
        link.resize(static_cast<size_t>(n));
        size_t slash = name->rfind('/');
        // An absolute link replaces the whole name, and so does any link when the name has no
        // folder part. Otherwise "/a/b/x" linked to "../c/y" becomes "/a/b/../c/y".
        if (link[0] == '/' || slash == std::string::npos) *name = link;
        else *name = name->substr(0, slash + 1) + link;
    }
    return false;  // a loop of links
}

// "x" gives ".", "/x" gives "/" and "/a/x" gives "/a".
std::string FolderOf(const std::string& name)
{
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}

// Write permission as its owner's mode bit says, as well as for us: root may write a file
// or folder whose mode says it must not be written, and it must not be.
bool Writable(const std::string& name, const struct stat& st)
{
    return (st.st_mode & S_IWUSR) && access(name.c_str(), W_OK) == 0;
}

// Writes the project to a new file beside the target and renames it over the target, so
// that a failure at any point leaves the target as it was. The new file takes the
// target's mode.
int32_t WriteReplacing(std::string target)
{
    if (target.empty() || !FollowLinks(&target)) return 0;
    const std::string folder = FolderOf(target);
    struct stat folderStat, targetStat;
    // Creating the temporary file and renaming it both change the folder, so the folder must be
    // writable even when the target exists.
    if (stat(folder.c_str(), &folderStat) != 0 || !Writable(folder, folderStat)) return 0;
    const bool exists = stat(target.c_str(), &targetStat) == 0;
    // A rename needs no write permission on the file it replaces, so without this test a read-only
    // project would be overwritten.
    if (exists && !Writable(target, targetStat)) return 0;
    mode_t mode;
    if (exists) {
        mode = targetStat.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so the old value is put back at once. A mask of
        // 022 gives a new file the mode 0644.
        mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    // A short name of its own, so that a target name of any allowed length still has room.
    std::string temporary = (folder == "/" ? "" : folder) + "/okfsave.XXXXXX";
    // Creates the file and puts its real name into the string, which the rename and the unlink
    // below rely on. It lies in the target's folder because a rename does not work across file
    // systems.
    int fd = mkstemp(&temporary[0]);
    if (fd < 0) return 0;
    // mkstemp makes a file that only its owner can read and write, so the wanted mode has to be
    // set explicitly.
    int32_t ok = fchmod(fd, mode) == 0;
    if (ok) {
        ProjectOut out;
        out.fd = fd;
        out.bytes.reserve(1 << 16);
        // An exception must not pass this point, or the descriptor would stay open and the
        // temporary file would stay on disk.
        try {
            ProjectWriter writer(&out);
            writer.All();
            // Flushed before failed is read, so that an error in the last buffered bytes counts as
            // well.
            out.Flush();
            ok = !out.failed;
        } catch (...) {  // out of memory while encoding
            ok = 0;
        }
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file.
    ok = ok && fsync(fd) == 0;
    // The call to close stands first so that it runs even after a failure. Its own result counts
    // too, since some file systems report a write error only then.
    ok = (close(fd) == 0) && ok;
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    // The target has not been touched in this case; what remains to be done is to remove the
    // temporary file.
    if (!ok) unlink(temporary.c_str());
    return ok;
}

}  // namespace

// The common tail of an element: its group's index, or -1 without one, then the count of its
// attribute texts and the texts themselves. Missing attributes count as 0.
void WriteGroupBlock(const ElementHeader* element, int32_t groupIndex, ProjectOut* out)
{
    WriteInt(groupIndex, out);
    const List* attributes = element->attributes;
    WriteInt(attributes ? static_cast<int32_t>(attributes->count) : 0, out);
    for (const char* text : ListItems<const char>(attributes)) WriteText(text, out);
}

// Without a document the buffer is left empty, which tells that case from an encoded one.
void ProjectFileEncode(ProjectOut* out)
{
    out->bytes.clear();
    if (!g_document) return;
    ProjectWriter writer(out);
    writer.All();
}

int32_t ProjectFileWrite(const wchar_t* name)
{
    DocumentState* d = g_document;
    int32_t ok = 0;
    if (d && name) {
        try {
            // The conversion of the name can run out of memory as well, so it stands inside the
            // try together with the save.
            ok = WriteReplacing(Utf8FromWide(name));
        } catch (...) {  // no memory for the name
            ok = 0;
        }
    }
    // Clears the progress that All showed per floor, after a failure as well as after a success.
    ShowProgress(0);
    // A failed save returns before the document's path is set, so the document keeps its old path.
    if (!ok) {
        ShowPrompt(26, " ");
        return 0;
    }
    // Without memory for the name the file is written all the same; the path stays.
    DocumentSetPath(d, name);
    return 1;
}
