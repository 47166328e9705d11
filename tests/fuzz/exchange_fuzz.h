#pragma once
// Shared by the fuzz targets of the exchange readers: the bytes become a file, the reader
// runs on it, and whatever it makes or refuses, the document stays byte for byte as it was.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/list.h"
#include "model/document.h"
#include "model/io/exchange.h"
#include "model/io/project_file.h"
#include "tests/fuzz/exchange_made_check.h"
#include "tests/model/io/project_fixture.h"

namespace exchange_fuzz {

inline std::vector<uint8_t> Encode()
{
    ProjectOut out;
    ProjectFileEncode(&out);
    return out.bytes;
}

// The fixture project, once, and its bytes.
inline const std::vector<uint8_t>& Pristine()
{
    static std::vector<uint8_t> pristine;
    if (pristine.empty()) {
        DocumentCreate(0);
        NewDocument();
        ProjectFixturePopulate();
        pristine = Encode();
    }
    return pristine;
}

// A file of this process for the given extension ("" for a stem).
inline std::string Path(const char* extension)
{
    return "/tmp/okf_exchange_fuzz_" + std::to_string(getpid()) + extension;
}

inline void Spill(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

inline std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Runs an import on the file, checks what it made, and drops it, as a caller that records
// nothing would.
inline void CheckImport(int32_t (*import)(const wchar_t*, List*), const std::string& path)
{
    const std::vector<uint8_t>& pristine = Pristine();
    List* made = ListCreate(ListComparePointer, nullptr);
    import(Wide(path).c_str(), made);
    if (Encode() != pristine) {
        std::fprintf(stderr, "reading the file changed the document\n");
        std::abort();
    }
    for (const void* e : ListItems<const void>(made)) CheckElement(e);
    ExchangeDestroyMade(made);
    ListDestroy(&made);
}

}  // namespace exchange_fuzz
