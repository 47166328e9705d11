#!/usr/bin/env bash
# test.sh shows a failing test's output in full and fails with it, without a line per
# passing test: checked on a throwaway CTest folder with one passing and one failing test.
set -uo pipefail
source "$(dirname "$0")/../../.ci/deps.sh"
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
errors=0
fail() { echo "FAILED: $*"; errors=1; }

# Runs the tests of `folder` through okf_show_failures; sets `output` and `status`.
run() {
    output="$(okf_show_failures ctest --test-dir "$folder" --output-on-failure -j 2)"
    status=$?
}

cat > "$folder/CTestTestfile.cmake" <<'TESTS'
add_test(passes "/bin/sh" "-c" "echo fine")
add_test(fails "/bin/sh" "-c" "i=1; while [ $i -le 60 ]; do echo failure-line-$i; i=$((i+1)); done; exit 3")
TESTS
run
[ "$status" -ne 0 ] || fail "a failing test left the status at 0"
for i in $(seq 1 60); do
    grep -qx "failure-line-$i" <<<"$output" || fail "line $i of the failing test's output is missing"
done
grep -q "passes .*Passed" <<<"$output" && fail "the passing test has a line of its own"
grep -q "Start" <<<"$output" && fail "a test's start has a line of its own"
grep -q "50% tests passed, 1 tests failed out of 2" <<<"$output" || fail "the summary line is missing"

cat > "$folder/CTestTestfile.cmake" <<'TESTS'
add_test(passes "/bin/sh" "-c" "echo fine")
TESTS
run
[ "$status" -eq 0 ] || fail "a passing run returned $status"
grep -q "100% tests passed, 0 tests failed out of 1" <<<"$output" || fail "the summary line is missing"
grep -q "passes .*Passed" <<<"$output" && fail "the passing test has a line of its own"

[ "$errors" -eq 0 ] && echo "okf_show_failures: every check passed"
exit "$errors"
