#include "model/io/dxf.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/list.h"
#include "base/services.h"
#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "model/curve.h"
#include "model/document.h"
#include "model/element_kind.h"
#include "model/io/exchange.h"
#include "model/palette.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "model/text.h"

namespace {

constexpr int32_t kGreys[10] = {250, 250, 250, 251, 251, 252, 253, 254, 254, 255};
constexpr int32_t kHueOrder[10] = {8, 6, 4, 2, 0, 1, 3, 5, 7, 9};

constexpr int32_t DxfColour(int32_t i) { return i < 10 ? kGreys[i] : i / 10 * 10 + kHueOrder[i % 10]; }

constexpr int32_t kValueSize = 2048;
constexpr int32_t kEntitySize = 80;
constexpr int32_t kPoints = 10;
// "Entities of kinds that are not imported were left out:", followed by kinds and counts.
constexpr int32_t MSG_ENTITIES_LEFT_OUT = 1252;

// The kinds of entity named one by one in the note on what was left out; entities of
// further kinds are only counted, so that a file of made-up names cannot grow the note.
constexpr int32_t kNamedKinds = 8;

struct LeftOut {
    char name[kEntitySize];
    int64_t count;
};

struct DxfReader {
    FILE* file;
    int32_t code;
    char value[kValueSize];
    char entity[kEntitySize];
    Vec4 point[kPoints];
    int64_t badLine[kPoints];  // of a number of the point that is no usable coordinate; 0 none
    int32_t flags;
    PathRecord* currentPath;  // not owned
    Matrix4 site;
    List* made;
    int32_t count;
    int64_t line;         // lines read so far
    int64_t refusedLine;  // of the number that refuses the file; 0 while none does
    LeftOut leftOut[kNamedKinds];
    int32_t leftOutKinds;
    int64_t leftOutOthers;
};

// One line without its end; 0 when nothing at all was left to read. A line longer than
// the buffer is cut, its rest skipped, so that the pairs stay in step.
int32_t ReadLine(DxfReader* r, char* line, int32_t size)
{
    int32_t n = 0, c = 0, any = 0;
    while ((c = std::fgetc(r->file)) != EOF) {
        any = 1;
        if (c == '\n') break;
        if (n < size - 1) line[n++] = static_cast<char>(c);
    }
    if (n > 0 && line[n - 1] == '\r') --n;
    line[n] = 0;
    r->line += any;
    return any;
}

// 1 at the end of the file. A value cut by the end of the file is still the pair's value.
int32_t DxfReadPair(DxfReader* r)
{
    char line[kValueSize];
    if (!ReadLine(r, line, kValueSize)) return 1;
    int32_t code = 0;
    if (std::sscanf(line, "%3d", &code) != 1) code = -1;  // matches no group code we act on
    r->code = code;
    return ReadLine(r, r->value, kValueSize) ? 0 : 1;
}

Vec4 Placed(const DxfReader* r, int32_t index)
{
    Vec4 p = r->point[index];
    p.w = 1;
    Vec4Transform(&p, &r->site);
    return p;
}

int32_t SamePoint(const Vec4& a, const Vec4& b)
{
    return std::fabs(a.x - b.x) <= EPSILON && std::fabs(a.y - b.y) <= EPSILON && std::fabs(a.z - b.z) <= EPSILON;
}

// Appends a point unless it repeats the path's last one: many files repeat the first point
// at the end of a closed polyline, and a path must not hold a point twice in a row.
void PathAppendPlaced(PathRecord* path, const Vec4& p)
{
    const PointNode* last = static_cast<const PointNode*>(path->points->tail ? path->points->tail->item : nullptr);
    if (last && SamePoint(last->position, p)) return;
    PointNode* node = PointNodeCreate();
    if (!node) return;
    node->position = p;
    if (!ListAppend(path->points, node)) PointNodeDestroy(&node);
}

// A closed contour never repeats its first point at its end.
void CloseCurrentPath(DxfReader* r)
{
    PathRecord* path = r->currentPath;
    r->currentPath = nullptr;
    if (!path || path->open || path->points->count < 2) return;
    const PointNode* first = static_cast<const PointNode*>(path->points->head->item);
    PointNode* last = static_cast<PointNode*>(path->points->tail->item);
    if (SamePoint(first->position, last->position)) {
        ListRemoveTail(path->points);
        PointNodeDestroy(&last);
    }
}

void Keep(DxfReader* r, void* element)
{
    if (ListAppend(r->made, element)) {
        ++r->count;
        return;
    }
    ElementDestroy(element);
}

// 1 when the points the entity uses all hold usable coordinates; otherwise the line of the
// first bad number refuses the file.
int32_t PointsUsable(DxfReader* r, int32_t used)
{
    for (int32_t i = 0; i < used; ++i)
        if (r->badLine[i]) {
            r->refusedLine = r->badLine[i];
            return 0;
        }
    return 1;
}

void DxfEndEntity(DxfReader* r)
{
    const DocumentState* d = g_document;
    const int32_t used = std::strcmp(r->entity, "LINE") == 0 ? 2
                         : std::strcmp(r->entity, "POINT") == 0 || std::strcmp(r->entity, "VERTEX") == 0 ? 1
                                                                                                          : 0;
    if (!PointsUsable(r, used)) return;
    if (std::strcmp(r->entity, "POINT") == 0) {
        SymbolRecord* s = d->symbolTemplate ? SymbolCopy(d->symbolTemplate) : nullptr;
        if (!s) return;
        s->position = Placed(r, 0);
        Keep(r, s);
    } else if (std::strcmp(r->entity, "LINE") == 0) {
        CurveRecord* c = d->curveTemplate ? CurveCopy(d->curveTemplate) : nullptr;
        if (!c) return;
        PathAppendPlaced(c->path, Placed(r, 0));
        PathAppendPlaced(c->path, Placed(r, 1));
        Keep(r, c);
    } else if (std::strcmp(r->entity, "POLYLINE") == 0) {
        CloseCurrentPath(r);
        if (r->flags == 0) {
            CurveRecord* c = d->curveTemplate ? CurveCopy(d->curveTemplate) : nullptr;
            if (!c) return;
            Keep(r, c);
            r->currentPath = c->path;
        } else {
            SlabRecord* s = d->slabTemplate ? SlabCopy(d->slabTemplate) : nullptr;
            if (!s) return;
            PathRecord* path = PathCreate();
            if (!path || !ListAppend(s->contours->contours, path)) {
                if (path) PathDestroy(&path);
                SlabDestroy(&s);
                return;
            }
            path->open = 0;
            Keep(r, s);
            r->currentPath = path;
        }
    } else if (std::strcmp(r->entity, "VERTEX") == 0) {
        if (r->currentPath) PathAppendPlaced(r->currentPath, Placed(r, 0));
    }
}

// A new entity starts from the origin: coordinates it does not give are 0, not those left
// by the entity before it.
void BeginEntity(DxfReader* r, const char* name)
{
    std::strncpy(r->entity, name, kEntitySize - 1);
    r->entity[kEntitySize - 1] = 0;
    r->flags = 0;
    for (Vec4& p : r->point) p = Vec4Make(0, 0, 0, 1);
    for (int64_t& line : r->badLine) line = 0;
}

// The kinds the reader takes; SEQEND closes a POLYLINE's vertices.
bool Taken(const char* name)
{
    for (const char* kind : {"POINT", "LINE", "POLYLINE", "VERTEX", "SEQEND"})
        if (std::strcmp(name, kind) == 0) return true;
    return false;
}

void CountLeftOut(DxfReader* r, const char* name)
{
    for (int32_t k = 0; k < r->leftOutKinds; ++k)
        if (std::strcmp(r->leftOut[k].name, name) == 0) {
            ++r->leftOut[k].count;
            return;
        }
    if (r->leftOutKinds == kNamedKinds) {
        ++r->leftOutOthers;
        return;
    }
    LeftOut& kind = r->leftOut[r->leftOutKinds++];
    std::snprintf(kind.name, sizeof kind.name, "%s", name);
    kind.count = 1;
}

// "LWPOLYLINE 3, ARC 2, +5": the kinds in the order met, then the entities of further kinds.
// Names come from the file: what is not printable ASCII shows as '?'.
std::string LeftOutNote(const DxfReader* r)
{
    std::string note;
    for (int32_t k = 0; k < r->leftOutKinds; ++k) {
        if (!note.empty()) note += ", ";
        for (const char* c = r->leftOut[k].name; *c; ++c) note += *c > ' ' && *c < 127 ? *c : '?';
        note += " " + std::to_string(r->leftOut[k].count);
    }
    if (r->leftOutOthers) note += ", +" + std::to_string(r->leftOutOthers);
    return note;
}

// A value that does not scan as a number leaves the coordinate as it was; one that scans to
// no usable coordinate (not finite, beyond the extent) marks its point with the line.
void ReadNumber(DxfReader* r, int32_t point, double* out)
{
    char* end = nullptr;
    const double v = std::strtod(r->value, &end);
    if (end == r->value) return;
    *out = v;
    if (!ExchangeCoordinateUsable(v) && !r->badLine[point]) r->badLine[point] = r->line;
}

}  // namespace

const std::array<int32_t, 250> g_dxfColourTable = [] {
    std::array<int32_t, 250> table{};
    for (int32_t i = 0; i < 250; ++i) table[i] = DxfColour(i);
    return table;
}();

int32_t DxfRead(FILE* file, List* made)
{
    if (!file || !made || !g_document) return 0;
    DxfReader* r = static_cast<DxfReader*>(std::calloc(1, sizeof(DxfReader)));
    if (!r) return 0;
    r->file = file;
    r->made = made;
    SiteTransform(&r->site);
    BeginEntity(r, "");
    for (;;) {
        // Scan for the next ENTITIES section.
        int32_t found = 0, atEnd = 0;
        while (!found) {
            if (DxfReadPair(r) || (r->code == 0 && std::strcmp(r->value, "EOF") == 0)) {
                atEnd = 1;
                break;
            }
            if (r->code != 0 || std::strcmp(r->value, "SECTION") != 0) continue;
            if (DxfReadPair(r)) {
                atEnd = 1;
                break;
            }
            found = r->code == 2 && std::strcmp(r->value, "ENTITIES") == 0;
        }
        if (atEnd) break;
        int32_t endOfSection = 0;
        while (!endOfSection && !r->refusedLine) {
            if (DxfReadPair(r)) {
                // What was read before the end of the file still counts.
                DxfEndEntity(r);
                atEnd = 1;
                break;
            }
            const int32_t code = r->code;
            if (code == 0) {
                DxfEndEntity(r);
                if (r->refusedLine) break;
                if (std::strcmp(r->value, "EOF") == 0) {
                    atEnd = 1;
                    break;
                }
                endOfSection = std::strcmp(r->value, "ENDSEC") == 0;
                BeginEntity(r, endOfSection ? "" : r->value);
                if (!endOfSection && !Taken(r->entity)) CountLeftOut(r, r->entity);
            } else if (code >= 10 && code <= 18) {
                ReadNumber(r, code - 10, &r->point[code - 10].x);
            } else if (code >= 20 && code <= 28) {
                ReadNumber(r, code - 20, &r->point[code - 20].y);
            } else if (code >= 30 && code <= 37) {
                ReadNumber(r, code - 30, &r->point[code - 30].z);
            } else if (code == 70) {
                r->flags = static_cast<int32_t>(std::strtol(r->value, nullptr, 10));
            }
        }
        if (atEnd || r->refusedLine) break;
    }
    CloseCurrentPath(r);
    int32_t count = r->count;
    if (r->refusedLine) {
        // Nothing of a file with a bad number enters the document, not even what came before it.
        for (; count > 0 && made->tail; --count) {
            void* e = made->tail->item;
            ListRemoveTail(made);
            ElementDestroy(e);
        }
        ExchangeRefuseNumber(r->refusedLine);
    } else if (r->leftOutKinds) {
        ShowPrompt(MSG_ENTITIES_LEFT_OUT, LeftOutNote(r).c_str());
    } else if (count == 0) {
        ShowPrompt(MSG_NOTHING_OF_ITS_KIND, "");
    }
    std::free(r);
    return count;
}

int32_t DxfWrite(FILE* file)
{
    if (!file || !g_document) return -1;
    std::fprintf(file, "999\nQuenor export\n0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n");
    std::fprintf(file, "0\nSECTION\n2\nENTITIES\n");
    for (ListNode* n = g_document->solids ? g_document->solids->head : nullptr; n; n = n->next) {
        const SolidRecord* solid = static_cast<const SolidRecord*>(n->item);
        uint8_t rgb[3];
        for (int32_t i = 0; i < 3; ++i) {
            const double c = solid->colour[i] * 256;
            rgb[i] = static_cast<uint8_t>(c >= 255 ? 255 : c <= 0 ? 0 : static_cast<int32_t>(c));
        }
        const int32_t index = PaletteFindRgb(rgb[0], rgb[1], rgb[2]);
        const int32_t colour = g_dxfColourTable[index >= 0 && index < 250 ? index : 0];
        for (ListNode* f = solid->faces->head; f; f = f->next) {
            const FaceRecord* face = static_cast<const FaceRecord*>(f->item);
            const PointNode* corners[4] = {face->a, face->b, face->c, face->c};
            std::fprintf(file, "0\n3DFACE\n8\n1\n62\n%d\n", colour);
            for (int32_t k = 0; k < 4; ++k) {
                const Vec4& p = corners[k]->position;
                std::fprintf(file, "%d\n%.7f\n%d\n%.7f\n%d\n%.7f\n", 10 + k, p.x, 20 + k, p.y, 30 + k, p.z);
            }
        }
    }
    std::fprintf(file, "0\nENDSEC\n0\nEOF\n");
    return std::ferror(file) ? -1 : 0;
}

int32_t ExportDxf(const wchar_t* fileName)
{
    const auto write = [](std::FILE* file, void*) -> int32_t { return DxfWrite(file) == 0 ? 1 : 0; };
    if (ExchangeWriteFile(Utf8FromWide(fileName).c_str(), write, nullptr)) return 1;
    ShowPrompt(26, "");
    return 0;
}
