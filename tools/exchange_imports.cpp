#include "tools/exchange_imports.h"

#include <cstdio>

#include "base/list.h"
#include "base/services.h"
#include "geometry/solid.h"
#include "model/io/dxf.h"
#include "model/io/exchange.h"
#include "model/io/mesh_3ds.h"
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

// Opens the file for a reader of streams; message 17 when it cannot.
std::FILE* OpenForImport(const wchar_t* fileName)
{
    std::FILE* file = std::fopen(ExchangeUtf8Path(fileName).c_str(), "rb");
    if (!file) ShowPrompt(17, "");
    return file;
}

}  // namespace

int32_t ExchangeImportXyz(const wchar_t* fileName) { return Record(ImportXyz, fileName); }

int32_t ExchangeImportShapefile(const wchar_t* fileName) { return Record(ImportShapefile, fileName); }

int32_t ExchangeImportDxf(const wchar_t* fileName)
{
    std::FILE* file = OpenForImport(fileName);
    if (!file) return 0;
    List* made = ListCreate(ListComparePointer, nullptr);
    if (made && DxfRead(file, made) > 0) ImportCommit(made, nullptr);
    std::fclose(file);
    if (!made) return 0;
    ExchangeDestroyMade(made);
    ListDestroy(&made);
    return 1;
}

int32_t ExchangeImport3ds(const wchar_t* fileName)
{
    std::FILE* file = OpenForImport(fileName);
    if (!file) return 0;
    List* made = ListCreate(ListComparePointer, nullptr);
    if (made && Read3dsMeshes(file, made) > 0) ImportCommit(nullptr, made);
    std::fclose(file);
    if (!made) return 0;
    for (ListNode* n = made->head; n; n = n->next) {
        SolidRecord* solid = static_cast<SolidRecord*>(n->item);
        SolidDestroy(&solid);
    }
    ListDestroy(&made);
    return 1;
}
