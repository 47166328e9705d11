// Recording into the undo journal with the record-then-apply idiom of the tools, behind
// a history of 10,000 and 80,000 transactions: one recording, one undo and one redo
// should cost the same however long the history is.
#include <benchmark/benchmark.h>

#include "model/document.h"
#include "tools/journal.h"

namespace {

void Record()
{
    Transaction* t = TransactionCreate();
    t->type = 73;  // owns nothing, has no handler: only the journal's own work is timed
    JournalPush(t);
    ApplyTransaction();
}

struct History {
    explicit History(int64_t n)
    {
        DocumentCreate(0);
        JournalInstall();
        for (int64_t k = 0; k < n; k++) Record();
    }
    ~History() { DocumentDestroy(); }
};

// Each recording is undone again, so that the next one drops it: the history keeps its
// length.
void RecordThenUndo()
{
    Record();
    UndoTransaction();
}

void UndoThenRedo()
{
    UndoTransaction();
    ApplyTransaction();
}

// The time of one step is printed under the name of what it does.
void BM_Journal(benchmark::State& state, void (*step)(), const char* name)
{
    History history(state.range(0));
    for (auto _ : state) step();
    state.counters[name] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK_CAPTURE(BM_Journal, record, RecordThenUndo, "per_record")->Arg(10000)->Arg(80000);
BENCHMARK_CAPTURE(BM_Journal, undo_redo, UndoThenRedo, "per_pair")->Arg(10000)->Arg(80000);

}  // namespace
