#pragma once
// What the DXF and 3DS fuzz targets share: any bytes read into records that the caller
// owns, never into the document, which stays byte for byte as it was.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/list.h"
#include "model/document.h"
#include "model/io/project_file.h"
#include "tests/model/io/project_fixture.h"

inline std::vector<uint8_t> ExchangeFuzzDocument()
{
    ProjectOut out;
    ProjectFileEncode(&out);
    return out.bytes;
}

// Runs read over the bytes as a file, checks what it made with check, frees it with destroy,
// and aborts when the document changed.
inline void ExchangeFuzzOne(const uint8_t* data, size_t size, int32_t (*read)(FILE*, List*), void (*destroy)(void*),
                            void (*check)(const void*))
{
    static bool ready = false;
    static std::vector<uint8_t> pristine;
    if (!ready) {
        DocumentCreate(0);
        ProjectFixturePopulate();
        pristine = ExchangeFuzzDocument();
        ready = true;
    }
    FILE* f = std::tmpfile();
    if (!f) return;
    if (size) std::fwrite(data, 1, size, f);
    std::rewind(f);
    List* made = ListCreate(nullptr, nullptr);
    read(f, made);
    std::fclose(f);
    for (ListNode* n = made->head; n; n = n->next) check(n->item);
    for (ListNode* n = made->head; n; n = n->next) destroy(n->item);
    ListDestroy(&made);
    if (ExchangeFuzzDocument() != pristine) {
        std::fprintf(stderr, "a read changed the document\n");
        std::abort();
    }
}
