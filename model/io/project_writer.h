#pragma once
// The writer of the native project file, in the newest version. Its record writers take
// the layout of the writer's version, so that the tests' writer of older versions uses the
// same code; only the newest is ever saved.
#include <cstdint>
#include <unordered_map>

#include "geometry/vector.h"
#include "model/io/project_stream.h"

struct AnchorRecord;
struct BeamRecord;
struct CameraRecord;
struct CompositeRecord;
struct ConceptRecord;
struct CurveRecord;
struct DependencyRecord;
struct DimensionRecord;
struct DocumentState;
struct ElementHeader;
struct ElevationRecord;
struct FactRecord;
struct FloorRecord;
struct GroupRecord;
struct LampRecord;
struct List;
struct MaterialRecord;
struct OpeningRecord;
struct PartRecord;
struct PathRecord;
struct PostRecord;
struct RasterRecord;
struct ResourceRecord;
struct RuleRecord;
struct SkillRecord;
struct SlabRecord;
struct SpaceRecord;
struct SymbolRecord;
struct TaskRecord;
struct TextRecord;
struct UserRecord;
struct ViewRecord;
struct WallRecord;

// Index of every record of a document list, built once per save so that a reference costs
// one lookup however long the list; -1 for no record or one not in the list.
class ProjectIndexMap {
public:
    explicit ProjectIndexMap(const List* list);
    int32_t operator()(const void* record) const;

private:
    std::unordered_map<const void*, int32_t> map_;
};

// Writes the open document (g_document, which must exist) to out.
struct ProjectWriter {
    ProjectOut* out;
    DocumentState* d;
    double version;  // the layout the record writers follow
    ProjectIndexMap materials, composites, concepts, rules, groups, tasks;

    // In the newest version.
    explicit ProjectWriter(ProjectOut* o);
    ProjectWriter(ProjectOut* o, double layout);

    // The whole file, in the newest version.
    void All();

    void Int(int32_t v) { WriteInt(v, out); }
    void Double(double v) { WriteDouble(v, out); }
    void Point(const Vec4& p) { WritePoint(p, out); }
    void Text(const char* t) { WriteText(t, out); }
    void Block(const ElementHeader* e);
    static int32_t Count(const List* list);
    // The path's point count, then its points.
    void PathPoints(const PathRecord* path);
    // Exactly four corner points, whatever the path holds.
    void Corners(const PathRecord* path);

    // One record each, in the layout of `version`.
    void User(const UserRecord* u);
    void Material(const MaterialRecord* m);
    void Composite(const CompositeRecord* c);
    void Concept(const ConceptRecord* c);
    // A rule's name; from 4.7212 on its premises and consequences follow.
    void Rule(const RuleRecord* r);
    // A fact's own fields; before 4.7212 the rules it belongs to follow them.
    void Fact(const FactRecord* f);
    void Group(const GroupRecord* g);
    // The first task of the list is the root and writes no parent.
    void Task(const TaskRecord* t, bool root);
    void Dependency(const DependencyRecord* r);
    void Skill(const SkillRecord* s);
    // A skill's network, from its layer count on.
    void Network(const SkillRecord* s);
    void Space(const SpaceRecord* s);
    void Resource(const ResourceRecord* r);
    void Elevation(const ElevationRecord* e);
    void Camera(const CameraRecord* c);
    void Lamp(const LampRecord* l);
    // A floor with every element on it.
    void Floor(const FloorRecord* f);
    // A floor's own fields, before its elements.
    void FloorHead(const FloorRecord* f);
    void Beam(const BeamRecord* b);
    void Post(const PostRecord* p);
    void Dimension(const DimensionRecord* m);
    void Slab(const SlabRecord* s);
    void SlabContours(const SlabRecord* s);
    // A wall's own fields, before its openings.
    void WallHead(const WallRecord* w);
    void Opening(const OpeningRecord* o);
    void Curve(const CurveRecord* c);
    // A raster with its anchors.
    void Raster(const RasterRecord* r);
    void Anchor(const AnchorRecord* a);
    void Symbol(const SymbolRecord* s);
    void TextElement(const TextRecord* t);
    void Part(const PartRecord* p);
    void View(const ViewRecord* v);
    // The site, climate, optimiser, script variables and page setup.
    void Settings();
};
