// libFuzzer target of the tab-separated table reader (the group import's CSV): every row
// it returns holds texts of at most 255 bytes, none of which reads as a number that is not
// finite, and a cut cell is noted.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tests/fuzz/exchange_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t>& pristine = exchange_fuzz::Pristine();
    const std::string path = exchange_fuzz::Path(".csv");
    exchange_fuzz::Spill(path, data, size);
    List* rows = ListCreate(ListComparePointer, nullptr);
    TabTableNotes notes{0, 0};
    const int32_t read = ImportTabTable(exchange_fuzz::Wide(path).c_str(), rows, &notes);
    if (read != (notes.refusedRow == 0)) std::abort();
    bool longLine = false;
    for (size_t k = 0, start = 0; k <= size; k++)
        if (k == size || data[k] == '\n' || data[k] == '\t') {
            longLine = longLine || k - start > 256;  // a cell of more than 255 bytes (and its \r)
            start = k + 1;
        }
    if (read && longLine && !notes.cutRow) std::abort();
    // Cells of number characters only, read the way strtod reads them, are finite.
    const bool plain = std::memchr(data, 0, size) == nullptr;
    for (List* row : ListItems<List>(rows))
        for (const char* cell : ListItems<const char>(row)) {
            if (std::strlen(cell) > 255) std::abort();
            if (!read || !plain || !*cell || std::strspn(cell, "0123456789.eE+-nNaAiIfFtTyY") != std::strlen(cell)) continue;
            char* end = nullptr;
            const double v = std::strtod(cell, &end);
            if (*end == 0 && !std::isfinite(v)) std::abort();
        }
    TabTableDestroy(&rows);
    if (exchange_fuzz::Encode() != pristine) std::abort();
    return 0;
}
