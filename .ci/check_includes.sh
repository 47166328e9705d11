#!/usr/bin/env bash
# Includes point down only: base <- geometry <- model <- tools, script <- the interface's
# windows <- app. Fails, naming each offending line, when a folder includes one above it
# or beside it (tools and script stand side by side and reach each other only through
# seams). The application owns the main window and hands it out: no window folder
# (mainwindow, views, inspector, pages, reports, script/qo*) includes app.
# Usage: check_includes.sh [source root]; the root defaults to the repository.
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 2
folders=()
for f in base geometry model tools script app mainwindow views inspector pages reports; do
    [ -d "$f" ] && folders+=("$f")
done
grep -rnE --include='*.h' --include='*.cpp' --include='*.c' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
    "${folders[@]}" | awk '
    # A path'"'"'s layer; script/qo* are windows and belong to the interface.
    function layer(p) {
        if (p ~ /^app\//) return "app"
        if (p ~ /^base\//) return "base"
        if (p ~ /^geometry\//) return "geometry"
        if (p ~ /^model\//) return "model"
        if (p ~ /^tools\//) return "tools"
        if (p ~ /^script\/qo/) return "interface"
        if (p ~ /^script\//) return "script"
        if (p ~ /^(mainwindow|views|inspector|pages|reports)\//) return "interface"
        return ""
    }
    BEGIN {
        # What each layer may include besides itself.
        allowed["geometry"] = " base "
        allowed["model"] = " base geometry "
        allowed["tools"] = " base geometry model "
        allowed["script"] = " base geometry model "
        allowed["interface"] = " base geometry model tools script "
        allowed["app"] = " base geometry model tools script interface "
        status = 0
    }
    {
        file = $0; sub(/:.*/, "", file)
        rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
        target = rest; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
        from = layer(file); to = layer(target)
        if (from == "" || to == "" || from == to) next
        if (index(allowed[from], " " to " ") == 0) {
            printf "%s:%s: %s includes %s: %s\n", file, line, from, to, target
            status = 1
        }
    }
    END {
        if (status == 0) print "includes point down only"
        exit status
    }'
