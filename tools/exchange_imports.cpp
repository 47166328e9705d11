#include "tools/exchange_imports.h"

#include "base/list.h"
#include "model/io/exchange.h"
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

}  // namespace

int32_t ExchangeImportXyz(const wchar_t* fileName) { return Record(ImportXyz, fileName); }

int32_t ExchangeImportShapefile(const wchar_t* fileName) { return Record(ImportShapefile, fileName); }
