/*
 * Turns the open document's solids into IFC text; on the import side it only counts a file's
 * lines. ExportIfc passes WriteIfc as the callback of the exchange layer, and IfcWrite emits the
 * header, the preamble and then one run of entities per solid. A single running counter numbers
 * those entities, and later ones name earlier ones by small offsets from it, so the order of the
 * prints is part of the format. IfcGlobalId makes the identifiers from the document path, a text
 * and the one clock reading taken per export.
 */
#include "model/io/ifc_writer.h"

#include <md5.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "base/list.h"
#include "base/services.h"
#include "geometry/face.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "model/document.h"
#include "model/io/exchange.h"
#include "model/messages.h"
#include "model/text.h"

namespace {

// "Unable to import the file": the IFC import reads the file but brings nothing into the model.
constexpr int32_t MSG_NOTHING_IMPORTED = 36;

// Entities shared by the whole file, numbered below 1000 so that they cannot collide with the
// solids' numbers. IfcWrite names #202, #500 and #911 inside its format strings, so renumbering
// one of these here means changing it there too.
const char* const kPreamble[] = {
    "#100= IFCPROJECT('0xScRe4drECQ4DMSqUjd6d',#110,'Project',$,$,$,$,(#201),#301);",
    "#110= IFCOWNERHISTORY(#111,#115,$,.ADDED.,1320688800,$,$,1320688800);",
    "#111= IFCPERSONANDORGANIZATION(#112,#113,$);",
    "#112= IFCPERSON($,'Quenor','Oskel',$,$,$,$,$);",
    "#113= IFCORGANIZATION($,'Quenor',$,$,$);",
    "#115= IFCAPPLICATION(#113,'1.0','Quenor exported IFC file','Quenor');",
    "#201= IFCGEOMETRICREPRESENTATIONCONTEXT($,'Model',3,1.0E-5,#210,$);",
    "#202= IFCGEOMETRICREPRESENTATIONSUBCONTEXT('Body','Model',*,*,*,*,#201,$,.MODEL_VIEW.,$);",
    "#210= IFCAXIS2PLACEMENT3D(#901,$,$);",
    "#301= IFCUNITASSIGNMENT((#311,#312));",
    "#311= IFCSIUNIT(*,.LENGTHUNIT.,.MILLI.,.METRE.);",
    "#312= IFCCONVERSIONBASEDUNIT(#313,.PLANEANGLEUNIT.,'degree',#314);",
    "#313= IFCDIMENSIONALEXPONENTS(0,0,0,0,0,0,0);",
    "#314= IFCMEASUREWITHUNIT(IFCPLANEANGLEMEASURE(0.017453293),#315);",
    "#315= IFCSIUNIT(*,.PLANEANGLEUNIT.,$,.RADIAN.);",
    "#400= IFCMATERIAL('S235JRG2 beam material');",
    "#500= IFCBUILDING('2FCZDorxHDT8NI01kdXi8P',$,'Building model',$,$,#511,$,$,.ELEMENT.,$,$,$);",
    "#511= IFCLOCALPLACEMENT($,#512);",
    "#512= IFCAXIS2PLACEMENT3D(#901,$,$);",
    "#519= IFCRELAGGREGATES('2YBqaV_8L15eWJ9DA1sGmT',$,$,$,#100,(#500));",
    "#901= IFCCARTESIANPOINT((0.,0.,0.));",
    "#902= IFCDIRECTION((1.,0.,0.));",
    "#903= IFCDIRECTION((0.,1.,0.));",
    "#904= IFCDIRECTION((0.,0.,1.));",
    "#905= IFCDIRECTION((-1.,0.,0.));",
    "#906= IFCDIRECTION((0.,-1.,0.));",
    "#907= IFCDIRECTION((0.,0.,-1.));",
    "#910= IFCAXIS2PLACEMENT3D(#901,$,$);",
    "#911= IFCLOCALPLACEMENT(#511,#910);",
};

// Inverts the result: IfcWrite's 0 for success becomes 1.
int32_t WriteIfc(std::FILE* file, void*) { return IfcWrite(file) == 0 ? 1 : 0; }

}  // namespace

void IfcGlobalIdFromDigest(char out[23], const unsigned char digest[16])
{
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_$";
    // 128 bits as 2 + 21 x 6: the first character carries the top two bits.
    int bit = 0;
    // A digest starting with byte 0xFF gives 3 from its first two bits, written '3', and 63 from
    // the next six, written '$'. The first character is therefore one of '0' to '3'.
    for (int k = 0; k < 22; k++) {
        const int width = k == 0 ? 2 : 6;
        int value = 0;
        // Bits are taken from the most significant end, and bit runs on from one character to the
        // next, so a character may span two digest bytes.
        for (int b = 0; b < width; b++, bit++) value = (value << 1) | ((digest[bit / 8] >> (7 - bit % 8)) & 1);
        out[k] = kAlphabet[value];
    }
    out[22] = '\0';
}

void IfcGlobalId(char out[23], const char* text, long exportTime)
{
    // The line feeds keep the three fields apart: without them "Component_1" at time 23 and
    // "Component_12" at time 3 would hash alike. Equal inputs give equal identifiers, so the text
    // must differ between the entities of one export.
    std::string seed = Utf8FromWide(g_document ? DocumentPath(g_document) : L"");
    seed += '\n';
    seed += text;
    seed += '\n';
    seed += std::to_string(exportTime);
    MD5_CTX context;
    unsigned char digest[16];
    MD5Init(&context);
    MD5Update(&context, reinterpret_cast<const uint8_t*>(seed.data()), seed.size());
    MD5Final(digest, &context);
    IfcGlobalIdFromDigest(out, digest);
}

int32_t IfcWrite(std::FILE* file)
{
    // Read once, so the header's time and the seed of the identifiers agree through the whole
    // file.
    const time_t now = ClockNow();
    std::tm local{};
    localtime_r(&now, &local);
    std::fputs("ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION(('IFC2X_PLATFORM'),'2;1');\n", file);
    std::fprintf(file,
                 "FILE_NAME('Quenor.ifc', '%04d-%02d-%02dT%02d:%02d:%02d', ('Quenor'), ('Quenor Foundation for Field "
                 "Studies'), 'Quenor exported IFC2x3 file', 'Quenor exported IFC2x3 file', 'Quenor exported IFC2x3 "
                 "file');\n",
                 local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    std::fputs("FILE_SCHEMA(('IFC2X3'));\nENDSEC;\nDATA;\n", file);
    for (const char* line : kPreamble) std::fprintf(file, "%s\n", line);

    const Vec4 origin = g_document->currentUser ? g_document->currentUser->origin : Vec4{0, 0, 0, 1};
    // n is the next free entity number and k counts the solids written. A first solid of 4 faces
    // takes 1000 to 1023 for its faces, 1024 to 1027 for shell, brep, representation and shape,
    // 1028 for the proxy and 1029 for the containment; the next solid starts at 1030.
    int32_t n = 1000, k = 0;
    std::vector<int32_t> faces;
    char id[23], text[32];
    for (const SolidRecord* solid : ListItems<const SolidRecord>(g_document->solids)) {
        // Skipped before k advances, so the component names in the file stay consecutive.
        if (!solid->faces || solid->faces->count == 0) continue;
        k++;
        faces.clear();
        for (const FaceRecord* f : ListItems<const FaceRecord>(solid->faces)) {
            const int32_t first = n;
            // Points are not shared between faces: each triangle writes its own three. Coordinates
            // are relative to the user's origin and scaled by 1000, so x = 1.2345 with origin 1
            // becomes 234.50.
            for (const PointNode* p : {f->a, f->b, f->c})
                std::fprintf(file, "#%d = IFCCARTESIANPOINT((%.2f, %.2f, %.2f));\n", n++,
                             (p->position.x - origin.x) * 1000, (p->position.y - origin.y) * 1000,
                             (p->position.z - origin.z) * 1000);
            std::fprintf(file, "#%d = IFCPOLYLOOP((#%d, #%d, #%d));\n", n, first, first + 1, first + 2);
            n++;
            std::fprintf(file, "#%d = IFCFACEOUTERBOUND(#%d, .T.);\n", n, n - 1);
            n++;
            std::fprintf(file, "#%d = IFCFACE((#%d));\n", n, n - 1);
            // Only the face's number is kept; the shell below lists these.
            faces.push_back(n++);
        }
        std::fprintf(file, "#%d = IFCCLOSEDSHELL ((", n++);
        for (size_t j = 0; j < faces.size(); j++) std::fprintf(file, j ? ", #%d" : "#%d", faces[j]);
        std::fputs("));\n", file);
        std::fprintf(file, "#%d = IFCFACETEDBREP (#%d);\n", n, n - 1);
        n++;
        std::fprintf(file, "#%d = IFCSHAPEREPRESENTATION (#202, 'Body', 'Brep', (#%d));\n", n, n - 1);
        n++;
        std::fprintf(file, "#%d = IFCPRODUCTDEFINITIONSHAPE ($, $, (#%d));\n", n, n - 1);
        n++;
        const int32_t proxy = n;
        // The seed uses the entity number, which differs for each solid, while the visible name
        // uses k.
        std::snprintf(text, sizeof text, "Component_%d", proxy + 1);
        IfcGlobalId(id, text, static_cast<long>(now));
        std::fprintf(file, "#%d = IFCBUILDINGELEMENTPROXY ('%s',$,'Component_%d','sample proxy',$,#911,#%d,$,$);\n",
                     proxy, id, k, proxy - 1);
        n++;
        std::snprintf(text, sizeof text, "Container_%d", proxy + 2);
        IfcGlobalId(id, text, static_cast<long>(now));
        std::fprintf(file, "#%d = IFCRELCONTAINEDINSPATIALSTRUCTURE ('%s',$,'Physical model',$,(#%d),#500);\n", n, id,
                     proxy);
        n++;
    }
    std::fputs("ENDSEC;\nEND-ISO-10303-21;\n", file);
    return 0;
}

int32_t IfcCountLines(std::FILE* file)
{
    int32_t lines = 0;
    // Starting as if after a line feed makes an empty file count 0 lines. "a\nb" counts 2, as the
    // unended last line is added after the loop.
    int c = 0, last = '\n';
    while ((c = std::fgetc(file)) != EOF) {
        if (c == '\n') lines++;
        last = c;
    }
    if (last != '\n') lines++;
    std::printf("Line count %d\n", lines);
    return 0;
}

int32_t ExportIfc(const wchar_t* fileName)
{
    const std::string path = Utf8FromWide(fileName);
    if (ExchangeWriteFile(path.c_str(), WriteIfc, nullptr)) return 1;
    ShowPrompt(MSG_UNWRITABLE, "");
    return 0;
}

int32_t ImportIfc(const wchar_t* fileName)
{
    const std::string path = Utf8FromWide(fileName);
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        ShowPrompt(MSG_UNREADABLE, "");
        return 0;
    }
    IfcCountLines(file);
    std::fclose(file);
    ShowPrompt(MSG_NOTHING_IMPORTED, "");
    // The result tells that the file could be opened, not that anything was imported.
    return 1;
}
