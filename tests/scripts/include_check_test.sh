#!/usr/bin/env bash
# The include check refuses an include that points up or sideways and passes one that
# points down: one file and one include a case, each in a throwaway tree.
set -uo pipefail
check="$(dirname "$0")/../../.ci/check_includes.sh"
errors=0
# file | included path | 0 passes, 1 refused
while IFS='|' read -r file include expected; do
    tree="$(mktemp -d)"
    mkdir -p "$tree/$(dirname "$file")"
    printf '#include <vector>\n#include "%s"\n' "$include" > "$tree/$file"
    output="$(bash "$check" "$tree")"
    status=$?
    rm -rf "$tree"
    if [ "$status" != "$expected" ]; then
        echo "FAILED: $file including $include gave $status, expected $expected: $output"
        errors=1
    elif [ "$expected" = 1 ] && [[ "$output" != "$file:2: "* ]]; then
        echo "FAILED: the refusal does not name $file:2: $output"
        errors=1
    fi
done <<'CASES'
geometry/solid.h|base/list.h|0
model/wall.cpp|geometry/solid.h|0
tools/journal.cpp|model/document.h|0
script/script_eval.cpp|base/services.h|0
mainwindow/desk.cpp|tools/journal.h|0
script/qoConsole.cpp|mainwindow/desk.h|0
base/list.h|geometry/vector.h|1
geometry/path.h|model/list.h|1
model/io/project_file.cpp|tools/journal.h|1
model/document.cpp|script/script_runner.h|1
tools/journal.cpp|script/script_eval.h|1
script/script_eval.cpp|tools/journal.h|1
script/script_eval.cpp|script/qoConsole.h|1
tools/tool_snap.cpp|app/application.h|1
app/application.cpp|mainwindow/desk.h|0
app/status_services.cpp|model/document.h|0
mainwindow/desk.cpp|app/application.h|1
views/plan_view.cpp|app/status_services.h|1
inspector/parameter_page.h|app/forwarders.h|1
pages/physics/mask_page.cpp|app/view_refresh.h|1
reports/report_page.cpp|app/application.h|1
script/qoConsole.cpp|app/application.h|1
model/document.cpp|app/application.h|1
CASES
exit "$errors"
