#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application: ./run.sh [project.okf]
set -euo pipefail
cd "$(dirname "$0")"
source .ci/deps.sh
okf_install_deps
okf_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
project=()
[ $# -ge 1 ] && project=("$(realpath "$1")")
if [ -z "${DISPLAY:-}" ]; then
    echo "No display: starting under Xvfb on :99. To look at it: DISPLAY=:99 import -window root shot.png"
    Xvfb :99 -screen 0 1600x1000x24 >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null' EXIT
    sleep 1
    DISPLAY=:99 ./build/okf "${project[@]}"
else
    exec ./build/okf "${project[@]}"
fi
