// libFuzzer target of the project file reader: any bytes either open (or merge) as a project
// or are refused, and a refusal, for a fault of the file or for want of memory while
// building, leaves the document byte for byte as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "model/document.h"
#include "model/io/project_file.h"
#include "model/messages.h"
#include "tests/model/io/project_fixture.h"

namespace {

std::vector<uint8_t> Encode()
{
    ProjectOut out;
    ProjectFileEncode(&out);
    return out.bytes;
}

void Reset()
{
    NewDocument();
    ProjectFixturePopulate();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    static std::vector<uint8_t> pristine;
    if (!ready) {
        DocumentCreate(0);
        Reset();
        pristine = Encode();
        ready = true;
    }
    const int32_t language = g_language;
    // Both modes: the first byte after the signature chooses, so the corpus reaches both.
    const int32_t merge = size > 32 && (data[32] & 0x80) ? 1 : 0;
    // The last byte (the script's, in a whole file) may cut the building pass short at one of
    // its first appends, as memory running out would: that read too must change nothing.
    if (size > 32 && (data[size - 1] & 0x80)) g_projectReadFailAt = 1 + (data[size - 1] & 0x7f);
    if (ProjectFileReadBytes(data, size, merge, L"/tmp/fuzz.okf") == 1) {
        g_language = language;
        Reset();
        pristine = Encode();
        return 0;
    }
    if (Encode() != pristine) {
        std::fprintf(stderr, "a refused file changed the document\n");
        std::abort();
    }
    return 0;
}
