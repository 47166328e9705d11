// Writes the seed corpora of the DXF and 3DS fuzz targets into the two folders named.
#include <cstdio>
#include <string>

#include "tests/model/io/mesh_3ds_builder.h"

namespace {

int32_t Save(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return 1;
    using namespace mesh3ds;
    const std::string dxf = std::string(argv[1]) + "/", tds = std::string(argv[2]) + "/";
    const std::string square = "0\nVERTEX\n10\n0\n20\n0\n0\nVERTEX\n10\n4\n20\n0\n0\nVERTEX\n10\n4\n20\n3\n0\nVERTEX\n10\n0\n20\n0\n";
    int32_t ok = Save(dxf + "entities.dxf", "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                                            "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n0\nPOINT\n10\n1\n20\n2\n30\n3\n"
                                            "0\nPOLYLINE\n70\n1\n" + square + "0\nSEQEND\n0\nPOLYLINE\n70\n0\n" + square +
                                            "0\nSEQEND\n0\nENDSEC\n0\nEOF\n");
    ok &= Save(tds + "cube.3ds", File(Material("red", 255, 0, 0) + Object("cube", Cube(), "red"),
                                      Chunk(0xB000, Chunk(0xB008, Dword(0)))));
    ok &= Save(tds + "two.3ds", File(Object("a", Cube()) + Chunk(0x4000, Name("camera") + Chunk(0x4700, std::string(32, '\0'))) +
                                     Object("b", Cube())));
    return ok ? 0 : 1;
}
