#include "model/io/exchange.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/list.h"
#include "base/services.h"
#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "geometry/vector.h"
#include "model/document.h"
#include "model/element.h"
#include "model/element_kind.h"
#include "model/group.h"
#include "model/maquette.h"
#include "model/messages.h"
#include "model/settings.h"
#include "model/symbol.h"
#include "model/text.h"

namespace {

// "Unable to read from the given file", with the count of lines that held no point.
constexpr int32_t MSG_LINES_SKIPPED = 20;
// "Unknown", with the name of the group or field.
constexpr int32_t MSG_NO_SUCH_TAG = 863;
// Nothing to export: the current group has no fields (with its name), or no report has
// been made yet.
constexpr int32_t MSG_GROUP_WITHOUT_FIELDS = 1238;
constexpr int32_t MSG_NO_REPORT_YET = 1239;
// "Warning! Nothing to export: the model has no solid with faces".
constexpr int32_t MSG_NO_SOLIDS = 1271;
// Cells become attribute texts, which hold 255 bytes and a terminator.
constexpr size_t CELL_SIZE = 256;

// Reads the next line without its line end ("\n", "\r\n"); 0 at the end of the file.
bool ReadLine(std::FILE* file, std::string* line)
{
    line->clear();
    int c = std::fgetc(file);
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        line->push_back(static_cast<char>(c));
        c = std::fgetc(file);
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

// A 256-byte cell holding at most 255 bytes of text, cut before a UTF-8 continuation byte.
char* NewCell(const char* text, size_t length)
{
    char* cell = static_cast<char*>(std::calloc(CELL_SIZE, 1));
    if (!cell) return nullptr;
    if (length > CELL_SIZE - 1) {
        length = CELL_SIZE - 1;
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xc0) == 0x80) length--;
    }
    std::memcpy(cell, text, length);
    return cell;
}

// Reads a number at p in the "C" form whatever the locale; false when none starts there. A
// magnitude beyond a double reads as an infinity, one too small for it as 0.
bool ReadNumber(const char* p, const char* end, double* v, const char** after)
{
    const std::from_chars_result r = std::from_chars(p, end, *v);
    if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return false;
    *after = r.ptr;
    if (r.ec == std::errc::result_out_of_range) {
        const char* e = p;
        while (e < r.ptr && *e != 'e' && *e != 'E') e++;
        const bool tiny = e + 1 < r.ptr && e[1] == '-';
        *v = tiny ? 0.0 : (*p == '-' ? -HUGE_VAL : HUGE_VAL);
    }
    return true;
}

// A cell that reads wholly as a number (blanks around it allowed) whose value is not finite:
// attribute texts are read as numbers by the distribution overlay.
bool NotFinite(const char* text, size_t length)
{
    const char* p = text;
    const char* end = text + length;
    while (p < end && (*p == ' ' || *p == '\r')) p++;
    while (end > p && (end[-1] == ' ' || end[-1] == '\r')) end--;
    if (p < end && *p == '+') p++;
    if (p == end) return false;
    double v = 0;
    const char* after = nullptr;
    return ReadNumber(p, end, &v, &after) && after == end && !std::isfinite(v);
}

int32_t CompareText(const void* a, const void* b)
{
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

// Writes the texts of a list separated by tabs and ended by a line end; nothing for none.
void WriteRow(std::FILE* file, const List* texts)
{
    if (!texts || texts->count == 0) return;
    uint32_t k = 0;
    for (const char* text : ListItems<const char>(texts)) {
        std::fputs(text ? text : "", file);
        std::fputc(++k < texts->count ? '\t' : '\n', file);
    }
}

int32_t WriteGroupTable(std::FILE* file, void* context)
{
    const GroupRecord* g = static_cast<const GroupRecord*>(context);
    WriteRow(file, g->fields);
    for (const ElementHeader* e : ListItems<const ElementHeader>(g->members)) WriteRow(file, e->attributes);
    return 1;
}

int32_t WriteReport(std::FILE* file, void*)
{
    std::fputs(g_replyBuffer, file);
    return 1;
}

int32_t WriteStl(std::FILE* file, void* context)
{
    const SolidRecord* solid = static_cast<const SolidRecord*>(context);
    std::fputs("solid \n", file);
    for (const FaceRecord* f : ListItems<const FaceRecord>(solid->faces)) {
        std::fprintf(file, "  facet normal %lf %lf %lf\n", f->normal.x, f->normal.y, f->normal.z);
        std::fputs("    outer loop\n", file);
        for (const PointNode* p : {f->a, f->b, f->c})
            std::fprintf(file, "      vertex %lf %lf %lf\n", p->position.x, p->position.y, p->position.z);
        std::fputs("    endloop\n", file);
        std::fputs("  endfacet\n", file);
    }
    std::fputs("endsolid \n", file);
    return 1;
}

// Opens path for the named export; message 26 when it cannot be written.
int32_t ExportTo(const wchar_t* fileName, int32_t (*write)(std::FILE*, void*), void* context = nullptr)
{
    if (ExchangeWriteFile(Utf8FromWide(fileName).c_str(), write, context)) return 1;
    ShowPrompt(MSG_UNWRITABLE, "");
    return 0;
}

enum XyzLine { XYZ_NO_POINT, XYZ_POINT, XYZ_BAD_NUMBER };

bool XyzSeparator(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; }

// Three numbers separated by blanks at the start of line, anything after a blank. Three
// numbers of which one is not finite (nan, inf, 1e999) or lies beyond the extent make a bad
// line, not a line without a point: the file holds a point it cannot be given.
XyzLine ScanXyz(const std::string& line, double xyz[3])
{
    const char* p = line.c_str();
    const char* end = p + line.size();
    bool bad = false;
    for (int k = 0; k < 3; k++) {
        while (p < end && XyzSeparator(*p)) p++;
        if (p < end && *p == '+') p++;
        if (!ReadNumber(p, end, &xyz[k], &p)) return XYZ_NO_POINT;
        if (p < end && !XyzSeparator(*p)) return XYZ_NO_POINT;
        bad = bad || !ExchangeCoordinateUsable(xyz[k]);
    }
    return bad ? XYZ_BAD_NUMBER : XYZ_POINT;
}

bool Blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

bool ExchangeCoordinateUsable(double v) { return std::isfinite(v) && std::fabs(v) <= EXCHANGE_COORDINATE_LIMIT; }

void ExchangeRefuseNumber(int64_t line) { ShowPrompt(MSG_NUMBER_REFUSED, std::to_string(line).c_str()); }

void SiteTransform(Matrix4* m)
{
    Matrix4 rotation, translation;
    Mat4Rotation(&rotation, 0, 0, g_siteHeading);
    const Vec4 origin = g_document && g_document->currentUser ? g_document->currentUser->origin : Vec4{0, 0, 0, 1};
    Mat4Translation(&translation, origin.x, origin.y, origin.z);
    Mat4Multiply(m, &rotation, &translation);
}

int32_t ExchangeWriteFile(const char* path, int32_t (*write)(std::FILE* file, void* context), void* context)
{
    if (!path || !*path) return 0;
    std::string temporary = std::string(path) + ".partXXXXXX";
    int fd = mkstemp(&temporary[0]);
    if (fd < 0) return 0;
    std::FILE* file = fdopen(fd, "w");
    if (!file) {
        close(fd);
        std::remove(temporary.c_str());
        return 0;
    }
    int32_t ok = write(file, context);
    ok = ok && !std::ferror(file) && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    ok = (std::fclose(file) == 0) && ok;
    // mkstemp makes the file private; an export is an ordinary file like any other.
    ok = ok && chmod(temporary.c_str(), 0666 & ~[] { mode_t m = umask(0); umask(m); return m; }()) == 0;
    ok = ok && std::rename(temporary.c_str(), path) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok ? 1 : 0;
}

int32_t StlWriteSolid(const SolidRecord* solid, const char* path)
{
    return ExchangeWriteFile(path, WriteStl, const_cast<SolidRecord*>(solid)) ? 0 : -3;
}

std::string WrittenFilesText(int32_t count, const std::string& first, const std::string& last)
{
    std::string text = std::to_string(count) + ", " + first;
    if (count < 2 || last == first) return text;
    const size_t slash = first.rfind('/');
    const bool sameFolder = slash != std::string::npos && last.size() > slash + 1 &&
                            last.compare(0, slash + 1, first, 0, slash + 1) == 0 &&
                            last.find('/', slash + 1) == std::string::npos;
    return text + " \xE2\x80\xA6 " + (sameFolder ? last.substr(slash + 1) : last);
}

int32_t ExportStl(const wchar_t* prefix)
{
    const std::string stem = Utf8FromWide(prefix);
    auto name = [&stem](int32_t k) { return stem + std::to_string(k) + ".stl"; };
    int32_t n = 0, failed = 0;
    if (g_document && g_document->solids) {
        for (const SolidRecord* solid : ListItems<const SolidRecord>(g_document->solids)) {
            if (!solid->faces || solid->faces->count == 0) continue;
            if (StlWriteSolid(solid, name(n).c_str()) != 0) failed++;
            n++;
        }
    }
    // Said once for the whole set: the numbering stays that of the model's solids.
    if (failed) ShowPrompt(MSG_UNWRITABLE, "");
    else if (n == 0 && MaquetteGivenUpCount()) ShowPrompt(MSG_NOTHING_BUT_GIVEN_UP, std::to_string(MaquetteGivenUpCount()).c_str());
    else if (n == 0) ShowPrompt(MSG_NO_SOLIDS, "");
    else ShowPrompt(MSG_FILES_WRITTEN, WrittenFilesText(n, name(0), name(n - 1)).c_str());
    return n > 0 && !failed ? 1 : 0;
}

int32_t ExportGroupTable(const wchar_t* fileName)
{
    GroupRecord* g = g_document ? g_document->currentGroup : nullptr;
    // Without fields the table has no head row and its member rows no cells: the file
    // would be empty.
    if (!g || !g->fields || g->fields->count == 0) {
        ShowPrompt(MSG_GROUP_WITHOUT_FIELDS, g ? g->name : "");
        return 0;
    }
    return ExportTo(fileName, WriteGroupTable, g);
}

int32_t ExportReport(const wchar_t* fileName)
{
    if (!g_replyBuffer || !*g_replyBuffer) {
        ShowPrompt(MSG_NO_REPORT_YET, "");
        return 0;
    }
    return ExportTo(fileName, WriteReport);
}

int32_t ImportTabTable(const wchar_t* fileName, List* rows, TabTableNotes* notes)
{
    TabTableNotes seen{0, 0};
    std::FILE* file = std::fopen(Utf8FromWide(fileName).c_str(), "rb");
    if (!file) {
        ShowPrompt(MSG_UNREADABLE, "");
        return 0;
    }
    std::string line;
    bool ok = rows != nullptr;
    int64_t rowNumber = 0;
    while (ok && ReadLine(file, &line)) {
        rowNumber++;
        List* row = ListCreate(CompareText, FreeAndNull);
        ok = row && ListAppend(rows, row);
        if (!ok && row) ListDestroy(&row);
        size_t start = 0;
        while (ok) {
            size_t tab = line.find('\t', start);
            size_t length = (tab == std::string::npos ? line.size() : tab) - start;
            if (length > CELL_SIZE - 1 && !seen.cutRow) seen.cutRow = rowNumber;
            char* cell = NewCell(line.c_str() + start, length);
            // A cut cell is checked as kept too: the cut can leave a number that the text
            // after it hid ("9...9e999<<" read whole is no number).
            if (NotFinite(line.c_str() + start, length) || (cell && NotFinite(cell, std::strlen(cell)))) {
                std::free(cell);
                seen.refusedRow = rowNumber;
                ok = false;
                break;
            }
            ok = cell && ListAppend(row, cell);
            if (!ok) std::free(cell);
            // A tab that ends the line adds no cell.
            if (tab == std::string::npos || tab + 1 == line.size()) break;
            start = tab + 1;
        }
    }
    std::fclose(file);
    if (notes) *notes = seen;
    if (seen.refusedRow) {
        ExchangeRefuseNumber(seen.refusedRow);
        return 0;
    }
    return 1;
}

void TabTableDestroy(List** rows)
{
    if (!rows || !*rows) return;
    for (List* row : ListItems<List>(*rows)) {
        List* r = row;
        if (r) ListDestroy(&r);
    }
    ListDestroy(rows);
}

int32_t ImportXyz(const wchar_t* fileName, List* made)
{
    std::FILE* file = std::fopen(Utf8FromWide(fileName).c_str(), "rb");
    if (!file) {
        ShowPrompt(MSG_UNREADABLE, "");
        return 0;
    }
    Matrix4 site;
    SiteTransform(&site);
    std::string line;
    int32_t skipped = 0;
    int64_t lineNumber = 0, refused = 0;
    bool ok = made != nullptr && g_document->symbolTemplate != nullptr;
    while (ok && ReadLine(file, &line)) {
        lineNumber++;
        double xyz[3];
        const XyzLine scanned = ScanXyz(line, xyz);
        if (scanned == XYZ_BAD_NUMBER) {
            refused = lineNumber;
            break;
        }
        if (scanned == XYZ_NO_POINT) {
            if (!Blank(line)) skipped++;
            continue;
        }
        SymbolRecord* s = SymbolCopy(g_document->symbolTemplate);
        ok = s && ListAppend(made, s);
        if (!ok) {
            SymbolDestroy(&s);
            break;
        }
        s->position = Vec4{xyz[0], xyz[1], xyz[2], 1};
        Vec4Transform(&s->position, &site);
    }
    std::fclose(file);
    if (!ExchangeImportEnd(made, ok, refused)) return 0;
    if (made->count && skipped) ShowPrompt(MSG_LINES_SKIPPED, std::to_string(skipped).c_str());
    return 1;
}

int32_t ExchangeImportEnd(List* made, bool ok, int64_t refused)
{
    if (!ok || refused) {
        ExchangeDestroyMade(made);
        if (refused) {
            ExchangeRefuseNumber(refused);
        } else {
            ShowPrompt(MSG_UNREADABLE, "");
        }
        return 0;
    }
    if (made->count == 0) ShowPrompt(MSG_NOTHING_OF_ITS_KIND, "");
    return 1;
}

void ExchangeDestroyMade(List* made)
{
    if (!made) return;
    while (made->head) {
        void* e = made->head->item;
        ListRemoveHead(made);
        ElementDestroy(e);
    }
}

void GroupSelectWhere(const char* action, const char* groupName, const char* fieldName, const char* op,
                      const char* value)
{
    if (!g_document || !action || !groupName || !fieldName || !op || !value) return;
    const bool equal = std::strcmp(op, "=") == 0, differ = std::strcmp(op, "!=") == 0, any = std::strcmp(op, "*") == 0;
    if (!equal && !differ && !any) return;
    const int32_t selected = std::strcmp(action, "+") == 0 ? 1 : 0;
    GroupRecord* group = nullptr;
    for (GroupRecord* g : ListItems<GroupRecord>(g_document->groups))
        if (std::strcmp(g->name, groupName) == 0) {
            group = g;
            break;
        }
    if (!group) return ShowPrompt(MSG_NO_SUCH_TAG, groupName);
    int32_t field = -1, k = 0;
    for (const char* name : ListItems<const char>(group->fields)) {
        if (name && std::strcmp(name, fieldName) == 0) {
            field = k;
            break;
        }
        k++;
    }
    // "*" compares nothing, so it needs no field.
    if (field < 0 && !any) return ShowPrompt(MSG_NO_SUCH_TAG, fieldName);
    for (ElementHeader* e : ListItems<ElementHeader>(group->members)) {
        bool match = any;
        if (!any) {
            const char* text =
                e->attributes ? static_cast<const char*>(ListItemAt(e->attributes, static_cast<uint32_t>(field))) : nullptr;
            // A member without that value is neither equal nor different.
            if (!text) continue;
            match = (std::strcmp(text, value) == 0) == equal;
        }
        if (match) e->selected = selected;
    }
}
