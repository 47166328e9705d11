// libFuzzer target of the DXF reader: any text makes only records the caller owns, none with
// a coordinate that is not finite or lies beyond the extent.
#include "model/element_kind.h"
#include "model/io/dxf.h"
#include "tests/fuzz/exchange_made_check.h"
#include "tests/fuzz/exchange_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ExchangeFuzzOne(data, size, DxfRead, ElementDestroy, exchange_fuzz::CheckElement);
    return 0;
}
