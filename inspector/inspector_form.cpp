/*
 * Builds the rows of the inspector form for the current tool or the picked element, and turns a
 * typed row back into a tool run. Constant tables describe the rows; InspectorFill finds a table
 * by edit mode and fills it, and InspectorEdit uses the row number to reach the same table entry
 * again. An element edit first puts its value where the tools share it, such as a template field,
 * the current group, g_toolValue or g_toolText, and then dispatches the tool. A form has to be
 * filled before it is edited, and an edit does nothing once the form's element has left the
 * selection.
 */
#include "inspector/inspector_form.h"

#include "inspector/settings_forms.h"
#include "inspector/form_helpers.h"
#include "inspector/web_forms.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "base/civil_date.h"
#include "base/services.h"
#include "base/tool_ids.h"
#include "base/view_bits.h"
#include "geometry/path.h"
#include "geometry/region.h"
#include "geometry/vector.h"
#include "model/beam.h"
#include "model/beam_analysis.h"
#include "model/camera.h"
#include "model/composite.h"
#include "model/curve.h"
#include "model/dependency.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_kind.h"
#include "model/floor.h"
#include "model/group.h"
#include "model/messages.h"
#include "model/opening.h"
#include "model/post.h"
#include "model/raster.h"
#include "model/reserved_names.h"
#include "model/selection.h"
#include "model/settings.h"
#include "model/skill.h"
#include "model/slab.h"
#include "model/slab_caps_cache.h"
#include "model/space.h"
#include "model/symbol.h"
#include "model/task.h"
#include "model/text.h"
#include "model/text_element.h"
#include "model/wall.h"
#include "tools/interface_seams.h"
#include "tools/property_tools.h"
#include "tools/selection_tools.h"
#include "tools/tool_dispatcher.h"
#include "widgets/icon_chooser_rules.h"
#include "widgets/value_pictures.h"

// The window last typed into the zoom form. EditZoom replaces both corners together, after all six
// cells have parsed, so a refused cell leaves the old window shown.
Vec4 g_zoomCorners[2] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
// The last closeness accepted by the Selection form. It is kept apart from g_toolValue, which
// flood, kind and composite edits overwrite, so the row can still show it at the next fill.
double g_closeness = 0.0;

namespace {

// How a row reads its value and applies an edit.
enum Rule : int32_t {
    RULE_GROUP,      // the element's group; edit: make it current, tool 109
    RULE_TASK,       // the element's task; edit: make it current, tool 116
    RULE_PARENT,     // a task's parent; edit: make it current, tool 117
    RULE_COMPOSITE,  // a composite slot (arg: 1 one composite, 2 frame, 4 glazing); tool 129
    RULE_FIELD,      // the field that `tool` copies from the kind's template to the selection
    RULE_STYLE,      // the line width (arg 0) or smoothing (arg 2) given by a style tool
    RULE_MEASURE,    // read-only number
    RULE_COUNT,      // read-only whole number
    RULE_DATE,       // read-only day offset from the project's start date
    RULE_TEXT,       // read-only text
    RULE_U,          // read-only U-value against the zone limit (arg: which element)
    RULE_SELECT,     // a selection criterion posted to `tool`
    RULE_ZOOM,       // one coordinate of the zoom window (arg: corner * 3 + axis)
};

// Label pieces: message numbers, or one of these fixed pieces.
enum LabelPiece : int32_t {
    // Zero, because the places a row leaves out of its label array are zero-initialised: a short
    // label ends itself, and one with five pieces ends with the array. The fixed pieces are
    // negative so that they cannot meet a message number.
    L_END = 0,
    L_OPEN = -1,      // " ("
    L_CLOSE = -2,     // ")"
    L_U = -3,         // "U"
    L_LBRACKET = -4,  // "["
    L_RBRACKET = -5,  // "]"
    L_ONE = -6,       // "1"
    L_TWO = -7,       // "2"
    L_CURRENCY = -8,  // " ($)"
    L_FLOW = -9,      // the arrow of a slab's heat flow, after its influence
};

// The arg of a RULE_FIELD row. LIST_NONE is 0, the default of arg, so a field row that names no
// list is shown as a number, a text or a picture. FillRow and EditField both test it and must
// agree.
enum ChoiceList : int32_t { LIST_NONE, LIST_HINGE, LIST_TASK_TYPE, LIST_PRIORITY };

// What a typed number may be.
struct Limits {
    // A fraction is refused, and so is a whole number that does not fit int32_t.
    bool integer;
    double minimum;
    double maximum;
    bool openMinimum;  // the minimum itself is refused
};
constexpr Limits kAny = {false, -HUGE_VAL, HUGE_VAL, false};
// The open minimum refuses 0 itself: 0.001 passes, 0 and -1 do not.
constexpr Limits kPositive = {false, 0.0, HUGE_VAL, true};
constexpr Limits kNotNegative = {false, 0.0, HUGE_VAL, false};
constexpr Limits kPercent = {false, 0.0, 100.0, false};
constexpr Limits kSlope = {false, 0.0, 85.0, false};
// Both ends are allowed: Whole(1, 10) takes 1 and 10 and refuses 0, 11 and 2.5. With HUGE_VAL as
// maximum, CheckLimits still stops at INT32_MAX.
constexpr Limits Whole(double minimum, double maximum) { return {true, minimum, maximum, false}; }

// The record comes as a bare pointer so that one row type serves every kind of element. Each
// function casts to the type it expects without a check, so a row may stand only in a form whose
// records have that type.
typedef double (*Measure)(const void* shown);
typedef bool (*Predicate)(const void* shown);
typedef std::string (*TextOf)(const void* shown);

// An aggregate: the tables fill it by position and leave the trailing members at their defaults.
// Moving a member changes the meaning of every row below.
struct RowSpec {
    Rule rule;
    int32_t label[5];
    int32_t tool = 0;  // the tool an edit dispatches; for RULE_FIELD it also names the field
    int32_t arg = 0;   // see Rule
    Limits limits = kAny;
    // On a field row it replaces the stored value in what is shown; an edit still writes the field
    // itself.
    Measure measure = nullptr;  // the value of a computed row, or of a field row for this record
    Predicate fixed = nullptr;  // the field row is read-only for this record
    TextOf text = nullptr;
};

struct FormSpec {
    int32_t editMode;
    uint32_t kind;  // element kind shown, 0 for the view forms
    int32_t title;
    // Gives the record shown when no element of this kind is picked. Null for the view forms,
    // whose kind is 0, so InspectorFill must test the kind before calling it.
    void* (*templ)(DocumentState* d);
    const RowSpec* rows;
    int32_t count;
};

// The mark of "no value". It survives multiplication, so a volume or weight built on a missing
// thickness is NaN as well, and FormDecimal turns it into an empty text.
const double kNaN = std::nan("");

// Measures; NaN where the element lacks what they need, shown as an empty cell.
template <typename R>
const R* As(const void* p) { return static_cast<const R*>(p); }

double AxisLength(const Vec4& a, const Vec4& b) { return Vec4Distance(&a, &b); }
double Thickness(const CompositeRecord* c) { return c ? CompositeThickness(c) : kNaN; }
double Weight(const CompositeRecord* c) { return c ? CompositeWeight(c) : kNaN; }

double WallLength(const void* p) { return AxisLength(As<WallRecord>(p)->start, As<WallRecord>(p)->end); }
double WallWidth(const void* p) { return Thickness(As<WallRecord>(p)->composite); }
// A wall 0.2 thick, 3 high and 5 long gives 3. Without a composite the thickness is NaN, and so is
// the volume.
double WallVolume(const void* p) { return WallWidth(p) * As<WallRecord>(p)->height * WallLength(p); }
double WallWeight(const void* p)
{
    return Weight(As<WallRecord>(p)->composite) * As<WallRecord>(p)->height * WallLength(p);
}
double BeamLength(const void* p) { return AxisLength(As<BeamRecord>(p)->start, As<BeamRecord>(p)->end); }
double BeamWidth(const void* p) { return Thickness(As<BeamRecord>(p)->composite); }
// The composite is tested before the call, so a beam without one shows an empty cell instead of a
// computed weight. The load functions below keep the same rule.
double BeamOwnWeight(const void* p)
{
    return As<BeamRecord>(p)->composite ? BeamWeight(As<BeamRecord>(p)) : kNaN;
}
double BeamStartLoad(const void* p)
{
    return As<BeamRecord>(p)->composite ? BeamShearForce(As<BeamRecord>(p), 0.0) : kNaN;
}
// The shear force at the far end of the axis, shown without its sign; BeamStartLoad keeps the sign
// it gets at 0.
double BeamEndLoad(const void* p)
{
    return As<BeamRecord>(p)->composite ? std::fabs(BeamShearForce(As<BeamRecord>(p), BeamLength(p))) : kNaN;
}
double PostOwnWeight(const void* p) { return As<PostRecord>(p)->composite ? PostWeight(As<PostRecord>(p)) : kNaN; }
double PostLoad(const void* p) { return As<PostRecord>(p)->composite ? PostAxialLoad(As<PostRecord>(p)) : kNaN; }
double OpeningLength(const void* p) { return As<OpeningRecord>(p)->endOffset - As<OpeningRecord>(p)->startOffset; }
// The net area as the slab's solid has it, whichever way its outline runs; blank when the
// cut was stopped, or when the slab waits for its source's build and is too large to cut on
// the time of whoever selected it.
double SlabArea(const void* p)
{
    const SlabRecord* slab = As<SlabRecord>(p);
    // A slab without an outline has a known area of 0. That differs from an area that could not be
    // had, which is NaN and leaves the cell empty.
    if (!slab->contours || !slab->contours->contours->head) return 0.0;
    double area = 0;
    return SlabCapsArea(slab, &area) ? area : kNaN;
}
double SlabEdge(const void* p) { return As<SlabRecord>(p)->contours ? SlabPerimeter(As<SlabRecord>(p)) : 0.0; }
// The composite is looked at first, so a slab without one does not ask for its area here. The
// thickness comes from CompositeThicknessSum, while walls and beams use CompositeThickness. An
// unknown area makes the volume unknown too.
double SlabVolume(const void* p)
{
    const CompositeRecord* c = As<SlabRecord>(p)->composite;
    return c ? CompositeThicknessSum(c) * SlabArea(p) : kNaN;
}
double SlabWeight(const void* p) { return Weight(As<SlabRecord>(p)->composite) * SlabArea(p); }
double SlabPoints(const void* p)
{
    const RegionRecord* r = As<SlabRecord>(p)->contours;
    return r ? RegionPointCount(r) : 0;
}
// This and SlabSmooth go through the general element getters instead of the slab record, which is
// why the curve table can use them as well.
double SlabWidth(const void* p) { return ElementGetWidth(p); }
double SlabSmooth(const void* p) { return ElementGetSmooth(p); }
double CurveMeasure(const void* p) { return As<CurveRecord>(p)->path ? CurveLength(As<CurveRecord>(p)) : 0.0; }
double CurvePoints(const void* p)
{
    const PathRecord* path = As<CurveRecord>(p)->path;
    return path ? path->points->count : 0;
}
double AnchorImageX(const void* p) { return As<AnchorRecord>(p)->imagePoint.x; }
double AnchorImageY(const void* p) { return As<AnchorRecord>(p)->imagePoint.y; }
double RasterWidth(const void* p) { return As<RasterRecord>(p)->width; }
double RasterHeight(const void* p) { return As<RasterRecord>(p)->height; }
// A picture of no width has no pixel size (not an infinite one).
double RasterScale(const void* p)
{
    const RasterRecord* r = As<RasterRecord>(p);
    // Width and corners are tested before the pixel size is asked for, and a result that is still
    // not finite also becomes 0.
    if (r->width <= 0 || !r->corners) return 0.0;
    double s = RasterPixelSize(r);
    return std::isfinite(s) ? s : 0.0;
}
double RasterRotation(const void* p)
{
    const RasterRecord* r = As<RasterRecord>(p);
    return r->corners ? RadToDeg(WrapRadians(RasterAngle(r))) : 0.0;
}
std::string RasterFile(const void* p) { return As<RasterRecord>(p)->fileName; }

const TaskRecord* T(const void* p) { return As<TaskRecord>(p); }
bool TaskHasChildren(const void* p) { return T(p)->children->count > 0; }
bool TaskIsRoot(const void* p) { return !T(p)->parent; }
// A task with children shows the completion worked out by TaskCompletion, a task without children
// its stored one. The same test, TaskHasChildren, makes the row read-only in kTaskRows, so a
// worked-out value cannot be typed over.
double TaskCompletionShown(const void* p) { return TaskHasChildren(p) ? TaskCompletion(T(p)) : T(p)->completion; }
// A root task shows 100 whatever weight it stores, and TaskIsRoot locks the row to match.
double TaskWeightShown(const void* p) { return T(p)->parent ? T(p)->weight : 100.0; }
double TaskCostOf(const void* p) { return TaskCost(T(p)); }
double TaskCommitmentOf(const void* p) { return TaskCommitment(T(p)); }
double TaskExpenseOf(const void* p) { return TaskExpense(T(p)); }
double TaskPendingOf(const void* p) { return TaskPending(T(p)); }
double TaskStart(const void* p) { return T(p)->start.x; }
double TaskEnd(const void* p) { return T(p)->end.x; }
double TaskEarlyStartOf(const void* p) { return TaskEarlyStart(T(p)); }
double TaskLateStartOf(const void* p) { return TaskLateStart(T(p)); }
double TaskEarlyEndOf(const void* p) { return TaskEarlyFinish(T(p)); }
double TaskLateEndOf(const void* p) { return TaskLateFinish(T(p)); }
double TaskDurationOf(const void* p) { return std::trunc(std::fabs(T(p)->end.x - T(p)->start.x)); }
double TaskProducts(const void* p) { return T(p)->elements->count; }
double TaskDependencies(const void* p) { return T(p)->dependencies->count; }
double TaskBranch(const void* p) { return TaskDescendantCount(T(p)); }
// Once a skill has rows, its premise and consequence fields are shown but can no longer be edited.
bool SkillTrained(const void* p) { return As<SkillRecord>(p)->rows->count > 0; }
double SkillRows(const void* p) { return As<SkillRecord>(p)->rows->count; }

// Row tables. The order is what a row number means to the fill and to the edit alike.
#define LABEL(...) {__VA_ARGS__}
const RowSpec kGroupRow = {RULE_GROUP, LABEL(941)};
const RowSpec kTaskRow = {RULE_TASK, LABEL(343)};
constexpr int32_t M_METRE = 601, M_DEGREE = 592, M_NEWTON = 610, M_PIXEL = 590, M_PERCENT = 589;

const RowSpec kWallRows[] = {
    kGroupRow,
    kTaskRow,
    {RULE_COMPOSITE, LABEL(1196, L_OPEN, 1002, L_CLOSE), 0, 1},
    {RULE_FIELD, LABEL(713, M_METRE), TOOL_WALL_HEIGHT, 0, kPositive},
    {RULE_FIELD, LABEL(818, M_DEGREE), TOOL_WALL_INCLINATION},
    {RULE_MEASURE, LABEL(732, M_METRE), 0, 0, kAny, WallLength},
    {RULE_MEASURE, LABEL(875, M_METRE), 0, 0, kAny, WallWidth},
    {RULE_MEASURE, LABEL(872, 605), 0, 0, kAny, WallVolume},
    {RULE_MEASURE, LABEL(874, M_NEWTON), 0, 0, kAny, WallWeight},
    {RULE_U, LABEL(L_U, 519, 622), 0, 0},
};
// The two composite rows differ in arg: FillRow reads slot 2 for arg 2 and slot 1 for arg 4, and
// EditReference sets g_toolValue by the same rule. The style row names no list; PicturesOfTool
// makes it a choice of pictures.
const RowSpec kOpeningRows[] = {
    kGroupRow,
    kTaskRow,
    {RULE_COMPOSITE, LABEL(1132, L_OPEN, 1002, L_CLOSE), 0, 2},
    {RULE_COMPOSITE, LABEL(1197, L_OPEN, 1002, L_CLOSE), 0, 4},
    {RULE_FIELD, LABEL(713, M_METRE), TOOL_OPENING_HEIGHT, 0, kPositive},
    {RULE_FIELD, LABEL(633, M_METRE), TOOL_OPENING_APRON},
    {RULE_FIELD, LABEL(631, M_DEGREE), TOOL_OPENING_ANGLE},
    {RULE_FIELD, LABEL(834), TOOL_OPENING_STYLE, 0, Whole(0, 2)},
    {RULE_FIELD, LABEL(1187), TOOL_OPENING_HINGE, LIST_HINGE},
    {RULE_MEASURE, LABEL(732, M_METRE), 0, 0, kAny, OpeningLength},
    {RULE_U, LABEL(L_U, 519, 622), 0, 1},
};
const RowSpec kBeamRows[] = {
    kGroupRow,
    kTaskRow,
    {RULE_COMPOSITE, LABEL(1196, L_OPEN, 1002, L_CLOSE), 0, 1},
    {RULE_FIELD, LABEL(713, M_METRE), TOOL_BEAM_HEIGHT, 0, kPositive},
    {RULE_MEASURE, LABEL(732, M_METRE), 0, 0, kAny, BeamLength},
    {RULE_MEASURE, LABEL(875, M_METRE), 0, 0, kAny, BeamWidth},
    {RULE_MEASURE, LABEL(874, M_NEWTON), 0, 0, kAny, BeamOwnWeight},
    {RULE_MEASURE, LABEL(737, L_LBRACKET, 528, L_RBRACKET, M_NEWTON), 0, 0, kAny, BeamStartLoad},
    {RULE_MEASURE, LABEL(737, L_LBRACKET, 531, L_RBRACKET, M_NEWTON), 0, 0, kAny, BeamEndLoad},
};
const RowSpec kPostRows[] = {
    kGroupRow,
    kTaskRow,
    {RULE_FIELD, LABEL(732, M_METRE), TOOL_POST_LENGTH, 0, kPositive},
    {RULE_COMPOSITE, LABEL(1196, L_OPEN, 1002, L_CLOSE), 0, 1},
    {RULE_FIELD, LABEL(713, M_METRE), TOOL_POST_HEIGHT, 0, kPositive},
    {RULE_FIELD, LABEL(631, M_DEGREE), TOOL_POST_ANGLE},
    {RULE_MEASURE, LABEL(874, M_NEWTON), 0, 0, kAny, PostOwnWeight},
    {RULE_MEASURE, LABEL(737, M_NEWTON), 0, 0, kAny, PostLoad},
};
// In the two RULE_STYLE rows arg is an index into g_styleIndexes, 0 or 2, and not a ChoiceList.
// Their limits must stay whole numbers, because EditStyle casts the typed value to int32_t.
const RowSpec kSlabRows[] = {
    kGroupRow,
    kTaskRow,
    {RULE_COMPOSITE, LABEL(1196, L_OPEN, 1002, L_CLOSE), 0, 1},
    // A slab's height is its level above the floor: 0 is the usual value.
    {RULE_FIELD, LABEL(713, M_METRE), TOOL_SLAB_HEIGHT, 0, kNotNegative},
    {RULE_FIELD, LABEL(720, M_METRE), TOOL_SLAB_INFLUENCE},
    {RULE_FIELD, LABEL(818, M_DEGREE), TOOL_SLAB_INCLINATION, 0, kSlope},
    {RULE_STYLE, LABEL(875, M_PIXEL), TOOL_WIDTH, 0, Whole(1, 10), SlabWidth},
    {RULE_STYLE, LABEL(819), TOOL_SMOOTH, 2, Whole(1, HUGE_VAL), SlabSmooth},
    {RULE_MEASURE, LABEL(634, 603), 0, 0, kAny, SlabArea},
    {RULE_MEASURE, LABEL(763, M_METRE), 0, 0, kAny, SlabEdge},
    {RULE_MEASURE, LABEL(872, 605), 0, 0, kAny, SlabVolume},
    {RULE_MEASURE, LABEL(874, M_NEWTON), 0, 0, kAny, SlabWeight},
    {RULE_COUNT, LABEL(663), 0, 0, kAny, SlabPoints},
    {RULE_U, LABEL(L_U, L_FLOW, 622), 0, 2},
};
const RowSpec kFloorRows[] = {
    kGroupRow,
    {RULE_FIELD, LABEL(743), TOOL_FLOOR_MINOR_SCALE, 0, kPositive},
    {RULE_FIELD, LABEL(742), TOOL_FLOOR_MAJOR_SCALE, 0, kPositive},
};
// The distance has no limits, so zero and negative numbers are accepted.
const RowSpec kDimensionRows[] = {
    kGroupRow,
    {RULE_FIELD, LABEL(754, M_METRE), TOOL_DIMENSION_DISTANCE},
};
const RowSpec kSymbolRows[] = {
    kGroupRow,
    kTaskRow,
    {RULE_FIELD, LABEL(713), TOOL_SYMBOL_HEIGHT},
    {RULE_FIELD, LABEL(834), TOOL_SYMBOL_STYLE, 0, Whole(0, 15)},
};
const RowSpec kTextRows[] = {
    kGroupRow,
    kTaskRow,
    {RULE_FIELD, LABEL(713), TOOL_TEXT_HEIGHT, 0, kPositive},
    {RULE_FIELD, LABEL(631), TOOL_TEXT_ANGLE},
    {RULE_FIELD, LABEL(840), TOOL_TEXT_RENAME},
};
const RowSpec kCurveRows[] = {
    kGroupRow,
    kTaskRow,
    {RULE_STYLE, LABEL(875, M_PIXEL), TOOL_WIDTH, 0, Whole(1, 10), SlabWidth},
    {RULE_STYLE, LABEL(819), TOOL_SMOOTH, 2, Whole(1, HUGE_VAL), SlabSmooth},
    {RULE_MEASURE, LABEL(732, M_METRE), 0, 0, kAny, CurveMeasure},
    {RULE_COUNT, LABEL(663), 0, 0, kAny, CurvePoints},
};
// The model coordinates can be typed, while the image coordinates are only shown, as whole pixels.
const RowSpec kAnchorRows[] = {
    kGroupRow,
    {RULE_FIELD, LABEL(1094, M_METRE), TOOL_ANCHOR_ABSCISSA},
    {RULE_FIELD, LABEL(1095, M_METRE), TOOL_ANCHOR_ORDINATE},
    {RULE_COUNT, LABEL(396, 1128, 1094, M_PIXEL), 0, 0, kAny, AnchorImageX},
    {RULE_COUNT, LABEL(396, 1128, 1095, M_PIXEL), 0, 0, kAny, AnchorImageY},
};
// Completion and weight carry both a measure and a predicate: the measure decides what is shown,
// the predicate whether it may be edited. The style and priority rows store the position of the
// chosen word in its list.
const RowSpec kTaskRows[] = {
    kGroupRow,
    {RULE_FIELD, LABEL(861), TOOL_TASK_STYLE, LIST_TASK_TYPE},
    {RULE_FIELD, LABEL(771), TOOL_TASK_PRIORITY, LIST_PRIORITY},
    {RULE_FIELD, LABEL(653, M_PERCENT), TOOL_TASK_COMPLETION, 0, kPercent, TaskCompletionShown, TaskHasChildren},
    {RULE_PARENT, LABEL(803)},
    {RULE_FIELD, LABEL(874, M_PERCENT), TOOL_TASK_WEIGHT, 0, kPercent, TaskWeightShown, TaskIsRoot},
    {RULE_MEASURE, LABEL(664, L_CURRENCY), 0, 0, kAny, TaskCostOf},
    {RULE_MEASURE, LABEL(650), 0, 0, kAny, TaskCommitmentOf},
    {RULE_MEASURE, LABEL(690), 0, 0, kAny, TaskExpenseOf},
    {RULE_MEASURE, LABEL(669), 0, 0, kAny, TaskPendingOf},
    {RULE_DATE, LABEL(528), 0, 0, kAny, TaskStart},
    {RULE_DATE, LABEL(933), 0, 0, kAny, TaskEarlyStartOf},
    {RULE_DATE, LABEL(934), 0, 0, kAny, TaskLateStartOf},
    {RULE_DATE, LABEL(531), 0, 0, kAny, TaskEnd},
    {RULE_DATE, LABEL(935), 0, 0, kAny, TaskEarlyEndOf},
    {RULE_DATE, LABEL(936), 0, 0, kAny, TaskLateEndOf},
    {RULE_COUNT, LABEL(681), 0, 0, kAny, TaskDurationOf},
    {RULE_COUNT, LABEL(774), 0, 0, kAny, TaskProducts},
    {RULE_COUNT, LABEL(361), 0, 0, kAny, TaskDependencies},
    {RULE_COUNT, LABEL(638), 0, 0, kAny, TaskBranch},
};
// Shared by the kinds that have nothing to edit here but their group.
const RowSpec kGroupOnlyRows[] = {kGroupRow};
const RowSpec kSkillRows[] = {
    kGroupRow,
    kTaskRow,
    {RULE_FIELD, LABEL(769), TOOL_SKILL_PREMISE, 0, Whole(1, 10), nullptr, SkillTrained},
    {RULE_FIELD, LABEL(659), TOOL_SKILL_CONSEQUENCE, 0, Whole(1, HUGE_VAL), nullptr, SkillTrained},
    {RULE_FIELD, LABEL(840), TOOL_SKILL_RENAME},
    {RULE_COUNT, LABEL(692), 0, 0, kAny, SkillRows},
};
const RowSpec kSpaceRows[] = {
    kGroupRow,
    kTaskRow,
    {RULE_FIELD, LABEL(634, 603), TOOL_SPACE_AREA, 0, kNotNegative},
    {RULE_FIELD, LABEL(713, M_METRE), TOOL_SPACE_HEIGHT, 0, kPositive},
    {RULE_FIELD, LABEL(840), TOOL_SPACE_RENAME},
};
const RowSpec kCameraRows[] = {
    kGroupRow,
    {RULE_FIELD, LABEL(752, M_METRE), TOOL_CAMERA_VIEWER_HEIGHT},
    {RULE_FIELD, LABEL(841, M_METRE), TOOL_CAMERA_TARGET_HEIGHT},
};
const RowSpec kLampRows[] = {
    kGroupRow,
    {RULE_FIELD, LABEL(713, M_METRE), TOOL_LAMP_HEIGHT},
};
const RowSpec kRasterRows[] = {
    kGroupRow,
    {RULE_COUNT, LABEL(732, M_PIXEL), 0, 0, kAny, RasterWidth},
    {RULE_COUNT, LABEL(713, M_PIXEL), 0, 0, kAny, RasterHeight},
    {RULE_MEASURE, LABEL(807), 0, 0, kAny, RasterScale},
    {RULE_MEASURE, LABEL(805, M_DEGREE), 0, 0, kAny, RasterRotation},
    {RULE_TEXT, LABEL(10), 0, 0, kAny, nullptr, nullptr, RasterFile},
};
// None of these rows edits a field of the shown record. Each one hands a criterion to its
// selection tool, and InspectorEdit exempts them from its check that a typed word is among the
// choices.
const RowSpec kSelectionRows[] = {
    {RULE_SELECT, LABEL(840), TOOL_SELECT_BY_TAG},
    {RULE_SELECT, LABEL(122), TOOL_SELECT_BY_FLOOD},
    {RULE_SELECT, LABEL(646), TOOL_SELECT_BY_CLOSENESS},
    {RULE_SELECT, LABEL(682), TOOL_SELECT_BY_KIND},
};
// The arg equals the row's place in the table, and EditZoom relies on this when it reads the six
// cells in order. The fifth row has arg 4: corner 4 / 3 = 1, axis 4 % 3 = 1, so y of the second
// corner.
const RowSpec kZoomRows[] = {
    {RULE_ZOOM, LABEL(1094, L_ONE, M_METRE), 0, 0},
    {RULE_ZOOM, LABEL(1095, L_ONE, M_METRE), 0, 1},
    {RULE_ZOOM, LABEL(1096, L_ONE, M_METRE), 0, 2},
    {RULE_ZOOM, LABEL(1094, L_TWO, M_METRE), 0, 3},
    {RULE_ZOOM, LABEL(1095, L_TWO, M_METRE), 0, 4},
    {RULE_ZOOM, LABEL(1096, L_TWO, M_METRE), 0, 5},
};
#undef LABEL

// A lambda without captures converts to the plain function pointer that FormSpec holds.
#define TEMPLATE(member) [](DocumentState* d) -> void* { return d->member; }
// Expands to two initialisers, the table and its length, so a row added to a table is counted
// without a second change. It works on arrays only; a pointer would give a wrong length.
#define ROWS(table) table, static_cast<int32_t>(sizeof(table) / sizeof(table[0]))
// The forms by edit mode. The settings forms join this table with rows of their own rules.
const FormSpec kForms[] = {
    {TOOL_ANCHOR, KIND_ANCHOR, 404, TEMPLATE(anchorTemplate), ROWS(kAnchorRows)},
    {TOOL_BEAM, KIND_BEAM, 252, TEMPLATE(beamTemplate), ROWS(kBeamRows)},
    {TOOL_CAMERA, KIND_CAMERA, 425, TEMPLATE(cameraTemplate), ROWS(kCameraRows)},
    {TOOL_POST, KIND_POST, 264, TEMPLATE(postTemplate), ROWS(kPostRows)},
    {TOOL_CURVE, KIND_CURVE, 202, TEMPLATE(curveTemplate), ROWS(kCurveRows)},
    {TOOL_DEPENDENCY, KIND_DEPENDENCY, 361, TEMPLATE(dependencyTemplate), ROWS(kGroupOnlyRows)},
    {TOOL_DIMENSION, KIND_DIMENSION, 279, TEMPLATE(dimensionTemplate), ROWS(kDimensionRows)},
    {TOOL_ELEVATION, KIND_ELEVATION, 448, TEMPLATE(elevationTemplate), ROWS(kGroupOnlyRows)},
    {TOOL_FLOOR, KIND_FLOOR, 437, TEMPLATE(floorTemplate), ROWS(kFloorRows)},
    {TOOL_LAMP, KIND_LAMP, 416, TEMPLATE(lampTemplate), ROWS(kLampRows)},
    {TOOL_OPENING, KIND_OPENING, 221, TEMPLATE(openingTemplate), ROWS(kOpeningRows)},
    {TOOL_RASTER, KIND_RASTER, 396, TEMPLATE(rasterTemplate), ROWS(kRasterRows)},
    {TOOL_SYMBOL, KIND_SYMBOL, 289, TEMPLATE(symbolTemplate), ROWS(kSymbolRows)},
    {TOOL_SKILL, KIND_SKILL, 300, TEMPLATE(skillTemplate), ROWS(kSkillRows)},
    {TOOL_SLAB, KIND_SLAB, 317, TEMPLATE(slabTemplate), ROWS(kSlabRows)},
    {TOOL_SPACE, KIND_SPACE, 330, TEMPLATE(spaceTemplate), ROWS(kSpaceRows)},
    {TOOL_TASK, KIND_TASK, 343, TEMPLATE(taskTemplate), ROWS(kTaskRows)},
    {TOOL_TEXT, KIND_TEXT, 371, TEMPLATE(textTemplate), ROWS(kTextRows)},
    {TOOL_WALL, KIND_WALL, 209, TEMPLATE(wallTemplate), ROWS(kWallRows)},
    {TOOL_SELECTION, 0, 59, nullptr, ROWS(kSelectionRows)},
    {TOOL_PANORAMIC, 0, 168, nullptr, nullptr, 0},
    {TOOL_ENLARGEMENT, 0, 173, nullptr, ROWS(kZoomRows)},
};
#undef ROWS
#undef TEMPLATE

// Null for a mode without a table here, which callers must test: the settings and web forms are
// found by their own functions.
const FormSpec* FormOfMode(int32_t editMode)
{
    for (const FormSpec& f : kForms)
        if (f.editMode == editMode) return &f;
    return nullptr;
}

// The edit mode of a content kind: property tools of a kind share its form.
int32_t EditModeOf(int32_t contentKind)
{
    switch (contentKind) {
    case TOOL_BEAM_HEIGHT: return TOOL_BEAM;
    case TOOL_CAMERA_VIEWER_HEIGHT: case TOOL_CAMERA_TARGET_HEIGHT: return TOOL_CAMERA;
    case TOOL_POST_LENGTH: case TOOL_POST_HEIGHT: case TOOL_POST_ANGLE: return TOOL_POST;
    case TOOL_DIMENSION_DISTANCE: return TOOL_DIMENSION;
    case TOOL_FLOOR_MAJOR_SCALE: case TOOL_FLOOR_MINOR_SCALE: return TOOL_FLOOR;
    case TOOL_LAMP_HEIGHT: return TOOL_LAMP;
    case TOOL_SYMBOL_HEIGHT: case TOOL_SYMBOL_STYLE: return TOOL_SYMBOL;
    case TOOL_SPACE_AREA: case TOOL_SPACE_HEIGHT: case TOOL_SPACE_RENAME: return TOOL_SPACE;
    case TOOL_TEXT_HEIGHT: case TOOL_TEXT_ANGLE: case TOOL_TEXT_RENAME: return TOOL_TEXT;
    case TOOL_WALL_HEIGHT: case TOOL_WALL_INCLINATION: return TOOL_WALL;
    case TOOL_REDUCTION: case TOOL_EXHAUSTIVE: return TOOL_ENLARGEMENT;
    default: break;
    }
    // Takes every tool number from the apron tool to the hinge tool, both included. A tool
    // numbered between them would open the opening form too.
    if (contentKind >= TOOL_OPENING_APRON && contentKind <= TOOL_OPENING_HINGE) return TOOL_OPENING;
    // A kind that has a form of its own, in this table or among the settings or web forms, is its
    // own edit mode. Any other kind gives 0.
    return FormOfMode(contentKind) || SettingsFormHas(contentKind) || WebFormHas(contentKind) ? contentKind : 0;
}

// The content kind of a selected picked object.
int32_t ContentKindOfElement(uint32_t kind)
{
    // The view forms have kind 0 and are skipped, so an element kind of 0 cannot open one of them.
    for (const FormSpec& f : kForms)
        if (f.kind && f.kind == kind) return f.editMode;
    if (kind == KIND_LEGEND) return TOOL_LEGEND;
    if (kind == KIND_PART) return TOOL_VARIATION;
    // An element of a kind without a form leaves the Selection form in place.
    return TOOL_SELECTION;
}

// Cuts the fraction off instead of rounding: 2.9 reads 2 and -2.9 reads -2. NaN and infinities
// give an empty text.
std::wstring WholeText(double v)
{
    if (!std::isfinite(v)) return std::wstring();
    wchar_t text[64];
    std::swprintf(text, 64, L"%.0f", std::trunc(v));
    return text;
}

// A calendar date from a day offset, counted in whole days on the civil calendar so that no
// clock change moves it.
std::wstring DateText(const Vec4& start, double offset)
{
    if (!std::isfinite(offset)) return std::wstring();
    // The start date's x, y and z fill the civil date's members in that order. Flooring keeps a
    // time of day on its own day: an offset of 3.7 adds 3 days, and -0.5 goes back to the day
    // before.
    const CivilDate date = CivilDateAddDays(
        CivilDate{static_cast<int32_t>(start.x), static_cast<int32_t>(start.y), static_cast<int32_t>(start.z)},
        static_cast<int64_t>(std::floor(offset)));
    // The text is widened character by character, which is right only for ASCII.
    const std::string text = CivilDateText(date);
    return std::wstring(text.begin(), text.end());
}

// The shared choice lists of one fill.
struct Choices {
    std::vector<std::wstring> groups, tasks, composites, hinges, taskTypes, priorities, kinds;
    // Runs parallel to kinds: the same index gives a kind's name and its bit.
    std::vector<uint32_t> kindBits;
};

std::wstring TaskEntry(const TaskRecord* t)
{
    char outline[256];
    TaskOutlineNumber(t, outline, sizeof outline);
    const char* first = static_cast<const char*>(ListItemAt(t->attributes, 0));
    std::wstring entry(2 * static_cast<size_t>(TaskDepth(t)), L' ');
    entry += L"[" + Utf8ToWide(outline) + L"] " + (first ? Utf8ToWide(first) : MessageString(1129));
    return entry;
}

std::vector<std::wstring> MessageList(std::initializer_list<int32_t> messages)
{
    std::vector<std::wstring> list;
    for (int32_t m : messages) list.push_back(MessageString(m));
    return list;
}

// Entries follow the order of the document's lists, one for each item. FillRow depends on this: it
// finds a task's place in d->tasks and takes the entry at the same place in tasks.
Choices BuildChoices(const DocumentState* d)
{
    Choices c;
    for (GroupRecord* g : ListItems<GroupRecord>(d->groups)) c.groups.push_back(Utf8ToWide(g->name));
    for (TaskRecord* t : ListItems<TaskRecord>(d->tasks)) c.tasks.push_back(TaskEntry(t));
    for (CompositeRecord* k : ListItems<CompositeRecord>(d->composites)) c.composites.push_back(Utf8ToWide(k->name));
    // In this list and the next two, a word's position is the integer stored in the field.
    // Changing the order would change what values already stored mean; a new word belongs at the
    // end.
    c.hinges = MessageList({523, 527, 680});
    c.taskTypes = MessageList({775, 776, 817, 755, 650, 685, 662, 660, 773, 626});
    c.priorities = MessageList({742, 719, 747, 708, 743});
    // Paired by position with the bits below. A kind has to be added at the same place in both
    // arrays.
    const int32_t kindMessages[] = {252, 425, 264, 202, 361, 279, 448, 437, 416, 221, 396, 289, 317, 330, 343, 371, 209};
    const uint32_t bits[] = {KIND_BEAM,  KIND_CAMERA, KIND_POST,   KIND_CURVE,  KIND_DEPENDENCY, KIND_DIMENSION,
                             KIND_ELEVATION, KIND_FLOOR, KIND_LAMP, KIND_OPENING, KIND_RASTER, KIND_SYMBOL,
                             KIND_SLAB,  KIND_SPACE,  KIND_TASK,   KIND_TEXT,   KIND_WALL};
    // The empty first entry lets the row show no kind. EditSelection treats index 0 as no kind for
    // this reason.
    c.kinds.push_back(std::wstring());
    c.kindBits.push_back(0);
    for (size_t k = 0; k < sizeof bits / sizeof bits[0]; k++) {
        c.kinds.push_back(MessageString(kindMessages[k]));
        c.kindBits.push_back(bits[k]);
    }
    return c;
}

// Every value but the first two falls to the priorities, LIST_NONE included, so the caller rules
// that out first. The reference points into c and lasts only as long as c does.
const std::vector<std::wstring>& ListOf(const Choices& c, int32_t list)
{
    switch (list) {
    case LIST_HINGE: return c.hinges;
    case LIST_TASK_TYPE: return c.taskTypes;
    default: return c.priorities;
    }
}

// The entry at an index, or an empty text for an index outside the list.
std::wstring EntryAt(const std::vector<std::wstring>& list, int64_t index)
{
    // Covers both an item that was not found, with index -1, and a stored number beyond the end of
    // its list.
    return index >= 0 && index < static_cast<int64_t>(list.size()) ? list[static_cast<size_t>(index)] : std::wstring();
}

// Joins the pieces as they stand and adds no blanks of its own. A zoom row with the pieces 1094,
// L_ONE and M_METRE reads as message 1094, then "1", then message 601.
std::wstring LabelOf(const RowSpec& spec, const void* shown)
{
    std::wstring label;
    for (int32_t piece : spec.label) {
        switch (piece) {
        case L_END: return label;
        case L_OPEN: label += L" ("; break;
        case L_CLOSE: label += L")"; break;
        case L_U: label += L"U"; break;
        case L_LBRACKET: label += L"["; break;
        case L_RBRACKET: label += L"]"; break;
        case L_ONE: label += L"1"; break;
        case L_TWO: label += L"2"; break;
        case L_CURRENCY: label += L" ($)"; break;
        // The cast holds because this piece stands in the slab table alone. Any influence other
        // than 0 takes message 524; 0, or no shown record, takes 520.
        case L_FLOW: label += MessageString(shown && As<SlabRecord>(shown)->influence != 0.0 ? 524 : 520); break;
        default: label += MessageString(piece); break;
        }
    }
    return label;
}

// Works in two steps: the tool gives a field name, and the name is looked up in the descriptor of
// this record's kind. Null when the tool has no edit row, so callers test the result.
const ElementFieldDescriptor* FieldOf(int32_t tool, const void* record)
{
    const PropertyEditRow* row = PropertyEditRowFind(tool);
    return row ? ElementFieldNamed(ElementDescriptorFor(record), row->field) : nullptr;
}

std::string ZoneTag()
{
    return Utf8FromWide(MessageString(853));
}

// Sets value and alarm together, as both rest on the same transmittance. The arg picks the cast,
// so it must match the form the row stands in: 0 wall, 1 opening, anything else slab.
void FillUValue(InspectorRow& row, const RowSpec& spec, const void* shown)
{
    // Stays NaN when the composite, or either of an opening's two parts, is missing; the cell is
    // then empty.
    double u = kNaN;
    switch (spec.arg) {
    case 0: {
        const CompositeRecord* c = As<WallRecord>(shown)->composite;
        if (c) u = CompositeTransmittance(c, 0);
        break;
    }
    case 1: {
        const OpeningRecord* o = As<OpeningRecord>(shown);
        if (o->frame && o->glazing) u = OpeningTransmittance(o, 0);
        break;
    }
    default: {
        const SlabRecord* s = As<SlabRecord>(shown);
        // A slab passes 1 when its influence is 0 and 2 otherwise, where walls and openings pass
        // 0.
        if (s->composite) u = CompositeTransmittance(s->composite, s->influence == 0.0 ? 1 : 2);
        break;
    }
    }
    const double limit = ElementZoneResistance(shown, ZoneTag().c_str());
    row.value = FormDecimal(u);
    // Written as a negation so that equality and NaN raise the alarm as well. With a limit of 0.5,
    // a U-value of 0.4 raises none, while 0.5, 0.6 or a missing value does.
    row.alarm = !(limit > u);
}

// The pictures a style field is chosen from, -1 for a field shown as a number.
int32_t PicturesOfTool(int32_t tool)
{
    switch (tool) {
    case TOOL_OPENING_STYLE: return PICTURES_OPENING;
    case TOOL_SYMBOL_STYLE: return PICTURES_SYMBOL;
    default: return -1;
    }
}

// Fills one row from its table entry. The shown record may be null only for the view forms, whose
// rules, RULE_SELECT and RULE_ZOOM, do not read it.
void FillRow(InspectorRow& row, const RowSpec& spec, const void* shown, const Choices& c, const DocumentState* d)
{
    row.label = LabelOf(spec, shown);
    // The starting point for every rule: a case that sets no other editor leaves a row that
    // InspectorEdit turns away.
    row.editor = EDITOR_READ_ONLY;
    switch (spec.rule) {
    case RULE_GROUP: {
        const GroupRecord* g = static_cast<const ElementHeader*>(shown)->group;
        row.value = g ? Utf8ToWide(g->name) : std::wstring();
        row.editor = EDITOR_CHOICE;
        row.choices = c.groups;
        break;
    }
    case RULE_TASK:
    case RULE_PARENT: {
        // The parent is read straight from the task record, so RULE_PARENT may stand only in the
        // task form.
        const TaskRecord* t = spec.rule == RULE_TASK ? ElementGetTask(shown) : T(shown)->parent;
        row.value = t ? EntryAt(c.tasks, ListIndexOf(d->tasks, t)) : std::wstring();
        row.editor = EDITOR_CHOICE;
        row.choices = c.tasks;
        break;
    }
    case RULE_COMPOSITE: {
        const CompositeRecord* k = ElementGetComposite(shown, spec.arg == 2 ? 2 : 1);
        row.value = k ? Utf8ToWide(k->name) : std::wstring();
        row.editor = EDITOR_CHOICE;
        row.choices = c.composites;
        break;
    }
    case RULE_FIELD: {
        const ElementFieldDescriptor* field = FieldOf(spec.tool, shown);
        // A record without the field keeps its label with an empty, read-only cell.
        if (!field) break;
        const bool fixed = spec.fixed && spec.fixed(shown);
        if (field->type == FIELD_TEXT) {
            // One byte more than the field, all zero, so a text that fills the whole field still
            // ends.
            std::vector<char> text(field->size + 1, 0);
            ElementFieldRead(shown, field, text.data());
            row.value = Utf8ToWide(text.data());
            row.editor = EDITOR_TEXT;
        } else if (field->type == FIELD_INT) {
            int32_t v = 0;
            ElementFieldRead(shown, field, &v);
            // The order of these cases matters: a word list comes first, then pictures, and only a
            // plain number is held against the limits.
            if (spec.arg != LIST_NONE) {
                row.choices = ListOf(c, spec.arg);
                row.value = EntryAt(row.choices, v);
                row.editor = EDITOR_CHOICE;
            } else if (const int32_t set = PicturesOfTool(spec.tool); set >= 0) {
                // A style from a damaged file shows the first picture.
                const int32_t shown = PictureIndex(static_cast<PictureSet>(set), v);
                // Within this branch shown is the picture's number and hides the record pointer of
                // the same name.
                row.value = IconChoiceLabel(shown);
                // Marks that the picture is not the stored one, which happens when PictureIndex
                // returns a number other than v.
                row.standIn = shown != v;
                row.editor = EDITOR_ICON;
                row.pictures = set;
                for (int32_t k = 0; k < PictureSetOf(static_cast<PictureSet>(set)).count; k++)
                    row.choices.push_back(IconChoiceLabel(k));
            } else if (v < spec.limits.minimum || v > spec.limits.maximum) {
                // A stored value outside the row's set (a style from a damaged file) shows as
                // no value rather than as one the editor would refuse.
                row.editor = EDITOR_NUMBER;
                row.precision = 0;
            } else {
                row.value = WholeText(spec.measure ? spec.measure(shown) : v);
                row.editor = EDITOR_NUMBER;
                row.precision = 0;
            }
        } else {
            double v = 0.0;
            ElementFieldRead(shown, field, &v);
            // A measure takes the place of the stored number here, as with the completion of a
            // task that has children.
            row.value = FormDecimal(spec.measure ? spec.measure(shown) : v);
            row.editor = EDITOR_NUMBER;
            row.precision = spec.limits.integer ? 0 : 3;
            // Completion has limits that allow fractions, so the line above gives it three
            // decimals; its editor works with none.
            if (spec.tool == TOOL_TASK_COMPLETION) row.precision = 0;
        }
        // Done last, because it has to override the editor chosen above. The value stays visible,
        // and InspectorEdit refuses the row as read-only.
        if (fixed) {
            row.editor = EDITOR_READ_ONLY;
            row.choices.clear();
        }
        break;
    }
    case RULE_STYLE:
        row.value = WholeText(spec.measure(shown));
        row.editor = EDITOR_NUMBER;
        row.precision = 0;
        break;
    case RULE_MEASURE: row.value = FormDecimal(spec.measure(shown)); break;
    case RULE_COUNT: row.value = WholeText(spec.measure(shown)); break;
    case RULE_DATE: row.value = DateText(d->startDate, spec.measure(shown)); break;
    case RULE_TEXT: row.value = Utf8ToWide(spec.text(shown).c_str()); break;
    case RULE_U: FillUValue(row, spec, shown); break;
    case RULE_SELECT:
        row.editor = EDITOR_TEXT;
        // A flood value of 0 counts as none, and the cell is left empty.
        if (spec.tool == TOOL_SELECT_BY_FLOOD && d->slabTemplate && d->slabTemplate->flood != 0)
            row.value = WholeText(d->slabTemplate->flood);
        if (spec.tool == TOOL_SELECT_BY_CLOSENESS) row.value = FormDecimal(g_closeness);
        if (spec.tool == TOOL_SELECT_BY_KIND) {
            row.editor = EDITOR_CHOICE;
            row.choices = c.kinds;
        }
        break;
    case RULE_ZOOM: {
        // The arg counts through both corners: 5 gives corner 1 and, with 5 % 3, the third
        // coordinate, z.
        const Vec4& corner = g_zoomCorners[spec.arg / 3];
        const double v[3] = {corner.x, corner.y, corner.z};
        row.value = FormDecimal(v[spec.arg % 3]);
        row.editor = EDITOR_NUMBER;
        row.precision = 3;
        break;
    }
    }
}

// The attribute rows of a selected element: a header, then one row per field of its group
// paired with its attribute values.
void AppendAttributeRows(InspectorForm& form, const ElementHeader* e)
{
    // EditAttribute finds the element again by this id and does not use the pointer.
    form.shownId = e->id;
    InspectorRow header;
    header.label = MessageString(968);
    header.header = true;
    form.rows.push_back(header);
    const std::string tag = ZoneTag();
    const std::wstring file = MessageString(10);
    int32_t count = 0;
    ListNode* field = e->group ? e->group->fields->head : nullptr;
    // Field names and values belong together by position only. The walk stops at the end of the
    // shorter list, so a name without a value, or a value without a name, gets no row.
    for (ListNode* value = e->attributes->head; field && value; field = field->next, value = value->next) {
        InspectorRow row;
        const char* name = static_cast<const char*>(field->item);
        row.label = FormStrip(Utf8ToWide(name));
        row.reservedLabel = IsReservedGroupName(Utf8FromWide(row.label).c_str()) != 0;
        // A zone name found for this field takes the place of the element's own attribute value,
        // and no text editor is set for the row.
        const char* zone = ElementZoneName(e, name);
        if (zone) {
            row.value = Utf8ToWide(zone);
        } else {
            row.value = Utf8ToWide(static_cast<const char*>(value->item));
            // A file is chosen with the file picker, never typed.
            row.editor = row.label == file ? EDITOR_READ_ONLY : EDITOR_TEXT;
        }
        form.rows.push_back(row);
        count++;
    }
    // The header is not counted. The edit functions count back from the end of the form with this
    // number, so no row may follow the attribute rows.
    form.attributeCount = count;
}

// Runs one posted tool as a release, with the current tool restored afterwards.
void RunTool(int32_t tool, int32_t x = 0, int32_t y = 0)
{
    // Only the current tool is restored. Whatever else a caller sets before the run, such as the
    // current group or g_toolValue, stays as the caller or the tool left it.
    DocumentState* d = g_document;
    const int32_t saved = d->currentTool;
    d->currentTool = tool;
    ToolDispatcher(x, y, 2);
    // The global is read again and not taken from d, since the tool may have left no document
    // behind.
    if (g_document) g_document->currentTool = saved;
}

// A whole typed text as a number; false for anything else (a leading number followed by
// other characters included).
bool ParseNumber(const std::wstring& text, double* out)
{
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    double v = std::wcstod(text.c_str(), &end);
    // The parse must reach the very end of the text: "12" passes, "12 m" and "12,5" do not in the
    // \"C\" numeric form. The second test refuses "inf" and "nan", and also "1e400", which
    // overflows to infinity.
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// 0 when the number fits the row's limits, else the refusal.
int32_t CheckLimits(const Limits& limits, double v)
{
    if (limits.integer && v != std::trunc(v)) return INSPECTOR_REFUSED;
    if (v < limits.minimum || v > limits.maximum) return INSPECTOR_REFUSED;
    // Refuses the minimum itself where the row asks for it, as 0 for a height.
    if (limits.openMinimum && v <= limits.minimum) return INSPECTOR_REFUSED;
    // Rows without an upper bound need this: 3000000000 passes Whole(1, HUGE_VAL) but does not fit
    // the int32_t it is cast to afterwards.
    if (limits.integer && (v < INT32_MIN || v > INT32_MAX)) return INSPECTOR_REFUSED;
    return 0;
}

// Entries are stripped because the typed text has been stripped too; an indented task would not
// match otherwise. Upper and lower case differ, and of two equal entries the first one wins.
int32_t IndexIn(const std::vector<std::wstring>& list, const std::wstring& text)
{
    for (size_t k = 0; k < list.size(); k++)
        if (FormStrip(list[k]) == text) return static_cast<int32_t>(k);
    return -1;
}

// Writes the typed value into the record that the edit row's source gives, then runs the tool. A
// refused value returns before the write, so neither the record nor the selection changes.
int32_t EditField(const RowSpec& spec, const InspectorRow& shownRow, const std::wstring& text)
{
    const PropertyEditRow* edit = PropertyEditRowFind(spec.tool);
    void* target = edit ? edit->source() : nullptr;
    const ElementFieldDescriptor* field = target ? FieldOf(spec.tool, target) : nullptr;
    // A tool without an edit row, a source or a matching field makes the edit do nothing, and this
    // is not reported as a refusal.
    if (!field) return 0;
    switch (field->type) {
    case FIELD_TEXT: {
        // The buffer has the full size of the field and starts as zeros, so a short text leaves no
        // old bytes behind it when the field is written.
        std::vector<char> value(field->size, 0);
        Utf8CopyBounded(value.data(), value.size(), Utf8FromWide(text).c_str());
        ElementFieldWrite(target, field, value.data());
        break;
    }
    case FIELD_INT: {
        int32_t v = 0;
        if (spec.arg != LIST_NONE) {
            // A word of no entry changes nothing.
            v = IndexIn(shownRow.choices, text);
            // From here v, the word's place in the list, is the value to store.
            if (v < 0) return INSPECTOR_REFUSED;
        } else {
            double number = 0.0;
            if (!ParseNumber(text, &number)) return INSPECTOR_REFUSED;
            if (int32_t refusal = CheckLimits(spec.limits, number)) return refusal;
            // CheckLimits has refused fractions and values beyond int32_t for rows with
            // whole-number limits, so the cast changes nothing for them.
            v = static_cast<int32_t>(number);
        }
        ElementFieldWrite(target, field, &v);
        break;
    }
    case FIELD_DOUBLE: {
        double v = 0.0;
        if (!ParseNumber(text, &v)) return INSPECTOR_REFUSED;
        if (int32_t refusal = CheckLimits(spec.limits, v)) return refusal;
        ElementFieldWrite(target, field, &v);
        break;
    }
    default: return 0;
    }
    // Has to come after the write, because the tool takes the value from the template.
    RunTool(spec.tool);
    return 0;
}

// Looks the name up in the document, makes the first match current and runs the change tool. The
// match stays current afterwards. No match returns 0, but InspectorEdit has already refused a word
// that is not among the choices.
int32_t EditReference(const RowSpec& spec, const std::wstring& text)
{
    DocumentState* d = g_document;
    const std::string name = Utf8FromWide(text);
    switch (spec.rule) {
    case RULE_GROUP:
        for (GroupRecord* g : ListItems<GroupRecord>(d->groups))
            if (name == g->name) {
                DocumentSetCurrentGroup(g);
                RunTool(TOOL_GROUP_CHANGE);
                return 0;
            }
        return 0;
    case RULE_TASK:
    case RULE_PARENT:
        // Builds each entry again just as the choice list did, so the outline number takes part in
        // the comparison and tells tasks of the same name apart.
        for (TaskRecord* t : ListItems<TaskRecord>(d->tasks))
            if (FormStrip(TaskEntry(t)) == text) {
                DocumentSetCurrentTask(t);
                RunTool(spec.rule == RULE_TASK ? TOOL_TASK_CHANGE : TOOL_TASK_CHANGE_2);
                return 0;
            }
        return 0;
    default:
        for (CompositeRecord* k : ListItems<CompositeRecord>(d->composites))
            if (name == k->name) {
                DocumentSetCurrentComposite(k, spec.arg);
                // The same mapping as in FillRow: the frame is slot 2, while a single composite
                // and the glazing are slot 1.
                g_toolValue = spec.arg == 2 ? 2.0 : 1.0;
                RunTool(TOOL_COMPOSITE_CHANGE);
                return 0;
            }
        return 0;
    }
}

int32_t EditStyle(const RowSpec& spec, const std::wstring& text)
{
    double v = 0.0;
    if (!ParseNumber(text, &v)) return INSPECTOR_REFUSED;
    if (int32_t refusal = CheckLimits(spec.limits, v)) return refusal;
    // The arg is the place in the array: 0 for the width, 2 for the smoothing. The tool is run
    // only after the new number is stored.
    g_styleIndexes[spec.arg] = static_cast<int32_t>(v);
    RunTool(spec.tool);
    return 0;
}

// Fits the views that show the new selection to it: the plan (making the first element's
// floor current), the facade for floors, the schedule for tasks and dependencies.
void FitViewsToSelection()
{
    DocumentState* d = g_document;
    List* selected = ListCreate(ListComparePointer, nullptr);
    if (!selected) return;
    SelectedObjects(selected, 0x2d77fe);
    // With nothing selected there is nothing to fit: the plan is refreshed, and the current floor
    // and the views' windows are left alone.
    if (selected->count == 0) {
        UpdateViews(VIEW_PLAN, REFRESH_PLAIN);
        ListDestroy(&selected);
        return;
    }
    bool plan = false, facade = false, schedule = false;
    for (ElementHeader* e : ListItems<ElementHeader>(selected)) {
        switch (e->kind) {
        case KIND_CAMERA: case KIND_ELEVATION: case KIND_LAMP: plan = true; break;
        case KIND_FLOOR: facade = true; break;
        case KIND_DEPENDENCY: case KIND_TASK: schedule = true; break;
        // These kinds ask for no view. A selection of openings alone is therefore refreshed but
        // not fitted.
        case KIND_LEGEND: case KIND_OPENING: break;
        default:
            // Any other kind asks for the plan only while no view has been asked for. Of two walls
            // the first sets the plan and the current floor, and the second changes nothing; a
            // wall that comes after a floor element does not add the plan.
            if (!plan && !facade && !schedule) {
                plan = true;
                if (FloorRecord* f = ElementGetFloor(e)) {
                    DocumentSetCurrentFloor(f);
                    g_toolPorts.refreshBrowserBranches(KIND_FLOOR, 0);
                }
            }
            break;
        }
    }
    UpdateViews(0x800017, REFRESH_MAQUETTE);
    const int32_t active = d->activeViewKind;
    const std::pair<bool, int32_t> views[] = {{plan, VIEW_PLAN}, {facade, VIEW_FACADE}, {schedule, VIEW_SCHEDULE}};
    for (const auto& view : views) {
        if (!view.first) continue;
        // The fit is dispatched once for each wanted view, with that view made active for the run.
        // The view that was active before is put back after the loop.
        d->activeViewKind = view.second;
        RunTool(TOOL_EXHAUSTIVE);
    }
    d->activeViewKind = active;
    ListDestroy(&selected);
}

int32_t EditSelection(const RowSpec& spec, const InspectorRow& shownRow, const std::wstring& text)
{
    switch (spec.tool) {
    // The tag is cut to the size of the shared tool text and not checked: any text is a valid
    // criterion.
    case TOOL_SELECT_BY_TAG: Utf8CopyBounded(g_toolText, TOOL_TEXT_SIZE, Utf8FromWide(text).c_str()); break;
    case TOOL_SELECT_BY_FLOOD:
    case TOOL_SELECT_BY_CLOSENESS: {
        double v = 0.0;
        if (!ParseNumber(text, &v)) return INSPECTOR_REFUSED;
        // The closeness tool reads its criterion where the flooding tool does.
        if (spec.tool == TOOL_SELECT_BY_CLOSENESS) g_closeness = v;
        g_toolValue = v;
        break;
    }
    default: {
        // A name of no kind gives a bit of no kind: nothing is selected.
        const int32_t k = IndexIn(shownRow.choices, text);
        // Index 0 is the empty entry and -1 an unknown word, and both take the bit of no kind. The
        // lists are built again because the row carries the names but not their bits.
        g_toolValue = k > 0 ? BuildChoices(g_document).kindBits[static_cast<size_t>(k)] : 0x2000000;
        break;
    }
    }
    // The selection has to exist before the views can be fitted to it.
    RunTool(spec.tool);
    FitViewsToSelection();
    // The fit dispatches at a window corner, whose snap picks whatever lies there; a
    // selection by criteria picks nothing, and the Selection form stays.
    g_document->pointed = nullptr;
    return 0;
}

// The typed window zooms the plan (x, y) and the facade (x, z) with the page's own tool:
// the corners are model points already, so they go to the fit without a round trip
// through window positions.
int32_t EditZoom(const InspectorForm& form, int32_t row, const std::wstring& text)
{
    double v[6];
    for (int32_t k = 0; k < 6; k++) {
        // Rows count from 1, so typing in row 2 replaces v[1]. The other five numbers are read
        // back from the shown texts and so carry only the decimals the form displays.
        const std::wstring cell = k + 1 == row ? text : form.rows[static_cast<size_t>(k)].value;
        if (!ParseNumber(cell, &v[k])) return INSPECTOR_REFUSED;
    }
    // Reached only when all six cells are numbers, so the stored window is never half changed.
    g_zoomCorners[0] = Vec4Make(v[0], v[1], v[2], 1.0);
    g_zoomCorners[1] = Vec4Make(v[3], v[4], v[5], 1.0);
    DocumentState* d = g_document;
    const int32_t active = d->activeViewKind;
    // Only the reduction tool passes false; the other tools that share this form enlarge.
    const bool enlarge = form.contentKind != TOOL_REDUCTION;
    d->activeViewKind = VIEW_PLAN;
    // The coordinate a view does not use is set to 0: z for the plan here, y for the facade below.
    ToolViewFit(Vec4Make(v[0], v[1], 0.0, 1.0), Vec4Make(v[3], v[4], 0.0, 1.0), enlarge, 1.0, false);
    d->activeViewKind = VIEW_FACADE;
    ToolViewFit(Vec4Make(v[0], 0.0, v[2], 1.0), Vec4Make(v[3], 0.0, v[5], 1.0), enlarge, 1.0, false);
    // Each fit needed its own view to be active, so the earlier one is put back.
    d->activeViewKind = active;
    return 0;
}

int32_t EditAttribute(const InspectorForm& form, int32_t row, const std::wstring& text)
{
    DocumentState* d = g_document;
    // Looked up by id in the document, so an element that is no longer listed ends the edit here.
    ElementHeader* e = form.shownId >= 0 ? static_cast<ElementHeader*>(ListItemAt(d->elementIds, form.shownId)) : nullptr;
    if (!e || !e->group) return 0;
    // The attribute rows are the last ones of the form. With 15 rows and 3 attributes the first is
    // row 13, so row 14 has index 1.
    const int32_t first = static_cast<int32_t>(form.rows.size()) - form.attributeCount + 1;
    const int32_t index = row - first;
    // The tool is told which value to change by two numbers, passed as x and y: the attribute's
    // index and the element's position among its group's members.
    const int32_t position = ListIndexOf(e->group->members, e);
    if (index < 0 || index >= static_cast<int32_t>(e->attributes->count) || position < 0) return 0;
    Utf8CopyBounded(g_toolText, TOOL_TEXT_SIZE, Utf8FromWide(text).c_str());
    GroupRecord* saved = d->currentGroup;
    // The position counts within the element's own group, so that group has to be current during
    // the run. The user's current group is put back right after it.
    DocumentSetCurrentGroup(e->group);
    RunTool(TOOL_ATTRIBUTE_UPDATE, index, position);
    DocumentSetCurrentGroup(saved);
    if (form.rows[static_cast<size_t>(row - 1)].label == MessageString(772)) UpdateViews(VIEW_MODEL, REFRESH_MAQUETTE);
    return 0;
}

// The selected element an element form shows: the picked one while it is selected and in
// the model, else (with `orFirst`, the Selection tool's form) the first other selected
// element (a click took the picked one out of a larger selection, an undo took it out of
// the model), else none.
ElementHeader* ShownSelection(const void* picked, bool orFirst)
{
    List* selected = ListCreate(ListComparePointer, nullptr);
    if (!selected) return nullptr;
    // Every kind except views may be shown.
    SelectedObjects(selected, ~static_cast<uint32_t>(KIND_VIEW));
    // Looked up before it is read: a record an undo took out may be freed by now.
    const int32_t at = picked ? ListIndexOf(selected, picked) : -1;
    ElementHeader* shown = static_cast<ElementHeader*>(ListItemAt(selected, static_cast<uint32_t>(at >= 0 ? at : 0)));
    // Without the fallback, a picked element that has left the selection gives null and not some
    // other element.
    if (at < 0 && !orFirst) shown = nullptr;
    ListDestroy(&selected);
    return shown;
}

}  // namespace

bool InspectorFormCurrent(const InspectorForm& form)
{
    // Forms of templates, settings and views show no picked element and cannot go out of date this
    // way.
    if (!form.shownElement) return true;
    if (!g_document) return false;
    // Asked without the fallback, so another selected element cannot pass for the one the form was
    // filled from.
    const ElementHeader* shown = ShownSelection(form.shownElement, false);
    // The address may have come back for another element; its id would not.
    return shown && shown->id == form.shownId;
}

// An entry for attribute rows alone: any row up to the attribute header is ignored. The text is
// passed on as typed, while InspectorEdit strips it first.
int32_t InspectorEditAttribute(const InspectorForm& form, int32_t row, const std::wstring& text)
{
    if (!InspectorFormCurrent(form)) return 0;
    if (!g_document || form.attributeCount <= 0 || row <= static_cast<int32_t>(form.rows.size()) - form.attributeCount)
        return 0;
    return EditAttribute(form, row, text);
}

// Decides in turn which content kind applies, which edit mode that kind shares, and which source
// has the form: settings, web, then the tables here. It also writes to the document: inspectorMode
// is set, and currentTool becomes the Selection tool when a picked element is shown.
InspectorForm InspectorFill(DocumentState* d)
{
    InspectorForm form;
    if (!d) return form;
    int32_t kind = d->currentTool;
    ElementHeader* picked = d->pointed;
    // A picked object that left the selection (a click took it out, an undo took it out
    // of the model) gives way to what stays selected; with none picked, as after a
    // selection by the rows of the Selection form, that form stays. Another tool's form
    // shows the picked object only while it is still there.
    if (picked) picked = ShownSelection(picked, kind == TOOL_SELECTION);
    const bool pickedSelected = picked && picked->selected && picked->kind != KIND_VIEW;
    // The Selection tool takes on the form of the picked element's kind. With any other tool in
    // hand, that tool decides the form.
    if (kind == TOOL_SELECTION && pickedSelected) kind = ContentKindOfElement(picked->kind);
    form.contentKind = kind;
    switch (kind) {
    // These tools have a page of their own, so the form carries no rows and inspectorMode keeps
    // its earlier value.
    case TOOL_PART: case TOOL_BOOLEAN: case TOOL_COLOUR: case TOOL_FLOODING: case TOOL_STIPPLE:
        form.subPage = kind;
        return form;
    case TOOL_VARIATION:
        form.subPage = kind;
        // A picked part shows the variables; the Selection tool stays the one in hand.
        if (d->currentTool == TOOL_SELECTION) form.contentKind = TOOL_SELECTION;
        return form;
    default: break;
    }
    const int32_t mode = EditModeOf(kind);
    d->inspectorMode = mode;
    form.editMode = mode;
    if (kind == TOOL_LEGEND) form.labelWidth = 25;
    // The settings forms show globals: no shown object, no attribute rows.
    if (SettingsFormFill(mode, form)) return form;
    if (WebFormFill(mode, form)) return form;
    const FormSpec* spec = FormOfMode(mode);
    if (!spec) return form;
    form.title = spec->title;
    // The three zoom tools share one table and differ here only in their title.
    if (mode == TOOL_ENLARGEMENT) form.title = kind == TOOL_REDUCTION ? 176 : (kind == TOOL_EXHAUSTIVE ? 179 : 173);
    void* shown = nullptr;
    if (spec->kind) {
        // The picked element is shown only if its kind is the form's. With the wall tool in hand
        // and a slab picked, the wall template is shown, and shownElement stays unset.
        if (pickedSelected && picked->kind == spec->kind) {
            shown = picked;
            form.shownElement = picked;
            form.shownId = picked->id;
            d->currentTool = TOOL_SELECTION;
        } else {
            shown = spec->templ(d);
        }
        // A document without a template for this kind gets a form with a title and no rows.
        if (!shown) return form;
    }
    // Built once for the whole form, because several rows copy from the same lists.
    const Choices choices = BuildChoices(d);
    form.rows.resize(static_cast<size_t>(spec->count));
    for (int32_t k = 0; k < spec->count; k++)
        FillRow(form.rows[static_cast<size_t>(k)], spec->rows[k], shown, choices, d);
    // The selected flag is tested because shown may be the template, which then gets no attribute
    // rows.
    if (shown && static_cast<ElementHeader*>(shown)->selected) AppendAttributeRows(form, static_cast<ElementHeader*>(shown));
    // The Selection form with nothing selected says so, and how to show an object here.
    if (mode == TOOL_SELECTION && SelectionCount() == 0) {
        InspectorRow note;
        note.label = MessageString(INSPECTOR_NOTHING_SELECTED);
        note.note = true;
        form.rows.push_back(note);
    }
    return form;
}

// Row numbers start at 1. The result is 0 both for an edit that was carried out and for one that
// was ignored; INSPECTOR_REFUSED means the text did not suit the row.
int32_t InspectorEdit(const InspectorForm& form, int32_t row, const std::wstring& typed)
{
    // Checked before anything else, so that a value typed for one element does not land on another
    // that has since been selected.
    if (!InspectorFormCurrent(form)) return 0;
    if (!g_document || row < 1 || row > static_cast<int32_t>(form.rows.size())) return 0;
    const InspectorRow& shownRow = form.rows[static_cast<size_t>(row - 1)];
    if (shownRow.editor == EDITOR_READ_ONLY || shownRow.header || shownRow.note) return 0;
    // The server's forms take the cell as typed: the record carries it so.
    if (WebFormHas(form.editMode)) return WebFormEdit(form, row, typed);
    const std::wstring text = FormStrip(typed);
    // Tested before the tables, because attribute rows follow the table's rows and have no
    // RowSpec.
    if (form.attributeCount > 0 && row > static_cast<int32_t>(form.rows.size()) - form.attributeCount)
        return EditAttribute(form, row, text);
    if (SettingsFormHas(form.editMode)) return SettingsFormEdit(form, row, text);
    const FormSpec* spec = FormOfMode(form.editMode);
    // Also stops rows added behind the table, so that the index below stays inside it.
    if (!spec || row > spec->count) return 0;
    const RowSpec& rowSpec = spec->rows[row - 1];
    // A word outside the list is refused here for every rule but RULE_SELECT, where an unknown
    // kind name goes through and selects nothing.
    if (shownRow.editor == EDITOR_CHOICE && rowSpec.rule != RULE_SELECT && IndexIn(shownRow.choices, text) < 0)
        return INSPECTOR_REFUSED;
    switch (rowSpec.rule) {
    case RULE_GROUP: case RULE_TASK: case RULE_PARENT: case RULE_COMPOSITE: return EditReference(rowSpec, text);
    case RULE_FIELD: return EditField(rowSpec, shownRow, text);
    case RULE_STYLE: return EditStyle(rowSpec, text);
    case RULE_SELECT: return EditSelection(rowSpec, shownRow, text);
    case RULE_ZOOM: return EditZoom(form, row, text);
    // The computed rules end here. FillRow gives them no editor, so they are normally stopped
    // earlier as read-only.
    default: return 0;
    }
}
