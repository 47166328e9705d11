#include "inspector/settings_forms.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <vector>

#include "base/services.h"
#include "base/tool_ids.h"
#include "geometry/solar.h"
#include "geometry/vector.h"
#include "inspector/form_helpers.h"
#include "inspector/legend_entries.h"
#include "model/beam_analysis.h"
#include "model/document.h"
#include "model/element.h"
#include "model/io/project_file.h"
#include "model/legend.h"
#include "model/material.h"
#include "model/messages.h"
#include "model/optimiser.h"
#include "model/ray_trace.h"
#include "model/selection.h"
#include "model/settings.h"
#include "model/shared_session.h"
#include "model/symbol.h"
#include "model/text.h"
#include "tools/interface_seams.h"
#include "tools/tool_dispatcher.h"
#include "widgets/icon_chooser_rules.h"
#include "widgets/value_pictures.h"

namespace {

// A label piece: a message of the catalogue, or a fixed text the same in every language.
struct Piece {
    int32_t message;
    const wchar_t* text;
};
Piece M(int32_t message) { return {message, nullptr}; }
Piece T(const wchar_t* text) { return {0, text}; }

enum SettingKind : int32_t {
    S_REAL,         // a double; shown as stored * scale with the document's decimals
    S_WHOLE,        // an int32; a typed number is cut toward zero
    S_LIMIT_STATE,  // the limit-state choice
    S_BAR,          // the bar diameter choice (millimetres shown, metres stored)
    S_DERIVED,      // computed, read-only
    S_HEADER,       // a section header across both columns
    S_STEP,         // a grid or snap step: never below STEP_MINIMUM
    S_ANGLE,        // radians stored, degrees shown and typed
    S_PRECISION,    // the document's decimals, chosen as a mask
    S_INDEX,        // an int32 index into `choices` (messages)
    S_BYTE,         // an unsigned 8-bit whole number
    S_ZONE,         // read-only: the zone of the current user's origin tagged by the label
    S_VARIABLES,    // the number of script variables, which are reset to 1.0
    S_TEXT,         // an owned UTF-8 text
    S_STYLE,        // the distribution style, one of its pictures by index
    S_INTERVALS,    // the distribution's class bounds
    S_CLASS,        // the value of one distribution class
    S_LEGEND,       // a legend entry: its colour behind the label, its text; takes no edit
};
constexpr int32_t DISTRIBUTION_STYLES = DISTRIBUTION_IMAGE_COUNT;
constexpr double STEP_MINIMUM = 0.00001;

struct SettingRow {
    std::vector<Piece> label;
    SettingKind kind = S_REAL;
    double* real = nullptr;
    int32_t* whole = nullptr;
    double minimum = -HUGE_VAL;
    double maximum = HUGE_VAL;
    bool openMinimum = false;  // the minimum itself is refused
    int32_t precision = 3;
    double scale = 1.0;
    double (*derived)() = nullptr;
    uint8_t* byte = nullptr;
    std::vector<int32_t> choices;  // messages of an S_INDEX row
    char** text = nullptr;
    std::wstring fixedLabel;       // a class row's bounds
    std::wstring classValue;  // also a legend entry's text
    int32_t swatch = -1;
    // What every copy of a shared document computes alike reads the value: a text every copy
    // applies (the site's date, the variables) or a step of the journal (the optimiser's
    // sizes). While connected only the session changes it (SharedChangeRefused); the grid
    // shows the stored value again. The other rows stay this copy's own to change, saved
    // with the project or not: nothing a peer sees reads them.
    bool shared = false;
};

SettingRow Real(std::vector<Piece> label, double* v, double minimum, double maximum, int32_t precision = 3)
{
    SettingRow r;
    r.label = std::move(label);
    r.real = v;
    r.minimum = minimum;
    r.maximum = maximum;
    r.precision = precision;
    return r;
}
SettingRow Positive(std::vector<Piece> label, double* v, int32_t precision = 3)
{
    SettingRow r = Real(std::move(label), v, 0.0, HUGE_VAL, precision);
    r.openMinimum = true;
    return r;
}
SettingRow Whole(std::vector<Piece> label, int32_t* v, double minimum, double maximum, int32_t precision)
{
    SettingRow r;
    r.label = std::move(label);
    r.kind = S_WHOLE;
    r.whole = v;
    r.minimum = minimum;
    r.maximum = maximum;
    r.precision = precision;
    return r;
}
SettingRow Derived(std::vector<Piece> label, double (*f)())
{
    SettingRow r;
    r.label = std::move(label);
    r.kind = S_DERIVED;
    r.derived = f;
    return r;
}
SettingRow Header(std::vector<Piece> label)
{
    SettingRow r;
    r.label = std::move(label);
    r.kind = S_HEADER;
    return r;
}
SettingRow Millimetres(std::vector<Piece> label, double* v, double minimum, double maximum)
{
    SettingRow r = Real(std::move(label), v, minimum, maximum);
    r.scale = 1000.0;
    return r;
}

constexpr int32_t M_DEGREE = 592, M_METRE = 601, M_MM = 608, M_CELSIUS = 593, M_PERCENT = 589;

double Azimuth() { return g_siteSun.azimuth; }
// The sun's height above the horizon, shown under the label "Zenith".
double SunHeight() { return 90.0 - g_siteSun.zenith; }
double Pressure() { return SettingsPressureMmHg(g_siteAltitude); }

SettingRow Shared(SettingRow row)
{
    row.shared = true;
    return row;
}

std::vector<SettingRow> SiteRows()
{
    return {
        Real({M(738), M(M_DEGREE)}, &g_siteSun.longitude, -180, 180),
        Real({M(728), M(M_DEGREE)}, &g_siteSun.latitude, -65, 65),
        Real({M(856)}, &g_siteSun.timeZone, -12, 12),
        Shared(Whole({M(877)}, &g_siteSun.year, 0, 6000, 3)),
        Shared(Whole({M(749)}, &g_siteSun.month, 1, 12, 3)),
        Shared(Whole({M(667)}, &g_siteSun.day, 1, 31, 3)),
        Whole({M(716)}, &g_siteSun.hour, 0, 23, 3),
        Whole({M(744)}, &g_siteSun.minute, 0, 59, 3),
        Whole({M(808)}, &g_siteSun.second, 0, 59, 3),
        Real({M(630), M(M_METRE)}, &g_siteAltitude, 0, 10000, 1),
        Real({M(701), M(612)}, &g_gravity, 5, 10, 1),
        Derived({M(636), M(M_DEGREE)}, Azimuth),
        Derived({M(878), M(M_DEGREE)}, SunHeight),
        Derived({M(635), M(609)}, Pressure),
    };
}

// The monthly series in their order: header message 906 + block, its unit and what a month
// of it may hold. No humidity below 0 or above 100 %, no negative rain, wind or sunshine,
// and no more sunshine than a month has hours.
struct ClimateBlock {
    int32_t unit;
    double minimum, maximum;
};
const ClimateBlock kClimateBlocks[CLIMATE_BLOCKS] = {
    {M_CELSIUS, -90, 60}, {M_CELSIUS, -90, 60}, {M_PERCENT, 0, 100}, {M_PERCENT, 0, 100},
    {M_MM, 0, HUGE_VAL},  {M_MM, 0, HUGE_VAL},  {602, 0, HUGE_VAL},  {602, 0, HUGE_VAL},
    {595, 0, 744},        {595, 0, 744},
};

std::vector<SettingRow> ClimateRows()
{
    std::vector<SettingRow> rows = {
        Real({M(844), M(M_CELSIUS)}, &g_outsideTemp, -60, 60, 1),
        Real({M(845), M(M_CELSIUS)}, &g_insideTemp, -60, 60, 1),
        Whole({M(869), T(L" ["), M(876), T(L"]"), M(600)}, &g_windVelocity, 0, 10, 0),
        Header({M(722), T(L" ["), M(876), T(L"]"), M(M_PERCENT)}),
    };
    for (int32_t d = 0; d < WIND_ROSE_SIZE; d++) rows.push_back(Real({M(511 + d)}, &g_windRose[d], 0, HUGE_VAL, 0));
    for (int32_t b = 0; b < CLIMATE_BLOCKS; b++) {
        const ClimateBlock& block = kClimateBlocks[b];
        rows.push_back(Header({M(906 + b), M(block.unit)}));
        for (int32_t m = 0; m < CLIMATE_MONTHS; m++)
            rows.push_back(Real({M(473 + m)}, &g_climateMonthly[CLIMATE_MONTHS * b + m], block.minimum, block.maximum));
    }
    return rows;
}

std::vector<SettingRow> StructureRows()
{
    SettingRow limitState = Whole({M(733)}, &g_limitState, 0, 1, 0);
    limitState.kind = S_LIMIT_STATE;
    // A bar of no diameter would divide the section design by zero.
    SettingRow bar = Positive({M(831), M(M_MM)}, &g_barDiameter);
    bar.kind = S_BAR;
    bar.scale = 1000.0;
    return {
        limitState,
        Real({T(L"Fcj (MPa)")}, &g_fcj, 16, 60),
        Real({T(L"Fe (MPa)")}, &g_fe, 400, 500),
        Real({M(540), T(L"b")}, &g_gammaB, 1, 1.5),
        Real({M(540), T(L"s")}, &g_gammaS, 1, 1.5),
        Real({M(550)}, &g_theta, 0.85, 1),
        bar,
        Millimetres({M(700), M(M_MM)}, &g_aggregateSize, 5, 20),
        Millimetres({M(647), M(M_MM)}, &g_cover, 10, 50),
        Derived({M(570), T(L"bc (MPa)")}, BeamConcreteDesignStress),
        Derived({M(570), T(L"su (MPa)")}, BeamSteelDesignStress),
        Derived({T(L"Ftj (MPa)")}, BeamConcreteTensileStrength),
    };
}

std::vector<SettingRow> FlightRows()
{
    return {
        Positive({M(631), T(L" ["), M(729), T(L"] "), M(M_DEGREE)}, &g_launchAngle),
        Positive({M(869), T(L" ["), M(729), T(L"] "), M(602)}, &g_launchSpeed),
        Positive({M(740), T(L" ["), M(781), T(L"] "), M(597)}, &g_projectileMass),
        Positive({M(676), T(L" ["), M(781), T(L"] "), M(M_METRE)}, &g_projectileDiameter),
        Positive({M(681), T(L" ["), M(693), T(L"] "), M(615)}, &g_flightDuration),
        Real({M(871), M(M_METRE)}, &g_visibility, 1, HUGE_VAL, 1),
    };
}

SettingRow Kind(SettingRow r, SettingKind kind)
{
    r.kind = kind;
    return r;
}
SettingRow Index(std::vector<Piece> label, int32_t* v, std::vector<int32_t> choices)
{
    SettingRow r = Kind(Whole(std::move(label), v, 0, static_cast<double>(choices.size()) - 1, 0), S_INDEX);
    r.choices = std::move(choices);
    return r;
}

// The current user's origin; a document without a user has none to edit.
Vec4* Origin()
{
    static Vec4 none;
    none = Vec4Make(0, 0, 0, 1);
    return g_document && g_document->currentUser ? &g_document->currentUser->origin : &none;
}

std::vector<SettingRow> OriginRows()
{
    DocumentState* d = g_document;
    Vec4* o = Origin();
    SettingRow segments = Whole({M(809)}, &g_placementSegments, 1, INT32_MAX, 0);
    return {
        Kind(Real({M(704), M(M_METRE)}, &d->grid.x, -HUGE_VAL, HUGE_VAL), S_STEP),
        Kind(Real({M(705), M(M_METRE)}, &d->grid.y, -HUGE_VAL, HUGE_VAL), S_STEP),
        Kind(Real({M(706), M(M_METRE)}, &d->grid.z, -HUGE_VAL, HUGE_VAL), S_STEP),
        Kind(Real({M(707), M(615)}, &d->grid.w, -HUGE_VAL, HUGE_VAL), S_STEP),
        Kind(Real({M(820), M(M_METRE)}, &d->snapStep.x, -HUGE_VAL, HUGE_VAL), S_STEP),
        Kind(Real({M(821), M(M_METRE)}, &d->snapStep.y, -HUGE_VAL, HUGE_VAL), S_STEP),
        Kind(Real({M(822), M(M_METRE)}, &d->snapStep.z, -HUGE_VAL, HUGE_VAL), S_STEP),
        Real({M(795), M(M_METRE)}, &o->x, -HUGE_VAL, HUGE_VAL),
        Real({M(796), M(M_METRE)}, &o->y, -HUGE_VAL, HUGE_VAL),
        Real({M(797), M(M_METRE)}, &o->z, -HUGE_VAL, HUGE_VAL),
        Real({M(732), M(M_METRE)}, &g_placementLength, 0, HUGE_VAL),
        segments,
        Kind(Real({M(631), M(M_DEGREE)}, &g_placementAngle, -HUGE_VAL, HUGE_VAL), S_ANGLE),
        Kind(Whole({M(768)}, &g_decimals, 0, 5, 0), S_PRECISION),
        Whole({M(881)}, &g_primaryUnit, 1, 10, 0),
        Whole({M(882)}, &g_secondaryUnit, 1, 10, 0),
        Kind(Derived({M(937)}, nullptr), S_ZONE),
        Kind(Derived({M(938)}, nullptr), S_ZONE),
        Kind(Derived({M(939)}, nullptr), S_ZONE),
        Kind(Derived({M(810)}, nullptr), S_ZONE),
        Kind(Derived({M(853)}, nullptr), S_ZONE),
    };
}

std::vector<SettingRow> LayoutRows()
{
    return {
        Index({M(694)}, &g_pageSetup[0], {883, 884, 885, 886, 887}),
        Index({M(757)}, &g_pageSetup[1], {888, 889}),
        Whole({M(521)}, &g_pageSetup[2], 1, 20, 0),
        Whole({M(527)}, &g_pageSetup[3], 1, 20, 0),
        Whole({M(525)}, &g_pageSetup[4], 1, 20, 0),
        Whole({M(523)}, &g_pageSetup[5], 1, 20, 0),
    };
}

std::vector<SettingRow> RenderRows()
{
    SettingRow intensity = Kind(Whole({M(722)}, nullptr, 0, 5, 0), S_BYTE);
    intensity.byte = &g_renderIntensity;
    return {intensity, Real({M(720)}, &g_renderInfluence, 0, HUGE_VAL)};
}

std::vector<SettingRow> OptionRows()
{
    return {
        Shared(Kind(Whole({M(867)}, &g_variableCount, 1, 100000, 3), S_VARIABLES)),
        Whole({M(1132)}, &g_animationFrames, 1, INT32_MAX, 3),
    };
}

std::vector<SettingRow> OptimalRows()
{
    return {
        Shared(Whole({M(868)}, &g_optimiserPopulation, 5, 100000, 0)),
        Shared(Whole({M(741)}, &g_optimiserGenerations, 5, 100000, 0)),
    };
}

SettingRow Text(std::vector<Piece> label, char** text)
{
    SettingRow r = Kind(Derived(std::move(label), nullptr), S_TEXT);
    r.text = text;
    return r;
}

// Splits at every separator, keeping empty pieces (also one after a trailing separator).
std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator)
{
    std::vector<std::wstring> pieces(1);
    for (wchar_t c : text) {
        if (c == separator) pieces.emplace_back();
        else pieces.back() += c;
    }
    return pieces;
}

std::vector<SettingRow> DistributionRows()
{
    DistributionSettings& g = g_distribution;
    SettingRow style = Kind(Whole({M(834)}, &g.style, 0, DISTRIBUTION_STYLES - 1, 0), S_STYLE);
    SettingRow intervals = Text({M(724)}, &g.intervals);
    intervals.kind = S_INTERVALS;
    std::vector<SettingRow> rows = {
        Text({M(857)}, &g.title),
        Text({M(825)}, &g.source),
        Whole({M(875)}, &g.width, 10, 100, 0),
        Whole({M(713)}, &g.height, 50, 1000, 0),
        Whole({M(787)}, &g.radius, 50, 1000, 0),
        Whole({M(754)}, &g.offset, 0, 10, 0),
        style,
        intervals,
    };
    if (!g.intervalLabels || !*g.intervalLabels || !g.intervals) return rows;
    const std::vector<std::wstring> bounds = Split(Utf8ToWide(g.intervals), L'-');
    const std::vector<std::wstring> labels = Split(Utf8ToWide(g.intervalLabels), L'\t');
    for (size_t k = 1; k < bounds.size(); k++) {
        SettingRow r = Kind(Derived({}, nullptr), S_CLASS);
        r.fixedLabel = L"[" + bounds[k - 1] + L"-" + bounds[k] + L"[";
        r.classValue = k - 1 < labels.size() ? labels[k - 1] : std::wstring();
        rows.push_back(r);
    }
    return rows;
}

// Bounds that are all numbers, strictly increasing; a leading "-" gives an empty piece,
// so a negative bound cannot be written.
bool IntervalsValid(const std::wstring& text, size_t* count)
{
    if (text.empty()) return false;
    const std::vector<std::wstring> pieces = Split(text, L'-');
    double previous = -HUGE_VAL;
    for (const std::wstring& raw : pieces) {
        const std::wstring piece = FormStrip(raw);
        wchar_t* end = nullptr;
        const double v = std::wcstod(piece.c_str(), &end);
        if (piece.empty() || end != piece.c_str() + piece.size() || !(v > previous)) return false;
        previous = v;
    }
    *count = pieces.size();
    return true;
}

// Replaces an owned setting text; false (the old one kept) when memory runs out.
bool ReplaceText(char** text, const std::string& value)
{
    char* copy = static_cast<char*>(std::malloc(value.size() + 1));
    if (!copy) return false;
    std::memcpy(copy, value.c_str(), value.size() + 1);
    std::free(*text);
    *text = copy;
    return true;
}

// A legend entry is a palette index, a tab and its text; without a tab the whole text is
// both. A number outside the palette gives a white swatch.
std::vector<SettingRow> LegendRows()
{
    std::vector<SettingRow> rows;
    const LegendRecord* legend = g_document ? g_document->legendTemplate : nullptr;
    if (!legend || !legend->entries) return rows;
    for (const char* entry : ListItems<const char>(legend->entries)) {
        const LegendLine line = LegendEntrySplit(entry ? entry : "");
        SettingRow r = Kind(Derived({}, nullptr), S_LEGEND);
        r.swatch = static_cast<int32_t>(LegendSwatch(LegendTagValue(line.tag)));
        r.classValue = Utf8ToWide(line.record.c_str());
        rows.push_back(r);
    }
    return rows;
}

struct SettingsForm {
    int32_t editMode;
    int32_t title;
    std::vector<SettingRow> (*rows)();
};
const SettingsForm kSettingsForms[] = {
    {TOOL_COMPASS, 652, SiteRows},
    {TOOL_CLIMATE, 645, ClimateRows},
    {TOOL_STRUCTURE, 833, StructureRows},
    {TOOL_FLIGHT, 693, FlightRows},
    {TOOL_ORIGIN, 65, OriginRows},
    {TOOL_LAYOUT, 730, LayoutRows},
    {TOOL_RENDER, 798, RenderRows},
    {TOOL_OPTION, 756, OptionRows},
    {TOOL_OPTIMAL, 240, OptimalRows},
    {CONTENT_DISTRIBUTION, 679, DistributionRows},
    {TOOL_LEGEND, 190, LegendRows},
};

const SettingsForm* FormOf(int32_t editMode)
{
    for (const SettingsForm& f : kSettingsForms)
        if (f.editMode == editMode) return &f;
    return nullptr;
}

std::wstring LabelOf(const SettingRow& row)
{
    std::wstring label = row.fixedLabel;
    for (const Piece& p : row.label) label += p.text ? std::wstring(p.text) : MessageString(p.message);
    return label;
}

std::wstring Formatted(const wchar_t* format, int32_t decimals, double v)
{
    wchar_t text[400];
    std::swprintf(text, 400, format, decimals, v);
    return text;
}
std::wstring Rounded(double v) { return std::isfinite(v) ? Formatted(L"%.*f", 0, v) : std::wstring(); }

std::vector<std::wstring> LimitStates() { return {MessageString(734), MessageString(735)}; }
std::vector<std::wstring> BarDiameters()
{
    std::vector<std::wstring> list;
    for (double d : g_beamBarDiameters) list.push_back(Rounded(d * 1000.0));
    return list;
}

std::vector<std::wstring> PrecisionMasks()
{
    std::vector<std::wstring> list;
    std::wstring mask = L"#";
    for (int32_t k = 0; k <= 5; k++) {
        list.push_back(mask);
        mask += k == 0 ? L".#" : L"#";
    }
    return list;
}

// The zone lookup takes an element: a symbol standing at the origin, outside the model.
std::wstring ZoneOfOrigin(const std::wstring& tag)
{
    SymbolRecord* probe = SymbolCreate();
    if (!probe) return std::wstring();
    probe->id = -1;
    probe->position = *Origin();
    const char* name = ElementZoneName(probe, Utf8FromWide(tag).c_str());
    const std::wstring zone = name ? Utf8ToWide(name) : std::wstring();
    SymbolDestroy(&probe);
    return zone;
}

InspectorRow FillRow(const SettingRow& spec)
{
    InspectorRow row;
    row.label = LabelOf(spec);
    row.precision = spec.precision;
    switch (spec.kind) {
    case S_REAL:
        row.editor = EDITOR_NUMBER;
        row.value = FormDecimal(*spec.real * spec.scale, true);
        break;
    case S_WHOLE:
        row.editor = EDITOR_NUMBER;
        row.value = std::to_wstring(*spec.whole);
        break;
    case S_LIMIT_STATE:
        row.editor = EDITOR_CHOICE;
        row.choices = LimitStates();
        row.value = row.choices[*spec.whole == 0 ? 0 : 1];
        break;
    case S_BAR:
        row.editor = EDITOR_CHOICE;
        row.choices = BarDiameters();
        row.value = Rounded(*spec.real * spec.scale);
        break;
    case S_DERIVED: row.value = FormDecimal(spec.derived(), true); break;
    case S_HEADER: row.header = true; break;
    case S_STEP:
        row.editor = EDITOR_NUMBER;
        row.value = FormDecimal(*spec.real, true);
        break;
    case S_ANGLE:
        row.editor = EDITOR_NUMBER;
        row.value = FormDecimal(RadToDeg(*spec.real), true);
        break;
    case S_PRECISION:
        row.editor = EDITOR_CHOICE;
        row.choices = PrecisionMasks();
        row.value = row.choices[static_cast<size_t>(*spec.whole < 0 ? 0 : (*spec.whole > 5 ? 5 : *spec.whole))];
        break;
    case S_INDEX:
        row.editor = EDITOR_CHOICE;
        for (int32_t m : spec.choices) row.choices.push_back(MessageString(m));
        // A value a damaged file brought shows no entry rather than another table's.
        if (*spec.whole >= 0 && *spec.whole < static_cast<int32_t>(row.choices.size()))
            row.value = row.choices[static_cast<size_t>(*spec.whole)];
        break;
    case S_BYTE:
        row.editor = EDITOR_NUMBER;
        row.value = std::to_wstring(*spec.byte);
        break;
    case S_ZONE: row.value = ZoneOfOrigin(LabelOf(spec)); break;
    case S_VARIABLES:
        row.editor = EDITOR_NUMBER;
        row.value = std::to_wstring(*spec.whole);
        break;
    case S_TEXT:
    case S_INTERVALS:
        row.editor = EDITOR_TEXT;
        row.value = *spec.text ? Utf8ToWide(*spec.text) : std::wstring();
        break;
    case S_STYLE: {
        row.editor = EDITOR_ICON;
        row.pictures = PICTURES_DISTRIBUTION;
        for (int32_t k = 0; k < DISTRIBUTION_STYLES; k++) row.choices.push_back(IconChoiceLabel(k));
        // A style a file brought from outside the pictures shows the first.
        const int32_t shown = PictureIndex(PICTURES_DISTRIBUTION, *spec.whole);
        row.value = IconChoiceLabel(shown);
        row.standIn = shown != *spec.whole;
        break;
    }
    case S_CLASS:
    case S_LEGEND:
        row.editor = EDITOR_TEXT;
        row.value = spec.classValue;
        row.swatch = spec.swatch;
        break;
    }
    return row;
}

// The whole text as a finite number within the row's limits.
bool Accepted(const SettingRow& spec, const std::wstring& text, double* out)
{
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    const double v = std::wcstod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    if (v < spec.minimum || v > spec.maximum || (spec.openMinimum && v <= spec.minimum)) return false;
    *out = v;
    return true;
}

// What depends on the settings of each form is recomputed and shown again.
void AfterEdit(int32_t editMode, int32_t row)
{
    switch (editMode) {
    case TOOL_COMPASS:
        SolarFillSunTable();
        UpdateViews(0x597, 6);
        break;
    case TOOL_CLIMATE:
        if (row <= 12) {
            UpdateViews(0x85, 1);
        } else {
            SolarFillSunTable();
            UpdateViews(0x80, 1);
        }
        break;
    case TOOL_STRUCTURE: UpdateViews(0x20400, 2); break;
    case TOOL_FLIGHT:
    case TOOL_OPTION: UpdateViews(7, 6); break;
    case TOOL_ORIGIN:
        if (row == 10) g_toolPorts.refreshBrowserBranches(0x80, 0);
        UpdateViews(0x62607, 5);
        break;
    case TOOL_LAYOUT: UpdateViews(0x200, 1); break;
    case CONTENT_DISTRIBUTION: UpdateViews(0x201, 1); break;
    case TOOL_RENDER: UpdateViews(4, 1); break;
    case TOOL_OPTIMAL: {
        // Only an accepted size breeds again: the run blocks and is a journal step.
        DocumentState* d = g_document;
        const int32_t saved = d->currentTool;
        d->currentTool = TOOL_OPTIMAL;
        ToolDispatcher(0, 0, 2);
        if (g_document) g_document->currentTool = saved;
        UpdateViews(0x8107, 4);
        break;
    }
    default: break;
    }
}

}  // namespace

double SettingsPressureMmHg(double altitude)
{
    const double hPa = 1013.25 * std::pow(1.0 - 0.0065 * altitude / 288.0, 5.255);
    return hPa * 7.500615 * 100.0 / 1000.0;
}

bool SettingsFormHas(int32_t editMode) { return FormOf(editMode) != nullptr; }

bool SettingsFormFill(int32_t editMode, InspectorForm& form)
{
    const SettingsForm* f = FormOf(editMode);
    if (!f) return false;
    form.title = f->title;
    form.rows.clear();
    for (const SettingRow& spec : f->rows()) form.rows.push_back(FillRow(spec));
    return true;
}

int32_t SettingsFormEdit(const InspectorForm& form, int32_t row, const std::wstring& typed)
{
    const SettingsForm* f = FormOf(form.editMode);
    if (!f) return 0;
    const std::vector<SettingRow> rows = f->rows();
    if (row < 1 || row > static_cast<int32_t>(rows.size())) return 0;
    const SettingRow& spec = rows[static_cast<size_t>(row - 1)];
    if (spec.shared && SharedChangeRefused()) return 0;
    const std::wstring text = FormStrip(typed);
    double v = 0.0;
    switch (spec.kind) {
    case S_DERIVED:
    case S_HEADER:
    case S_ZONE:
    case S_LEGEND: return 0;
    case S_STEP: {
        if (!Accepted(spec, text, &v)) return INSPECTOR_REFUSED;
        // A step of 0 or less would hang the grid and snap loops.
        *spec.real = v < STEP_MINIMUM ? STEP_MINIMUM : v;
        break;
    }
    case S_ANGLE:
        if (!Accepted(spec, text, &v)) return INSPECTOR_REFUSED;
        // Whole turns beyond one are dropped; 360 itself stays.
        if (std::fabs(v) > 360.0) v = std::fmod(v, 360.0);
        *spec.real = DegToRad(v);
        break;
    case S_PRECISION:
    case S_INDEX: {
        const std::vector<std::wstring> list = FillRow(spec).choices;
        int32_t index = -1;
        for (size_t k = 0; k < list.size(); k++)
            if (FormStrip(list[k]) == text) index = static_cast<int32_t>(k);
        if (index < 0) return INSPECTOR_REFUSED;
        *spec.whole = index;
        break;
    }
    case S_BYTE:
        if (!Accepted(spec, text, &v)) return INSPECTOR_REFUSED;
        *spec.byte = static_cast<uint8_t>(std::trunc(v));
        break;
    case S_TEXT:
        if (!ReplaceText(spec.text, Utf8FromWide(text))) return 0;
        break;
    case S_STYLE:
        if (!Accepted(spec, text, &v)) return INSPECTOR_REFUSED;
        *spec.whole = static_cast<int32_t>(std::trunc(v));
        break;
    case S_INTERVALS: {
        // The text is kept as typed, so the page shows it again; only valid bounds give
        // classes, each with an empty value.
        size_t count = 0;
        const bool valid = IntervalsValid(text, &count);
        if (!ReplaceText(spec.text, Utf8FromWide(text))) return 0;
        ReplaceText(&g_distribution.intervalLabels, valid ? std::string(count - 1, '\t') : std::string());
        break;
    }
    case S_CLASS: {
        std::wstring values;
        for (size_t k = 0; k < rows.size() && k < form.rows.size(); k++) {
            if (rows[k].kind != S_CLASS) continue;
            values += (static_cast<int32_t>(k) + 1 == row ? text : FormStrip(form.rows[k].value)) + L"\t";
        }
        ReplaceText(&g_distribution.intervalLabels, Utf8FromWide(values));
        break;
    }
    case S_VARIABLES:
        if (!Accepted(spec, text, &v)) return INSPECTOR_REFUSED;
        *spec.whole = static_cast<int32_t>(std::trunc(v));
        VariablesReset();
        break;
    case S_LIMIT_STATE: {
        const std::vector<std::wstring> states = LimitStates();
        if (text == FormStrip(states[0])) *spec.whole = 0;
        else if (text == FormStrip(states[1])) *spec.whole = 1;
        else return INSPECTOR_REFUSED;
        break;
    }
    case S_WHOLE:
        if (!Accepted(spec, text, &v)) return INSPECTOR_REFUSED;
        *spec.whole = static_cast<int32_t>(std::trunc(v));
        break;
    case S_REAL:
    case S_BAR:
        if (!Accepted(spec, text, &v)) return INSPECTOR_REFUSED;
        *spec.real = v / spec.scale;
        break;
    }
    AfterEdit(form.editMode, row);
    return 0;
}
