#!/usr/bin/env bash
# Includes point down only, through these layers (a folder may include its own files and
# any layer below it):
#   app > mainwindow > views, inspector, pages, reports, script_windows > web > widgets
#   > tools, script > model > geometry > base
# Folders that share a layer stand side by side and never include each other (tools and
# script, and the windows under the main window): what they share lives below them, and
# an owner or a port hands one what it needs of another. widgets/gl belongs to widgets;
# the pages' sub-folders (physics, planning) are siblings in the pages' layer. A window
# (a qo* file) never lives in a kernel folder. Fails, naming each offending line.
# Usage: check_includes.sh [source root]; the root defaults to the repository.
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 2
folders=()
for f in base geometry model tools script widgets web views inspector pages reports script_windows mainwindow app; do
    [ -d "$f" ] && folders+=("$f")
done
[ ${#folders[@]} -eq 0 ] && { echo "includes point down only"; exit 0; }
status=0
# No window in the kernel.
for f in base geometry model tools script; do
    [ -d "$f" ] || continue
    while IFS= read -r window; do
        echo "$window: a window in the kernel folder $f"
        status=1
    done < <(find "$f" -name 'qo*' -type f | sort)
done
grep -rnE --include='*.h' --include='*.cpp' --include='*.c' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' \
    "${folders[@]}" | awk -v status="$status" '
    # A path'"'"'s folder, as the layers see it.
    function folder(p) {
        if (p ~ /^model\/io\//) return "model"
        if (p ~ /^widgets\//) return "widgets"
        if (match(p, /^pages\/[^\/]+\//)) return substr(p, 1, RLENGTH - 1)
        if (p ~ /^pages\//) return "pages"
        if (match(p, /^(base|geometry|model|tools|script|web|views|inspector|reports|script_windows|mainwindow|app)\//))
            return substr(p, 1, RLENGTH - 1)
        return ""
    }
    # The pages'"'"' sub-folders share the layer of the pages.
    function rankOf(f) { return f ~ /^pages/ ? rank["pages"] : rank[f] }
    BEGIN {
        split("base geometry model tools script widgets web views inspector pages reports script_windows mainwindow app", names, " ")
        split("0 1 2 3 3 4 5 6 6 6 6 6 7 8", ranks, " ")
        for (i in names) rank[names[i]] = ranks[i] + 0
    }
    {
        file = $0; sub(/:.*/, "", file)
        rest = substr($0, length(file) + 2); line = rest; sub(/:.*/, "", line)
        target = rest; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
        from = folder(file); to = folder(target)
        if (from == "" || to == "" || from == to) next
        if (rankOf(to) > rankOf(from)) how = "upward"
        else if (rankOf(to) == rankOf(from)) how = "sideways"
        else next
        printf "%s:%s: %s includes %s (%s): %s\n", file, line, from, to, how, target
        status = 1
    }
    END {
        if (status == 0) print "includes point down only"
        exit status
    }'
