#!/usr/bin/env bash
# The price check refuses a charge of the kernel's work that passes a number of its own, alone
# or in arithmetic, through the seam or any of its wrappers, and passes one that names its
# price, charges a unit, or lies in a comment, a string, a declaration or outside the kernel:
# one file and one line a case, all in one throwaway tree checked once, and the passing cases
# alone in another.
set -uo pipefail
check="$(dirname "$0")/../../.ci/check_prices.py"
errors=0
tree="$(mktemp -d)"
passing="$(mktemp -d)"
trap 'rm -rf "$tree" "$passing"' EXIT
expected=()
n=0
# file | line | 0 passes, 1 refused
while IFS='|' read -r file line refused; do
    n=$((n + 1))
    # Each case a file of its own, its name kept but for a number; the prices' own file as it is.
    name="$(dirname "$file")/$n.$(basename "$file")"
    [ "$file" = base/work_prices.h ] && name="$file"
    for root in "$tree" "$passing"; do
        [ "$root" = "$passing" ] && [ "$refused" = 1 ] && continue
        mkdir -p "$root/$(dirname "$name")"
        printf '#include "base/work_prices.h"\n%s\n' "$line" > "$root/$name"
    done
    [ "$refused" = 1 ] && expected+=("$name:2")
done <<'CASES'
geometry/framed_cut.cpp|    Charge(meter, 4);|1
geometry/framed_cut.cpp|    Charge(meter, 4 * cuts.number_of_faces());|1
geometry/solid.cpp|        if (meter.Step(6)) return 0;|1
geometry/solid_section.cpp|    ChargeAhead(meter, 400 * static_cast<uint64_t>(mesh.faces.size()));|1
geometry/slab_caps.cpp|        if (meter && meter->Step(tried / 8)) return Order::TRY;|1
geometry/pair_table.h|            if (meter && meter->StepInBatches(batch >> 2)) return false;|1
geometry/solid_boolean.cpp|        if (meter && ++walked % 64 == 0) BooleanCharge(meter, walked % 64);|1
model/junction_walk.h|    if (WorkShouldStop(0x40)) return;|1
script/script_primitives.cpp|    if (!ScriptWork(n * (n - 1) / 2)) return nullptr;|1
script/script_runner.cpp|    ScriptCharge(2.5e3, bytes);|1
tools/wall_tool.cpp|    RegionCharge(meter, 12u);|1
base/work.h|    bool Step(uint64_t units = 1);|0
geometry/framed_cut.cpp|    Charge(meter, EXACT_FACE_COPY_WORK * cuts.number_of_faces());|0
geometry/framed_cut.cpp|    Charge(meter, 1);|0
geometry/solid.cpp|        if (meter.Step(1 + v->neighbours->count)) return 0;|0
geometry/solid_section.cpp|    // Charge(meter, 4) would be a literal charge|0
script/script_runner.cpp|    ScriptCharge(0, 64);|0
script/script_runner.cpp|    Note("Step(4)");|0
geometry/solid.cpp|    const double half = 0.5 * Step(width);|0
base/work_prices.h|constexpr uint64_t X = 4; bool y = Step(4);|0
app/app.cpp|    meter.Step(4);|0
CASES
output="$(python3 "$check" "$tree")"
status=$?
[ "$status" = 1 ] || { echo "FAILED: the cases gave $status, expected 1: $output"; errors=1; }
named="$(printf '%s\n' "$output" | grep -o '^[^ ]*:2' | sort)"
wanted="$(printf '%s\n' "${expected[@]}" | sort)"
if [ "$named" != "$wanted" ]; then
    echo "FAILED: refused"
    echo "$named"
    echo "expected"
    echo "$wanted"
    errors=1
fi
output="$(python3 "$check" "$passing")"
status=$?
[ "$status" = 0 ] || { echo "FAILED: the passing cases gave $status: $output"; errors=1; }
exit $errors
