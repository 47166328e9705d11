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
void BM_JournalRecord(benchmark::State& state)
{
    History history(state.range(0));
    for (auto _ : state) {
        Record();
        UndoTransaction();
    }
    state.counters["per_record"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_JournalRecord)->Arg(10000)->Arg(80000);

void BM_JournalUndoRedo(benchmark::State& state)
{
    History history(state.range(0));
    for (auto _ : state) {
        UndoTransaction();
        ApplyTransaction();
    }
    state.counters["per_pair"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_JournalUndoRedo)->Arg(10000)->Arg(80000);

}  // namespace
