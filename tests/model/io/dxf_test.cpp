/*
 * Feeds small DXF texts to DxfRead and checks the elements it makes and the prompts it raises,
 * then checks what DxfWrite produces from solids. The reader puts its elements in a list supplied
 * by the caller and leaves the document's own lists alone, so the tests look in a MadeList rather
 * than on the floor. Coordinates pass through the site origin and heading on the way in. A last
 * group of tests covers files that are refused, where nothing is made, and entities that are
 * passed over and counted in one note.
 */
#include "model/io/dxf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "geometry/path.h"
#include "geometry/point_node.h"
#include "geometry/region.h"
#include "geometry/solid.h"
#include "model/curve.h"
#include "model/floor.h"
#include "model/settings.h"
#include "model/slab.h"
#include "model/symbol.h"
#include "tests/model/io/exchange_test_support.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"

namespace {

class DxfTest : public ModelTest {
protected:
    // Receives what Read makes. Tests that loop over cases use a local MadeList instead, so that
    // each count starts at zero.
    MadeList made;
    FakeServices fake;
    // Joins message number and text with a space: message 1251 with text "16" gives "1251 16", and
    // a message with empty text keeps the trailing space, as in "1250 ".
    std::string LastPrompt() const
    {
        return fake.prompts.empty() ? "none" : std::to_string(fake.prompts.back().message) + " " + fake.prompts.back().text;
    }

    int32_t Read(const std::string& text)
    {
        FILE* f = ExchangeOpenBytes(text);
        const int32_t n = DxfRead(f, made.list);
        std::fclose(f);
        return n;
    }

    static std::string Entities(const std::string& body) { return "0\nSECTION\n2\nENTITIES\n" + body + "0\nENDSEC\n0\nEOF\n"; }

    std::string Write()
    {
        char* data = nullptr;
        size_t size = 0;
        FILE* f = open_memstream(&data, &size);
        EXPECT_EQ(DxfWrite(f), 0);
        // The stream settles data and size when it is closed, so they are read after this. The
        // buffer then belongs to the caller, who copies and frees it.
        std::fclose(f);
        std::string text(data, size);
        std::free(data);
        return text;
    }

    // Builds a fan of triangles around v[0]: face 0 uses corners 0, 1, 2 and face 1 uses 0, 2, 3.
    // With four vertices, faces may be at most 2.
    SolidRecord* AddSolid(int32_t faces, double r, double g, double b)
    {
        SolidRecord* s = SolidCreate();
        Vec4 p[4] = {Vec4Make(0, 0, 0), Vec4Make(1, 0, 0), Vec4Make(0, 1, 0), Vec4Make(0, 0, 1)};
        PointNode* v[4];
        for (int32_t i = 0; i < 4; ++i) v[i] = SolidAddVertex(s, &p[i], 0);
        for (int32_t i = 0; i < faces; ++i) SolidAddFace(s, v[0], v[1 + i], v[2 + i]);
        s->colour[0] = r, s->colour[1] = g, s->colour[2] = b;
        ListAppend(g_document->solids, s);
        return s;
    }
};

std::vector<Vec4> Points(const PathRecord* path)
{
    std::vector<Vec4> out;
    for (ListNode* n = path->points->head; n; n = n->next) out.push_back(static_cast<PointNode*>(n->item)->position);
    return out;
}

void ExpectPoint(const Vec4& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
}

TEST(DxfColourTable, GreysThenHuesInDxfOrder)
{
    // The sampled hues keep their ten and change their last digit alike in both tens: 10 becomes
    // 18 and 240 becomes 248, 14 becomes 10 and 244 becomes 240.
    const struct {
        int32_t index, colour;
    } cases[] = {{0, 250}, {1, 250}, {2, 250}, {3, 251}, {4, 251}, {5, 252}, {6, 253}, {7, 254}, {8, 254},
                 {9, 255}, {10, 18}, {11, 16}, {14, 10}, {15, 11}, {19, 19}, {240, 248}, {244, 240}, {249, 249}};
    for (const auto& c : cases) EXPECT_EQ(g_dxfColourTable[c.index], c.colour) << c.index;
}

TEST_F(DxfTest, EntitiesBecomeUnlinkedElementsPlacedByTheSite)
{
    // The origin is added to what is read: the line from x 0 to 1 lands at 5 to 6, and the point
    // (1, 2, 3) at (6, 2, 3).
    g_document->currentUser->origin = Vec4Make(5, 0, 0);
    const uint32_t curvesBefore = floor->curves->count, symbolsBefore = floor->symbols->count;
    ASSERT_EQ(Read(Entities("0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
                            "0\nPOINT\n10\n1\n20\n2\n30\n3\n")),
              2);
    const auto curves = made.OfKind<CurveRecord>(KIND_CURVE);
    ASSERT_EQ(curves.size(), 1u);
    const auto line = Points(curves[0]->path);
    ASSERT_EQ(line.size(), 2u);
    ExpectPoint(line[0], 5, 0, 0);
    ExpectPoint(line[1], 6, 0, 0);
    const auto symbols = made.OfKind<SymbolRecord>(KIND_SYMBOL);
    ASSERT_EQ(symbols.size(), 1u);
    ExpectPoint(symbols[0]->position, 6, 2, 3);
    // The symbol already points to its floor although the floor's list does not hold it yet.
    EXPECT_EQ(symbols[0]->floor, floor);
    // Nothing enters the document before the caller links what was made.
    EXPECT_EQ(floor->curves->count, curvesBefore);
    EXPECT_EQ(floor->symbols->count, symbolsBefore);
}

TEST_F(DxfTest, SiteHeadingTurnsCounterClockwise)
{
    g_siteHeading = PI / 2;
    Read(Entities("0\nPOINT\n10\n1\n20\n0\n30\n0\n"));
    // The heading is global and is reset before the assertions, because a failing ASSERT_EQ leaves
    // the test at once and would pass the turn on to later tests.
    g_siteHeading = 0;
    const auto symbols = made.OfKind<SymbolRecord>(KIND_SYMBOL);
    ASSERT_EQ(symbols.size(), 1u);
    ExpectPoint(symbols[0]->position, 0, 1, 0);
}

TEST_F(DxfTest, PolylinesByFlags)
{
    // A 4 by 3 rectangle. Its vertices carry no z, which then reads as 0.
    const std::string square = "0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n4\n20\n0\n0\nVERTEX\n10\n4\n20\n3\n0\nVERTEX\n10\n0\n20\n3\n";
    const std::string closing = "0\nVERTEX\n10\n0\n20\n0\n";
    // Group 70 decides the kind: 1 (closed) and 8 (3D) give a slab, 0 gives a curve. A vertex
    // equal to its neighbour is dropped, also across the closing end, so the two cases with an
    // extra (0, 0) still have four points.
    const struct {
        const char* name;
        std::string body;
        uint32_t kind;
        size_t points;
    } cases[] = {
        {"closed", "0\nPOLYLINE\n70\n1\n" + square + "0\nSEQEND\n", KIND_SLAB, 4},
        {"open", "0\nPOLYLINE\n70\n0\n" + square + "0\nSEQEND\n", KIND_CURVE, 4},
        {"3D", "0\nPOLYLINE\n70\n8\n" + square + "0\nSEQEND\n", KIND_SLAB, 4},
        // Many programs repeat the first point at the end of a closed polyline.
        {"closed, first point repeated", "0\nPOLYLINE\n70\n1\n" + square + closing + "0\nSEQEND\n", KIND_SLAB, 4},
        {"repeated vertex", "0\nPOLYLINE\n70\n0\n0\nVERTEX\n10\n0\n20\n0\n" + square + "0\nSEQEND\n", KIND_CURVE, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MadeList local;
        FILE* f = ExchangeOpenBytes(Entities(c.body));
        ASSERT_EQ(DxfRead(f, local.list), 1);
        std::fclose(f);
        const PathRecord* path = nullptr;
        if (c.kind == KIND_SLAB) {
            const auto slabs = local.OfKind<SlabRecord>(KIND_SLAB);
            ASSERT_EQ(slabs.size(), 1u);
            ASSERT_EQ(slabs[0]->contours->contours->count, 1u);
            path = static_cast<PathRecord*>(ListItemAt(slabs[0]->contours->contours, 0));
            EXPECT_EQ(path->open, 0);
        } else {
            const auto curves = local.OfKind<CurveRecord>(KIND_CURVE);
            ASSERT_EQ(curves.size(), 1u);
            path = curves[0]->path;
        }
        const auto points = Points(path);
        ASSERT_EQ(points.size(), c.points);
        // Also proves which points were kept: had the doubled first vertex stayed, index 2 would
        // be (4, 0).
        ExpectPoint(points[2], 4, 3, 0);
    }
}

TEST_F(DxfTest, CoordinatesStartAtTheOriginForEachEntity)
{
    // The second POINT gives no z: it is 0, not the 7 the first one left.
    Read(Entities("0\nPOINT\n10\n1\n20\n1\n30\n7\n0\nPOINT\n10\n2\n20\n2\n"));
    const auto symbols = made.OfKind<SymbolRecord>(KIND_SYMBOL);
    ASSERT_EQ(symbols.size(), 2u);
    ExpectPoint(symbols[1]->position, 2, 2, 0);
}

TEST_F(DxfTest, SectionsAndEndsOfFile)
{
    const std::string point = "0\nPOINT\n10\n1\n20\n2\n30\n3\n";
    // Reading covers each ENTITIES section up to the EOF mark, and a POINT in BLOCKS or HEADER
    // makes nothing. The end of the file also completes the last entity: a final value needs no
    // line end, while a lone code without its value adds nothing. The case with two sections cuts
    // the first EOF mark, which would otherwise stop the reader there.
    const struct {
        const char* name;
        std::string text;
        int32_t made;
    } cases[] = {
        {"other sections skipped", "0\nSECTION\n2\nHEADER\n9\n$INSBASE\n10\n9\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nPOINT\n"
                                   "10\n1\n0\nENDSEC\n" + Entities(point), 1},
        {"no entities section", "0\nSECTION\n2\nHEADER\n" + point + "0\nENDSEC\n0\nEOF\n", 0},
        {"two entities sections", Entities(point).substr(0, Entities(point).size() - 6) + Entities(point), 2},
        {"EOF before entities", "0\nEOF\n" + Entities(point), 0},
        {"no EOF marker", "0\nSECTION\n2\nENTITIES\n" + point, 1},
        {"value cut by the end", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n20\n2\n30\n3", 1},
        {"code cut by the end", "0\nSECTION\n2\nENTITIES\n" + point + "3", 1},
        {"CR LF line ends", "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\nPOINT\r\n10\r\n1\r\n0\r\nEOF\r\n", 1},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MadeList local;
        FILE* f = ExchangeOpenBytes(c.text);
        EXPECT_EQ(DxfRead(f, local.list), c.made);
        std::fclose(f);
        EXPECT_EQ(local.list->count, static_cast<uint32_t>(c.made));
    }
    // The table above checks counts alone. This reads the cut file again to see that its last
    // value, the z of 3 without a line end, was really taken and not left at 0.
    MadeList cut;
    const std::string cutText = "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n20\n2\n30\n3";
    FILE* f = ExchangeOpenBytes(cutText);
    DxfRead(f, cut.list);
    std::fclose(f);
    ASSERT_EQ(cut.list->count, 1u);
    ExpectPoint(static_cast<SymbolRecord*>(ListItemAt(cut.list, 0))->position, 1, 2, 3);
}

TEST_F(DxfTest, WritesHeaderAndOneFacePerTriangle)
{
    AddSolid(2, 1, 1, 1);
    AddSolid(1, 0.123, 0.456, 0.789);
    const std::string text = Write();
    // Searching backwards from position 0 can match just there, so this tests how the text begins.
    // A 3DFACE has four corners; a triangle repeats its third, which is why groups 12, 22, 32 and
    // 13, 23, 33 hold the same point.
    EXPECT_EQ(text.rfind("999\nQuenor export\n0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n"
                         "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n8\n1\n62\n255\n10\n0.0000000\n20\n0.0000000\n30\n"
                         "0.0000000\n11\n1.0000000\n21\n0.0000000\n31\n0.0000000\n12\n0.0000000\n22\n1.0000000\n"
                         "32\n0.0000000\n13\n0.0000000\n23\n1.0000000\n33\n0.0000000\n",
                         0),
              0u);
    size_t faces = 0;
    // Two faces of the first solid and one of the second.
    for (size_t at = text.find("3DFACE"); at != std::string::npos; at = text.find("3DFACE", at + 1)) ++faces;
    EXPECT_EQ(faces, 3u);
    // A colour in no palette entry is written as 250.
    EXPECT_NE(text.find("0\n3DFACE\n8\n1\n62\n250\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 15), "0\nENDSEC\n0\nEOF\n");
}

// ezdxf stands for the other programs: what we write it reads without an error, and what
// it writes in an old and a recent version we read.
TEST_F(DxfTest, ExchangesWithEzdxf)
{
    ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty());
    // The quotes keep a path with spaces together as one argument in the shell.
    const std::string script = "/usr/bin/python3 '" + ExchangeTestSource("dxf_clients.py") + "' ";

    AddSolid(2, 1, 0, 0);
    const std::string written = folder.path + "/out.dxf";
    {
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before the audit opens it.
        std::ofstream(written) << Write();
    }
    EXPECT_EQ(ExchangeRun(script + "audit '" + written + "'"), "0 2\n");

    // The path given is a prefix for the names read back below, in-r12.dxf and in-r2010.dxf. The
    // output of the run is not looked at; a failure to write shows when the files are opened.
    ExchangeRun(script + "write '" + folder.path + "/in'");
    for (const char* version : {"r12", "r2010"}) {
        SCOPED_TRACE(version);
        MadeList local;
        FILE* f = std::fopen((folder.path + "/in-" + version + ".dxf").c_str(), "r");
        ASSERT_NE(f, nullptr);
        DxfRead(f, local.list);
        std::fclose(f);
        const auto curves = local.OfKind<CurveRecord>(KIND_CURVE);
        const auto symbols = local.OfKind<SymbolRecord>(KIND_SYMBOL);
        const auto slabs = local.OfKind<SlabRecord>(KIND_SLAB);
        // The LINE, the POINT, the closed 2D and the 3D polyline; the LWPOLYLINE is passed over.
        ASSERT_EQ(curves.size(), 1u);
        ASSERT_EQ(symbols.size(), 1u);
        ASSERT_EQ(slabs.size(), 2u);
        ExpectPoint(symbols[0]->position, 2, 3, 4);
        // Slabs come in the order of the file: first the rectangle, then the 3D polyline with
        // three points.
        const auto rectangle = Points(static_cast<PathRecord*>(ListItemAt(slabs[0]->contours->contours, 0)));
        ASSERT_EQ(rectangle.size(), 4u);
        ExpectPoint(rectangle[2], 4, 3, 0);
        EXPECT_EQ(Points(static_cast<PathRecord*>(ListItemAt(slabs[1]->contours->contours, 0))).size(), 3u);
    }
}

// A coordinate of an imported entity that is not finite or lies beyond the extent refuses the
// whole file, naming its line: nothing of it is made, not even what came before.
TEST_F(DxfTest, BadCoordinatesRefuseTheFileNamingTheLine)
{
    const std::string point = "0\nPOINT\n10\n1\n20\n2\n30\n3\n";  // lines 5 to 12, after the section's head
    const struct {
        const char* name;
        std::string body;
        int32_t made;
        const char* prompt;
    } cases[] = {
        {"nan in a LINE", point + "0\nLINE\n10\nnan\n20\n0\n11\n1\n21\n0\n", 0, "1251 16"},
        {"inf y", point + "0\nLINE\n10\n0\n20\ninf\n11\n1\n21\n0\n", 0, "1251 18"},
        {"1e999 z of a POINT", "0\nPOINT\n10\n1\n20\n2\n30\n1e999\n", 0, "1251 12"},
        {"-infinity in a VERTEX", "0\nPOLYLINE\n70\n1\n0\nVERTEX\n10\n-infinity\n20\n0\n0\nSEQEND\n", 0, "1251 12"},
        {"beyond the extent", "0\nPOINT\n10\n100000000.5\n20\n0\n", 0, "1251 8"},
        {"second point of a LINE", "0\nLINE\n10\n0\n20\n0\n11\n-2e8\n21\n0\n", 0, "1251 12"},
        {"bad number cut by the end of the file", "0\nPOINT\n10\nnan\n", 0, "1251 8"},
        // The extent itself is a coordinate; an entity that is not imported refuses nothing.
        {"at the extent", "0\nPOINT\n10\n-100000000\n20\n100000000\n", 1, "none"},
        {"nan in an ARC that is left out", point + "0\nARC\n10\nnan\n40\n1\n", 1, "1252 ARC 1"},
        {"nan in a POLYLINE's own point", "0\nPOLYLINE\n70\n0\n10\nnan\n0\nVERTEX\n10\n1\n0\nSEQEND\n", 1, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MadeList local;
        // The fake belongs to the fixture and gathers prompts over all cases, so it is emptied to
        // keep an earlier prompt from answering for this one.
        fake.prompts.clear();
        // The body gets no ENDSEC or EOF, so its last entity is completed, and checked, at the end
        // of the file.
        FILE* f = ExchangeOpenBytes("0\nSECTION\n2\nENTITIES\n" + c.body);
        EXPECT_EQ(DxfRead(f, local.list), c.made);
        std::fclose(f);
        EXPECT_EQ(local.list->count, static_cast<uint32_t>(c.made));
        EXPECT_EQ(LastPrompt(), c.prompt);
        for (void* e : ListItems<void>(local.list)) {
            // The list may hold curves too, as in the POLYLINE case, so the kind is tested before
            // the cast.
            if (ElementDescriptorFor(e)->kind != KIND_SYMBOL) continue;
            const Vec4& p = static_cast<SymbolRecord*>(e)->position;
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
    }
}

// A file that is no DXF, or holds nothing the reader takes, says that nothing was imported;
// entities of kinds the reader does not take are counted in one note after the import.
TEST_F(DxfTest, SaysWhatWasNotImported)
{
    std::string random;
    // A fixed formula gives the same bytes on every run. The factor is odd, so 256 steps pass
    // through all byte values, zeros and line ends included.
    for (int i = 0; i < 500; ++i) random += static_cast<char>((i * 7919 + 13) % 256);
    std::string manyKinds;
    for (const char* kind : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "J"}) manyKinds += std::string("0\n") + kind + "\n";
    // Message 1250 stands for a file with nothing to take or to name, and 1252 lists what was
    // passed over, even when nothing was made. Kinds appear in the order first met, so the second
    // ARC adds to the count ahead of TEXT. Each unprintable byte of a name becomes a question
    // mark.
    const struct {
        const char* name;
        std::string text;
        int32_t made;
        const char* prompt;
    } cases[] = {
        {"empty", "", 0, "1250 "},
        {"plain text", "Dear reader,\nthis is a letter.\n", 0, "1250 "},
        {"random bytes", random, 0, "1250 "},
        {"no entities section", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n", 0, "1250 "},
        {"empty entities section", Entities(""), 0, "1250 "},
        {"what current programs write",
         Entities("0\nLWPOLYLINE\n90\n2\n10\n0\n20\n0\n10\n1\n20\n1\n0\nARC\n10\n0\n0\nTEXT\n1\nhi\n0\nARC\n"
                  "0\nINSERT\n2\nDOOR\n"),
         0, "1252 LWPOLYLINE 1, ARC 2, TEXT 1, INSERT 1"},
        {"some taken, some not", Entities("0\nPOINT\n10\n1\n0\nCIRCLE\n10\n0\n40\n1\n"), 1, "1252 CIRCLE 1"},
        {"kinds beyond those named", Entities(manyKinds), 0, "1252 A 1, B 1, C 1, D 1, E 1, F 1, G 1, H 1, +3"},
        {"names that are not printable", Entities("0\nX\x01\xff\n"), 0, "1252 X?? 1"},
        {"taken kinds say nothing", Entities("0\nPOLYLINE\n70\n0\n0\nVERTEX\n10\n1\n0\nSEQEND\n"), 1, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MadeList local;
        fake.prompts.clear();
        FILE* f = ExchangeOpenBytes(c.text);
        EXPECT_EQ(DxfRead(f, local.list), c.made);
        std::fclose(f);
        EXPECT_EQ(LastPrompt(), c.prompt);
        // Several kinds left out must still share one prompt, and sound files may raise none.
        EXPECT_LE(fake.prompts.size(), 1u) << "one note after the import";
    }
}

}  // namespace
