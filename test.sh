#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# The kernel tests run under AddressSanitizer/UBSan; the interface tests, which drive the
# optimised kernel through every window, run in the optimised build.
# Every run goes on when an earlier one failed; the script fails when any did.
set -euo pipefail
cd "$(dirname "$0")"
source .ci/deps.sh
okf_install_deps

jobs="$(nproc)"
screen=(-s "-screen 0 1280x1024x24")
failed=0

echo "== includes point down only"
.ci/check_includes.sh || failed=1

okf_build build-asan -DCMAKE_BUILD_TYPE=Debug -DOKF_SANITIZE=ON -DOKF_BUILD_GUI=OFF -DOKF_BUILD_BENCH=OFF
echo "== kernel tests under AddressSanitizer and UBSan"
ASAN_OPTIONS=detect_leaks=1 okf_show_failures \
    ctest --test-dir build-asan --output-on-failure --timeout 900 -j "$jobs" -L kernel || failed=1

okf_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOKF_BUILD_KERNEL_TESTS=OFF
# Real key presses and clicks reach every window of their display and hold modifiers
# that other tests read, and a screenshot shows whatever window is on screen: those
# tests get a private display and run one at a time.
alone="realinput|screenshot"
echo "== tests that press real keys or take screenshots, alone on a display of their own"
okf_show_failures xvfb-run -a "${screen[@]}" \
    ctest --test-dir build --output-on-failure --timeout 900 -L "$alone" --no-tests=error || failed=1
echo "== all other tests"
run=()
[ -z "${DISPLAY:-}" ] && run=(xvfb-run -a "${screen[@]}")
okf_show_failures "${run[@]}" \
    ctest --test-dir build --output-on-failure --timeout 900 -j "$jobs" -LE "$alone" || failed=1
exit "$failed"
