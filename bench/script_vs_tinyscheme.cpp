// The interpreter against TinyScheme and Guile 3.0: two classic call-heavy programs,
// fib(25) and tak(18, 12, 6), a loop, and two list-heavy programs.
//
// Fib25 and Tak18_12_6 time our evaluation in this process against TinyScheme as a
// child process with the program on its standard input, its start-up (an empty
// program) taken off; ratio is ours / TinyScheme (below 1: faster than TinyScheme).
//
// The whole-run cases time a small script from process start to end on both sides:
// this program re-runs itself with --run-script, so that our side pays for starting
// the interpreter as TinyScheme does; they also report each side's page faults.
//
// The CPU cases run each program as a whole process beside Guile 3.0 (and TinyScheme
// where it can hold the program): the CPU time of the children, less that of an empty
// program on the same side, so that start-up is counted apart (and shown on its own).
// ratio_guile is ours / Guile.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "script/script_cell.h"
#include "script/script_runner.h"

namespace {

const char* const kTinyScheme = "/usr/bin/tinyscheme";

struct Program {
    const char* ours;
    const char* call;
    const char* scheme;
};

const Program kFib = {
    "(عرف (fib n) (إذا (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))",
    "(fib 25)",
    "(define (fib n) (if (< n 2) n (+ (fib (- n 1)) (fib (- n 2)))))\n(display (fib 25))\n(newline)\n",
};

const Program kTak = {
    "(state (tak x y z) (if (< y x) (tak (tak (- x 1) y z) (tak (- y 1) z x) (tak (- z 1) x y)) z))",
    "(tak 18 12 6)",
    "(define (tak x y z) (if (< y x) (tak (tak (- x 1) y z) (tak (- y 1) z x) (tak (- z 1) x y)) z))\n"
    "(display (tak 18 12 6))\n(newline)\n",
};

// Small scripts as typed in the console: one call, and a loop that makes garbage.
const Program kSmall = {
    "(state (sq x) (* x x)) (sq 12)",
    nullptr,
    "(define (sq x) (* x x))\n(display (sq 12))\n(newline)\n",
};

const Program kLoop = {
    "(state (count n) (if (= n 0) 0 (count (- n 1)))) (count 100000)",
    nullptr,
    "(define (count n) (if (= n 0) 0 (count (- n 1))))\n(display (count 100000))\n(newline)\n",
};

// List-heavy programs: long lists built, reversed and summed; a merge sort. The
// language's pair constructor gives the empty list for a pair onto the empty list, so
// both sides push through a small procedure.
const Program kLists = {
    "(state (push x l) (if (منعدم؟ l) (_ x) (ثنائي x l)))"
    "(state (build n acc) (if (= n 0) acc (build (- n 1) (push n acc))))"
    "(state (sum l acc) (if (منعدم؟ l) acc (sum (فضل l) (+ acc (قبل l)))))"
    "(state (rounds k t) (if (= k 0) t (rounds (- k 1) (+ t (sum (عكس (build 200000 (_))) 0)))))",
    "(rounds 10 0)",
    "(define (push x l) (if (null? l) (list x) (cons x l)))\n"
    "(define (build n acc) (if (= n 0) acc (build (- n 1) (push n acc))))\n"
    "(define (sum l acc) (if (null? l) acc (sum (cdr l) (+ acc (car l)))))\n"
    "(define (rounds k t) (if (= k 0) t (rounds (- k 1) (+ t (sum (reverse (build 200000 '())) 0)))))\n"
    "(display (rounds 10 0))\n(newline)\n",
};

const Program kSort = {
    "(state (push x l) (if (منعدم؟ l) (_ x) (ثنائي x l)))"
    "(state (gen n s acc) (if (= n 0) acc (gen (- n 1) (% (+ (* s 1103) 12345) 65536) (push s acc))))"
    "(state (split l a b) (if (منعدم؟ l) (_ a b) (split (فضل l) (push (قبل l) b) a)))"
    "(state (merge a b acc) (if (منعدم؟ a) (ضم (عكس acc) b) (if (منعدم؟ b) (ضم (عكس acc) a)"
    " (if (< (قبل a) (قبل b)) (merge (فضل a) b (push (قبل a) acc)) (merge a (فضل b) (push (قبل b) acc))))))"
    "(state (msort l) (if (منعدم؟ l) l (if (منعدم؟ (فضل l)) l"
    " (allow ((p (split l (_) (_)))) (merge (msort (قبل p)) (msort (قبل (فضل p))) (_))))))"
    "(state (rounds k t) (if (= k 0) t (rounds (- k 1) (+ t (قبل (msort (gen 50000 k (_))))))))",
    "(rounds 5 0)",
    "(define (push x l) (if (null? l) (list x) (cons x l)))\n"
    "(define (gen n s acc) (if (= n 0) acc (gen (- n 1) (modulo (+ (* s 1103) 12345) 65536) (push s acc))))\n"
    "(define (split l a b) (if (null? l) (list a b) (split (cdr l) (push (car l) b) a)))\n"
    "(define (merge a b acc) (if (null? a) (append (reverse acc) b) (if (null? b) (append (reverse acc) a)\n"
    " (if (< (car a) (car b)) (merge (cdr a) b (push (car a) acc)) (merge a (cdr b) (push (car b) acc))))))\n"
    "(define (msort l) (if (null? l) l (if (null? (cdr l)) l\n"
    " (let ((p (split l '() '()))) (merge (msort (car p)) (msort (car (cdr p))) '())))))\n"
    "(define (rounds k t) (if (= k 0) t (rounds (- k 1) (+ t (car (msort (gen 50000 k '())))))))\n"
    "(display (rounds 5 0))\n(newline)\n",
};

const char* const kGuile = "guile-3.0";

const char* s_self = nullptr;  // this program, to re-run it as a child

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Wall time of a TinyScheme child fed `text` on its standard input; negative when it cannot run.
double RunTinyScheme(const std::string& text)
{
    std::string command = std::string(kTinyScheme) + " - > /dev/null 2>&1";
    auto start = std::chrono::steady_clock::now();
    FILE* child = popen(command.c_str(), "w");
    if (!child) return -1.0;
    fwrite(text.data(), 1, text.size(), child);
    int status = pclose(child);
    double seconds = Seconds(start);
    return status == 0 ? seconds : -1.0;
}

struct ChildRun {
    double seconds = -1.0;  // wall time
    double cpu = 0.0;       // user and system time of the child, steadier on a loaded machine
    long faults = 0;
};

// Starts argv with `input` on its standard input and its output discarded, or its error
// output written to the file `errors`; waits for it.
ChildRun RunChild(const std::vector<const char*>& argv, const std::string& input, const char* errors = nullptr)
{
    ChildRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], 0);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors ? errors : "/dev/null", O_WRONLY | O_TRUNC, 0);
    std::vector<char*> args;
    for (const char* a : argv) args.push_back(const_cast<char*>(a));
    args.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[0]);
    if (spawned == 0 && !input.empty()) {
        // A short write shows in the child's exit status.
        ssize_t written = write(pipeFds[1], input.data(), input.size());
        (void)written;
    }
    close(pipeFds[1]);
    if (spawned != 0) return run;
    int status = 0;
    struct rusage usage = {};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    double seconds = Seconds(start);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return run;
    run.seconds = seconds;
    run.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
              1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    run.faults = usage.ru_minflt + usage.ru_majflt;
    return run;
}

void CompareWholeRun(benchmark::State& state, const Program& program)
{
    double ours = 0.0, theirs = 0.0, ourCpu = 0.0, theirCpu = 0.0;
    long ourFaults = 0, theirFaults = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        ChildRun mine = RunChild({s_self, "--run-script", program.ours}, "");
        ChildRun other = RunChild({kTinyScheme, "-"}, program.scheme);
        if (mine.seconds < 0) {
            state.SkipWithError("the child run of this program failed");
            return;
        }
        if (other.seconds < 0) {
            state.SkipWithError("tinyscheme is not installed (Debian package tinyscheme)");
            return;
        }
        state.SetIterationTime(mine.seconds);
        ours += mine.seconds;
        theirs += other.seconds;
        ourCpu += mine.cpu;
        theirCpu += other.cpu;
        ourFaults += mine.faults;
        theirFaults += other.faults;
        ++rounds;
    }
    if (rounds == 0) return;
    double n = static_cast<double>(rounds);
    state.counters["ours_ms"] = 1000.0 * ours / n;
    state.counters["tinyscheme_ms"] = 1000.0 * theirs / n;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0.0;
    state.counters["ours_cpu_ms"] = 1000.0 * ourCpu / n;
    state.counters["tinyscheme_cpu_ms"] = 1000.0 * theirCpu / n;
    state.counters["ours_faults"] = static_cast<double>(ourFaults) / n;
    state.counters["tinyscheme_faults"] = static_cast<double>(theirFaults) / n;
}

void Compare(benchmark::State& state, const Program& program)
{
    if (!g_scriptGlobalEnv) ScriptInitKeywords();
    ScriptInstallServices();
    g_scriptConsoleSink = nullptr;
    ScriptEvaluateScript(program.ours, 0);

    double ours = 0.0, theirs = 0.0;
    int64_t rounds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ScriptEvaluateScript(program.call, 0);
        double mine = Seconds(start);
        state.SetIterationTime(mine);
        double full = RunTinyScheme(program.scheme);
        double empty = RunTinyScheme("");
        if (full < 0 || empty < 0) {
            state.SkipWithError("tinyscheme is not installed (Debian package tinyscheme)");
            return;
        }
        ours += mine;
        theirs += full > empty ? full - empty : 0.0;
        ++rounds;
    }
    if (rounds == 0) return;
    state.counters["ours_ms"] = 1000.0 * ours / static_cast<double>(rounds);
    state.counters["tinyscheme_ms"] = 1000.0 * theirs / static_cast<double>(rounds);
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0.0;
}

// The program as one text of our language: its definitions, then its call.
std::string OurText(const Program& program)
{
    std::string text = program.ours;
    if (program.call) text += std::string(" ") + program.call;
    return text;
}

// A file holding `text` for Guile, removed with the object.
struct SchemeFile {
    char path[32] = "/tmp/okf_bench_XXXXXX";
    explicit SchemeFile(const std::string& text)
    {
        int fd = mkstemp(path);
        if (fd < 0) {
            path[0] = 0;
            return;
        }
        bool whole = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        close(fd);
        if (!whole) path[0] = 0;
    }
    ~SchemeFile()
    {
        if (path[0]) unlink(path);
    }
};

// Whether the file holds `words`.
bool Says(const char* path, const char* words)
{
    FILE* file = fopen(path, "r");
    if (!file) return false;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    fclose(file);
    return text.find(words) != std::string::npos;
}

ChildRun RunGuile(const SchemeFile& file)
{
    if (!file.path[0]) return ChildRun{};
    return RunChild({kGuile, "--no-auto-compile", "-q", file.path}, "");
}

void CompareCpu(benchmark::State& state, const Program& program)
{
    const std::string ours = OurText(program);
    SchemeFile full(program.scheme);
    SchemeFile empty("");
    double ourCpu = 0.0, ourStart = 0.0, guileCpu = 0.0, guileStart = 0.0, tinyCpu = 0.0;
    long ourFaults = 0;
    bool tinyOk = true;
    int64_t rounds = 0;
    for (auto _ : state) {
        ChildRun mine = RunChild({s_self, "--run-script", ours.c_str()}, "");
        ChildRun mineEmpty = RunChild({s_self, "--run-script", ""}, "");
        ChildRun guile = RunGuile(full);
        ChildRun guileEmpty = RunGuile(empty);
        if (mine.seconds < 0 || mineEmpty.seconds < 0) {
            state.SkipWithError("the child run of this program failed");
            return;
        }
        if (guile.seconds < 0 || guileEmpty.seconds < 0) {
            state.SkipWithError("guile-3.0 is not installed (Debian package guile-3.0)");
            return;
        }
        // TinyScheme runs out of memory on the long list programs ("No memory!" on its
        // error output, with a success status): it is left out there.
        if (tinyOk) {
            SchemeFile said("");
            ChildRun tiny = RunChild({kTinyScheme, "-"}, program.scheme, said.path[0] ? said.path : nullptr);
            ChildRun tinyEmpty = RunChild({kTinyScheme, "-"}, "");
            tinyOk = tiny.seconds >= 0 && tinyEmpty.seconds >= 0 && said.path[0] && !Says(said.path, "No memory");
            tinyCpu += tinyOk ? std::max(0.0, tiny.cpu - tinyEmpty.cpu) : 0.0;
        }
        state.SetIterationTime(std::max(1e-9, mine.cpu - mineEmpty.cpu));
        ourCpu += std::max(0.0, mine.cpu - mineEmpty.cpu);
        ourStart += mineEmpty.cpu;
        guileCpu += std::max(0.0, guile.cpu - guileEmpty.cpu);
        guileStart += guileEmpty.cpu;
        ourFaults += mine.faults;
        ++rounds;
    }
    if (rounds == 0) return;
    double n = static_cast<double>(rounds);
    state.counters["ours_cpu_ms"] = 1000.0 * ourCpu / n;
    state.counters["guile_cpu_ms"] = 1000.0 * guileCpu / n;
    state.counters["ratio_guile"] = guileCpu > 0 ? ourCpu / guileCpu : 0.0;
    state.counters["ours_start_ms"] = 1000.0 * ourStart / n;
    state.counters["guile_start_ms"] = 1000.0 * guileStart / n;
    state.counters["ours_faults"] = static_cast<double>(ourFaults) / n;
    if (tinyOk) {
        state.counters["tinyscheme_cpu_ms"] = 1000.0 * tinyCpu / n;
        state.counters["ratio_tinyscheme"] = tinyCpu > 0 ? ourCpu / tinyCpu : 0.0;
    }
}

void BM_Fib25(benchmark::State& state) { Compare(state, kFib); }
void BM_Tak18_12_6(benchmark::State& state) { Compare(state, kTak); }
void BM_WholeRunSmall(benchmark::State& state) { CompareWholeRun(state, kSmall); }
void BM_WholeRunLoop(benchmark::State& state) { CompareWholeRun(state, kLoop); }
void BM_CpuFib25(benchmark::State& state) { CompareCpu(state, kFib); }
void BM_CpuTak18_12_6(benchmark::State& state) { CompareCpu(state, kTak); }
void BM_CpuLoop(benchmark::State& state) { CompareCpu(state, kLoop); }
void BM_CpuLists(benchmark::State& state) { CompareCpu(state, kLists); }
void BM_CpuSort(benchmark::State& state) { CompareCpu(state, kSort); }

}  // namespace

BENCHMARK(BM_Fib25)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Tak18_12_6)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WholeRunSmall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_WholeRunLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_CpuFib25)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CpuTak18_12_6)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CpuLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CpuLists)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CpuSort)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// With --run-script TEXT the program is the child of a whole-run case: it starts the
// interpreter, evaluates TEXT and ends.
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--run-script") == 0) {
        // The text is UTF-8 (Arabic names), decoded by the C library's multibyte functions.
        setlocale(LC_CTYPE, "C.UTF-8");
        ScriptInitKeywords();
        ScriptEvaluateScript(argv[2], 0);
        return 0;
    }
    s_self = argv[0];
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
