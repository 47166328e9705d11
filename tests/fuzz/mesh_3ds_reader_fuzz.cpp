// libFuzzer target of the 3DS reader: any bytes end, within the file, in solids the caller
// owns, none with a vertex that is not finite or lies beyond the extent.
#include "geometry/solid.h"
#include "model/io/mesh_3ds.h"
#include "tests/fuzz/exchange_made_check.h"
#include "tests/fuzz/exchange_reader_fuzz.h"

namespace {

void DestroySolid(void* record)
{
    SolidRecord* s = static_cast<SolidRecord*>(record);
    SolidDestroy(&s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ExchangeFuzzOne(data, size, Read3dsMeshes, DestroySolid, exchange_fuzz::CheckSolid);
    return 0;
}
