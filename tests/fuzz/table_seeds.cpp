// Writes seed corpora of the table readers' fuzz targets: XYZ lines, tab tables and
// shapefiles of points, arcs and rings (packed as the shapefile target reads them).
#include <shapefil.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Shapes(const std::string& out, const char* name, int type, int parts, const int* starts, int n, const double* x,
            const double* y)
{
    const std::string stem = out + "/" + name;
    SHPHandle h = SHPCreate(stem.c_str(), type);
    if (!h) return;
    for (int k = 0; k < 2; k++) {
        SHPObject* o = SHPCreateObject(type, -1, parts, starts, nullptr, n, x, y, nullptr, nullptr);
        SHPWriteObject(h, -1, o);
        SHPDestroyObject(o);
    }
    SHPClose(h);
    const std::string shp = Read(stem + ".shp"), shx = Read(stem + ".shx");
    std::string packed(4, '\0');
    for (int k = 0; k < 4; k++) packed[k] = static_cast<char>((shp.size() >> (8 * k)) & 0xff);
    Write(stem, packed + shp + shx);
    std::remove((stem + ".shp").c_str());
    std::remove((stem + ".shx").c_str());
}

}  // namespace

// exchange_seeds XYZ_DIR CSV_DIR SHP_DIR
int main(int argc, char** argv)
{
    if (argc < 4) return 1;
    Write(std::string(argv[1]) + "/points", "1 2 3\n4.5 -6e3 7\r\n2500123.456 1200456.789 312.125\nx y z\n");
    Write(std::string(argv[2]) + "/table", "name\tsize\n\ta\t\nb\t\t2\r\n");
    const int starts[] = {0, 5};
    const double x[] = {0, 0, 4, 4, 0, 1, 2, 2, 1, 1}, y[] = {0, 4, 4, 0, 0, 1, 1, 2, 2, 1};
    Shapes(argv[3], "polygons", SHPT_POLYGON, 2, starts, 10, x, y);
    Shapes(argv[3], "arcs", SHPT_ARC, 2, starts, 10, x, y);
    Shapes(argv[3], "points", SHPT_POINT, 0, nullptr, 1, x, y);
    return 0;
}
