#!/usr/bin/env bash
# Installs what is missing, builds what the tests run and runs every test.
# The kernel tests run twice. Under AddressSanitizer/UBSan they look for faults of memory,
# without the tests that limit the address space or make allocations fail (the sanitizer's
# allocator and shadow forbid both), without the checks of the resident set's growth that
# its red zones spoil, and on the first few of the random rounds. In the optimised build
# they run whole: every test, every check, every round. The interface tests, which drive
# the optimised kernel through every window, run in the optimised build.
# Only what the tests run is built: the benchmarks and the application are left to run.sh.
# Every run goes on when an earlier one failed; the script fails when any did. Each phase
# says how long it took, and how much processor time: on a machine others share, the
# processor time over the cores is what the phase takes on a machine of its own.
set -euo pipefail
cd "$(dirname "$0")"
source .ci/deps.sh

jobs="$(nproc)"
screen=(-s "-screen 0 1280x1024x24")
failed=0
times_file="$(mktemp)"
trap 'rm -f "$times_file"' EXIT
# The processor seconds of the commands run so far, into `processor`. Read in this shell,
# through a file: a subshell's count starts at nought.
processor_seconds() {
    local user system t
    times >"$times_file"
    { read -r _ _; read -r user system; } <"$times_file"
    processor=0
    for t in "$user" "$system"; do
        t="${t%%.*}"
        processor=$((processor + 10#${t%%m*} * 60 + 10#${t#*m}))
    done
}
minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
processor_seconds
began=$SECONDS began_processor=$processor
phase_began=$SECONDS phase_processor=$processor
phase_name=""
# Ends the phase under way with its times and starts the one named (none: the last ended).
phase() {
    processor_seconds
    [ -n "$phase_name" ] && echo "-- $phase_name: $(minutes $((SECONDS - phase_began))), processor $(minutes $((processor - phase_processor)))"
    phase_name="$1"
    phase_began=$SECONDS phase_processor=$processor
    [ -z "$1" ] || echo "== $1"
}

phase "packages"
okf_install_deps

phase "includes point down only"
.ci/check_includes.sh || failed=1

phase "build with AddressSanitizer and UBSan (kernel tests)"
okf_build build-asan -DCMAKE_BUILD_TYPE=Debug -DOKF_SANITIZE=ON -DOKF_BUILD_GUI=OFF -DOKF_BUILD_BENCH=OFF
phase "kernel tests under AddressSanitizer and UBSan"
ASAN_OPTIONS=detect_leaks=1 okf_show_failures \
    ctest --test-dir build-asan --output-on-failure --timeout 900 -j "$jobs" -L kernel || failed=1

phase "optimised build (the kernel's and the interface's tests)"
okf_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOKF_BUILD_KERNEL_TESTS=ON -- kernel_tests interface_tests
# Real key presses and clicks reach every window of their display and hold modifiers
# that other tests read, and a screenshot shows whatever window is on screen: those
# tests get a private display and run one at a time.
alone="realinput|screenshot"
phase "tests that press real keys or take screenshots, alone on a display of their own"
okf_show_failures xvfb-run -a "${screen[@]}" \
    ctest --test-dir build --output-on-failure --timeout 900 -L "$alone" --no-tests=error || failed=1
phase "kernel tests, optimised, whole, and all other tests"
run=()
[ -z "${DISPLAY:-}" ] && run=(xvfb-run -a "${screen[@]}")
okf_show_failures "${run[@]}" \
    ctest --test-dir build --output-on-failure --timeout 900 -j "$jobs" -LE "$alone" || failed=1
phase ""
echo "-- in all: $(minutes $((SECONDS - began))), processor $(minutes $((processor - began_processor))) on $jobs cores"
exit "$failed"
