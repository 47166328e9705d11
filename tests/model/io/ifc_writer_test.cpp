// IFC export: entity numbering, millimetres about the site origin, identifiers, the fixed
// header and preamble, and a real reader (web-ifc) that opens what we write.
#include "model/io/ifc_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <ctime>
#include <regex>
#include <set>
#include <string>

#include "base/list.h"
#include "geometry/point_node.h"
#include "geometry/solid.h"
#include "geometry/solid_primitives.h"
#include "model/io/exchange.h"
#include "tests/model/io/exchange_support.h"
#include "tests/model/model_fixture.h"
#include "tests/support/fake_services.h"

namespace {

// Exports documents built in memory to a temporary file and checks the text that comes back. A
// test fills g_document->solids, may set the clock in fake, then calls Export, which writes path
// and returns its contents; GlobalIds picks identifiers out of such text. The import test goes the
// other way, placing text at path and reading the prompts that fake recorded. The web-ifc test
// passes the exported file to node, so the file stays on disk until TearDown.
class IfcWriterTest : public ModelTest {
protected:
    FakeServices fake;
    // The process id keeps test processes running side by side from writing over each other's
    // file.
    std::string path = ::testing::TempDir() + "ifc_writer_test_" + std::to_string(getpid()) + ".ifc";

    void TearDown() override
    {
        std::remove(path.c_str());
        ModelTest::TearDown();
    }
    std::string Export()
    {
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value;
        // after a failed export the path is still read.
        EXPECT_EQ(ExportIfc(Wide(path).c_str()), 1);
        return Slurp(path);
    }
    // Returns the identifiers in file order, two for each solid written: its proxy's and its
    // relation's. Preamble entities such as "#100= IFCPROJECT(" are not matched.
    static std::vector<std::string> GlobalIds(const std::string& text)
    {
        std::vector<std::string> ids;
        static const std::regex id(R"(#\d+ = IFC(BUILDINGELEMENTPROXY|RELCONTAINEDINSPATIALSTRUCTURE) \('([^']*)')");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it)
            ids.push_back((*it)[2]);
        return ids;
    }
};

TEST_F(IfcWriterTest, SolidsAreNumberedFromAThousandInMillimetresAboutTheSiteOrigin)
{
    SolidRecord* tetra = SolidCreateTetrahedron(1);
    // With the site origin at x = 1 this corner is written as (1.5 - 1) * 1000 = 500.00 and 0.2 *
    // 1000 = 200.00.
    ListItemAs<PointNode>(tetra->vertices, 0)->position = Vec4{1.5, 0, 0.2, 1};
    ListAppend(g_document->solids, tetra);
    ListAppend(g_document->solids, SolidCreate());  // no faces: writes nothing, not counted
    ListAppend(g_document->solids, SolidCreateBox(1, 1, 1, 0));
    g_document->currentUser->origin = Vec4{1, 0, 0, 1};
    // The numbers below hold for four faces only.
    ASSERT_EQ(tetra->faces->count, 4u);
    const std::string text = Export();
    // A face takes six numbers: three points, loop, bound and face, so the faces end at 1005,
    // 1011, 1017 and 1023. Six more close the solid, 1024 to 1029, and the next solid's first
    // point must follow at 1030.
    for (const char* line :
         {"\n#1003 = IFCPOLYLOOP((#1000, #1001, #1002));\n", "\n#1004 = IFCFACEOUTERBOUND(#1003, .T.);\n",
          "\n#1005 = IFCFACE((#1004));\n", "\n#1024 = IFCCLOSEDSHELL ((#1005, #1011, #1017, #1023));\n",
          "\n#1025 = IFCFACETEDBREP (#1024);\n", "\n#1026 = IFCSHAPEREPRESENTATION (#202, 'Body', 'Brep', (#1025));\n",
          "\n#1027 = IFCPRODUCTDEFINITIONSHAPE ($, $, (#1026));\n",
          "',$,'Component_1','sample proxy',$,#911,#1027,$,$);\n",
          "',$,'Physical model',$,(#1028),#500);\n#1030 = IFCCARTESIANPOINT((", "',$,'Component_2','sample proxy',",
          "((500.00, 0.00, 200.00));\n", "\nENDSEC;\nEND-ISO-10303-21;\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // Only the text up to the quote is compared, as the identifier after it depends on the time
    // and the path.
    EXPECT_NE(text.find("\n#1028 = IFCBUILDINGELEMENTPROXY ('"), std::string::npos);
    EXPECT_NE(text.find("\n#1029 = IFCRELCONTAINEDINSPATIALSTRUCTURE ('"), std::string::npos);
    // The box of 12 faces follows: 6 x 12 + 6 numbers from 1030.
    EXPECT_NE(text.find("\n#1107 = IFCRELCONTAINEDINSPATIALSTRUCTURE ('"), std::string::npos);
    EXPECT_EQ(text.find("#1108 "), std::string::npos);
    // Two components, though the list holds three solids: the empty one takes neither a number nor
    // a name.
    EXPECT_EQ(text.find("Component_3"), std::string::npos);
}

TEST_F(IfcWriterTest, AnEmptySolidListWritesHeaderPreambleAndClosingOnly)
{
    // A fixed clock makes the stamp predictable; it is formatted in local time, so the test holds
    // in any time zone.
    fake.now = 1700000000;
    std::tm local{};
    localtime_r(&fake.now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "'%Y-%m-%dT%H:%M:%S'", &local);
    const std::string text = Export();
    EXPECT_EQ(text.substr(0, 27), "ISO-10303-21;\nHEADER;\nFILE_");
    EXPECT_NE(text.find(std::string("FILE_NAME('Quenor.ifc', ") + stamp + ", ('Quenor')"), std::string::npos);
    // The header's descriptions are the words other programs show for the file.
    EXPECT_EQ(text.find("expoted"), std::string::npos);
    EXPECT_NE(text.find("'Quenor exported IFC2x3 file', 'Quenor exported IFC2x3 file', 'Quenor exported IFC2x3 file'"),
              std::string::npos);
    EXPECT_NE(text.find("FILE_SCHEMA(('IFC2X3'));\nENDSEC;\nDATA;\n#100= IFCPROJECT("), std::string::npos);
    const std::string closing = "\n#911= IFCLOCALPLACEMENT(#511,#910);\nENDSEC;\nEND-ISO-10303-21;\n";
    EXPECT_EQ(text.substr(text.size() - closing.size()), closing);
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    // Seven lines up to DATA, 29 of preamble and two of closing; a solid's line slipping in would
    // change the sum.
    EXPECT_EQ(lines, 7u + 29u + 2u);
}

// GlobalIds are 22 characters of IFC's alphabet carrying all 128 bits of the digest, and
// differ between entities, exports and projects; the same export at the same time is the same.
TEST_F(IfcWriterTest, GlobalIdsAreValidAndUniquePerExport)
{
    // 22 characters and the terminating null.
    char id[23];
    const unsigned char zeros[16] = {}, ones[16] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                                    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    IfcGlobalIdFromDigest(id, zeros);
    EXPECT_STREQ(id, "0000000000000000000000");
    IfcGlobalIdFromDigest(id, ones);
    // 22 characters of six bits could hold 132 bits, so the first carries just the top two of the
    // 128 and cannot go beyond 3.
    EXPECT_STREQ(id, "3$$$$$$$$$$$$$$$$$$$$$");
    // 0x41 is 01 000001 in binary: the last six bits give 1, and the six before them give 1 again.
    const unsigned char low[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x41};
    IfcGlobalIdFromDigest(id, low);
    EXPECT_STREQ(id, "0000000000000000000011") << "the last bits are kept";

    ListAppend(g_document->solids, SolidCreateTetrahedron(1));
    ListAppend(g_document->solids, SolidCreateTetrahedron(2));
    fake.now = 1700000000;
    const std::string first = Export();
    EXPECT_EQ(Export(), first);
    fake.now += 1;
    const std::string later = Export();
    // The clock stays where the later export had it, so only the path can make these identifiers
    // differ.
    DocumentSetPath(g_document, L"/elsewhere/project.okf");
    const std::string elsewhere = Export();
    std::set<std::string> all;
    for (const std::string& text : {first, later, elsewhere}) {
        const std::vector<std::string> ids = GlobalIds(text);
        ASSERT_EQ(ids.size(), 4u);
        for (const std::string& g : ids) {
            EXPECT_TRUE(std::regex_match(g, std::regex("[0-3][0-9A-Za-z_$]{21}"))) << g;
            all.insert(g);
        }
    }
    // Three exports of four identifiers each; one shared within or between exports would make the
    // set smaller.
    EXPECT_EQ(all.size(), 12u);
}

TEST_F(IfcWriterTest, ImportCountsLinesAndSaysItImportsNothing)
{
    struct Case {
        const char* text;
        const char* printed;
    } cases[] = {{"a\nb\nc\n", "Line count 3\n"}, {"a\nb\nc", "Line count 3\n"}, {"", "Line count 0\n"}};
    // A solid already in the document shows that the import neither adds nor removes any.
    ListAppend(g_document->solids, SolidCreateTetrahedron(1));
    for (const Case& c : cases) {
        Spill(path, c.text);
        // Cleared for each case, so that the prompt checked below comes from this import.
        fake.prompts.clear();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(ImportIfc(Wide(path).c_str()), 1);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed);
        ASSERT_FALSE(fake.prompts.empty());
        EXPECT_EQ(fake.prompts.back().message, 36);
        EXPECT_EQ(g_document->solids->count, 1u);
    }
    // With the file gone the import returns 0 and gives a different prompt.
    std::remove(path.c_str());
    EXPECT_EQ(ImportIfc(Wide(path).c_str()), 0);
    EXPECT_EQ(fake.prompts.back().message, 17);
}

// web-ifc, an IFC reader of its own, opens the export and finds every product and face, and
// triangulates each brep into as many triangles as it has faces.
TEST_F(IfcWriterTest, ExportOpensInWebIfc)
{
    ListAppend(g_document->solids, SolidCreateTetrahedron(1));
    ListAppend(g_document->solids, SolidCreateBox(2, 1, 3, 0));
    SolidRecord* sphere = SolidCreateSphere(1, 10, 6);
    ListAppend(g_document->solids, sphere);
    const size_t faces = 4 + 12 + sphere->faces->count;
    Export();
    const std::string dir = OKF_NODE_DIR;
    int status = 0;
    std::string log;
    // The package is installed only when the folder lacks it; otherwise status keeps its 0 and the
    // check below passes.
    if (!std::ifstream(dir + "/node_modules/web-ifc/package.json").good())
        log = RunCommand("npm install --prefix '" + dir + "' --no-audit --no-fund --loglevel=error web-ifc@0.0.78", &status);
    ASSERT_EQ(status, 0) << "npm must install web-ifc: " << log;
    // The script resolves the package from the folder it runs in.
    Spill(dir + "/web_ifc_count.cjs", Slurp(std::string(OKF_TEST_SOURCE_DIR) + "/web_ifc_count.cjs"));
    const std::string out = RunCommand("node '" + dir + "/web_ifc_count.cjs' '" + path + "'", &status);
    ASSERT_EQ(status, 0) << out;
    // Takes the last line alone, whatever was printed before it: the search starts at size - 2 to
    // skip the final newline, and with no earlier newline npos + 1 is 0, the whole output.
    EXPECT_EQ(out.substr(out.rfind('\n', out.size() - 2) + 1),
              "3 " + std::to_string(faces) + " 3 " + std::to_string(faces) + "\n");
}

}  // namespace
