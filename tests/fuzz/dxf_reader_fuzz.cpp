// libFuzzer target of the DXF reader: any text makes only records the caller owns.
#include "model/element_kind.h"
#include "model/io/dxf.h"
#include "tests/fuzz/exchange_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ExchangeFuzzOne(data, size, DxfRead, ElementDestroy);
    return 0;
}
