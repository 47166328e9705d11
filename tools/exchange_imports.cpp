#include "tools/exchange_imports.h"

#include <cstdio>

#include "base/list.h"
#include "base/services.h"
#include "geometry/solid.h"
#include "model/io/dxf.h"
#include "model/io/exchange.h"
#include "model/io/mesh_3ds.h"
#include "model/text.h"
#include "tools/import_commit.h"

namespace {

// What the reader made enters the document as one import step (see ImportCommit).
int32_t Record(int32_t (*import)(const wchar_t*, List*), const wchar_t* fileName)
{
    List* made = ListCreate(ListComparePointer, nullptr);
    if (!made) return 0;
    int32_t ok = import(fileName, made);
    if (ok && made->count > 0) ImportCommit(made, nullptr);
    ExchangeDestroyMade(made);
    ListDestroy(&made);
    return ok;
}

void DestroySolids(List* made)
{
    while (made->head) {
        SolidRecord* solid = static_cast<SolidRecord*>(made->head->item);
        ListRemoveHead(made);
        SolidDestroy(&solid);
    }
}

// A reader of an open file: what it made (elements, or solids) enters the document as
// one import step. Message 17 when the file cannot be opened.
int32_t RecordFile(const wchar_t* fileName, int32_t (*read)(std::FILE*, List*), bool solids)
{
    std::FILE* file = std::fopen(Utf8FromWide(fileName).c_str(), "rb");
    if (!file) {
        ShowPrompt(17, "");
        return 0;
    }
    List* made = ListCreate(ListComparePointer, nullptr);
    if (made && read(file, made) > 0) ImportCommit(solids ? nullptr : made, solids ? made : nullptr);
    std::fclose(file);
    if (!made) return 0;
    if (solids) {
        DestroySolids(made);
    } else {
        ExchangeDestroyMade(made);
    }
    ListDestroy(&made);
    return 1;
}

}  // namespace

int32_t ExchangeImportXyz(const wchar_t* fileName) { return Record(ImportXyz, fileName); }

int32_t ExchangeImportShapefile(const wchar_t* fileName) { return Record(ImportShapefile, fileName); }

int32_t ExchangeImportDxf(const wchar_t* fileName) { return RecordFile(fileName, DxfRead, false); }

int32_t ExchangeImport3ds(const wchar_t* fileName) { return RecordFile(fileName, Read3dsMeshes, true); }
