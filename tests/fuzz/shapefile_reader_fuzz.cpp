// libFuzzer target of the shapefile import. The input is a .shp and its .shx index: four
// bytes (little-endian) give the length of the .shp part, the rest is the index.
#include "tests/fuzz/exchange_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4) return 0;
    size_t shp = data[0] | data[1] << 8 | data[2] << 16 | static_cast<size_t>(data[3]) << 24;
    if (shp > size - 4) shp = size - 4;
    const std::string stem = exchange_fuzz::Path("");
    exchange_fuzz::Spill(stem + ".shp", data + 4, shp);
    exchange_fuzz::Spill(stem + ".shx", data + 4 + shp, size - 4 - shp);
    exchange_fuzz::CheckImport(ImportShapefile, stem + ".shp");
    return 0;
}
