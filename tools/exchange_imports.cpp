#include "tools/exchange_imports.h"

#include "base/list.h"
#include "base/tool_ids.h"
#include "model/io/exchange.h"
#include "tools/commit.h"
#include "tools/element_motion.h"

namespace {

// Links what the reader made and files it as a duplication-like step: undo unlinks the
// elements and the journal frees them with the undone step.
int32_t Record(int32_t (*import)(const wchar_t*, List*), const wchar_t* fileName)
{
    List* made = ListCreate(ListComparePointer, nullptr);
    if (!made) return 0;
    int32_t ok = import(fileName, made);
    if (ok && made->count > 0) {
        Transaction* t = CommitBegin(TOOL_DUPLICATION);
        bool staged = t != nullptr;
        for (void* e : ListItems<void>(made)) staged = staged && CommitAdd(t, e);
        if (staged) {
            CopiesRelink(made, 1);
            ListDestroy(&made);
            CommitPushApplied(t);
            return ok;
        }
        // Nothing of the import enters the document when it cannot be recorded.
        if (t) {
            while (t->objects->head) ListRemoveHead(t->objects);
            TransactionDestroy(&t);
        }
    }
    ExchangeDestroyMade(made);
    ListDestroy(&made);
    return ok;
}

}  // namespace

int32_t ExchangeImportXyz(const wchar_t* fileName) { return Record(ImportXyz, fileName); }

int32_t ExchangeImportShapefile(const wchar_t* fileName) { return Record(ImportShapefile, fileName); }
