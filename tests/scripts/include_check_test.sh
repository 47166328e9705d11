#!/usr/bin/env bash
# The include check refuses an include that points up or sideways (between the kernel's
# tools and script, between the windows under the main window, or between the physics
# and planning pages) and passes one that points down: one file and one include a case,
# each in a throwaway tree.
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
script_windows/qoConsole.cpp|mainwindow/desk.h|1
script_windows/qoConsole.cpp|widgets/texts.h|0
inspector/inspector_form.cpp|widgets/texts.h|0
inspector/inspector_form.cpp|web/plugin_exchanges.h|0
pages/planning/planning_pages.cpp|widgets/gl/gl_view.h|0
pages/planning/group_page.cpp|widgets/chart_text.h|0
pages/planning/optimal_page.cpp|pages/planning/grid_model.h|0
pages/physics/mask_chart.cpp|pages/physics/sky_mask.h|0
pages/planning/optimal_page.cpp|pages/physics/optimisation_chart.h|1
pages/physics/mask_chart.cpp|pages/planning/grid_model.h|1
widgets/gl/gl_view.cpp|widgets/texts.h|0
web/plugin_client.cpp|widgets/report_html.h|0
mainwindow/desk.cpp|pages/physics/mask_chart.h|0
base/list.h|geometry/vector.h|1
geometry/path.h|model/list.h|1
model/io/project_file.cpp|tools/journal.h|1
model/document.cpp|script/script_runner.h|1
tools/journal.cpp|script/script_eval.h|1
script/script_eval.cpp|tools/journal.h|1
script/script_eval.cpp|script_windows/qoConsole.h|1
inspector/inspector_form.cpp|mainwindow/texts.h|1
inspector/web_forms.cpp|reports/report_html.h|1
pages/planning/group_page.cpp|views/distribution_key.h|1
views/layout_canvas.h|pages/planning/planning_canvas.h|1
reports/qo_printout.cpp|views/layout_sheet.h|1
script_windows/qoScriptPage.cpp|inspector/settings_forms.h|1
widgets/value_pictures.cpp|pages/physics/composite_tables.h|1
widgets/gl/gl_view.cpp|views/floor_canvas.h|1
widgets/texts.cpp|web/plugin_client.h|1
web/plugin_exchanges.cpp|inspector/web_forms.h|1
model/document.cpp|widgets/texts.h|1
tools/tool_snap.cpp|app/application.h|1
app/application.cpp|mainwindow/desk.h|0
app/status_services.cpp|model/document.h|0
mainwindow/desk.cpp|app/application.h|1
views/plan_view.cpp|app/status_services.h|1
inspector/parameter_page.h|app/forwarders.h|1
pages/physics/mask_page.cpp|app/view_refresh.h|1
reports/report_page.cpp|app/application.h|1
script_windows/qoConsole.cpp|app/application.h|1
model/document.cpp|app/application.h|1
CASES
# A window filed in a kernel folder is refused by its name, whatever it includes.
tree="$(mktemp -d)"
mkdir -p "$tree/script"
printf '#include "base/list.h"\n' > "$tree/script/qoConsole.cpp"
output="$(bash "$check" "$tree")"
status=$?
rm -rf "$tree"
if [ "$status" != 1 ] || [[ "$output" != "script/qoConsole.cpp: a window in the kernel folder script"* ]]; then
    echo "FAILED: a window in script/ gave $status: $output"
    errors=1
fi
exit "$errors"
