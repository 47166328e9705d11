// libFuzzer target of the XYZ point reader.
#include "tests/fuzz/exchange_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = exchange_fuzz::Path(".xyz");
    exchange_fuzz::Spill(path, data, size);
    exchange_fuzz::CheckImport(ImportXyz, path);
    return 0;
}
