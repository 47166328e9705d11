// libFuzzer target of the tab-separated table reader (the group import's CSV): every row
// it returns holds texts of at most 255 bytes.
#include <cstring>

#include "tests/fuzz/exchange_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t>& pristine = exchange_fuzz::Pristine();
    const std::string path = exchange_fuzz::Path(".csv");
    exchange_fuzz::Spill(path, data, size);
    List* rows = ListCreate(ListComparePointer, nullptr);
    ImportTabTable(exchange_fuzz::Wide(path).c_str(), rows);
    for (List* row : ListItems<List>(rows))
        for (const char* cell : ListItems<const char>(row))
            if (std::strlen(cell) > 255) std::abort();
    TabTableDestroy(&rows);
    if (exchange_fuzz::Encode() != pristine) std::abort();
    return 0;
}
