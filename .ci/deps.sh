# The steps test.sh and run.sh share: installing the Debian packages the build and the
# tests need, building, and running the tests. Sourced by both.
OKF_PACKAGES="build-essential cmake ninja-build pkg-config ccache libwxgtk3.2-dev libgl1-mesa-dev libglu1-mesa-dev libx11-dev
 libglib2.0-dev libgl1-mesa-dri libshp-dev libmd-dev libgtest-dev libbenchmark-dev tinyscheme xvfb xauth fonts-dejavu-core fonts-noto-core"
# The web plug-in client speaks HTTP through libcurl.
OKF_PACKAGES="$OKF_PACKAGES libcurl4-openssl-dev"
# A slab's caps are a constrained triangulation of its contours.
OKF_PACKAGES="$OKF_PACKAGES libcgal-dev"
# The slab benchmarks measure their planar unions beside GEOS's.
OKF_PACKAGES="$OKF_PACKAGES libgeos-dev"
# Programs the exchange tests read and check files with (DXF, 3DS, STL, shapefiles, IFC).
OKF_PACKAGES="$OKF_PACKAGES python3-ezdxf assimp-utils admesh gdal-bin nodejs"
# The interpreter's benchmark runs the same programs in Guile beside TinyScheme.
OKF_PACKAGES="$OKF_PACKAGES guile-3.0"
# The ray caster's benchmark measures itself against this reference ray caster.
OKF_PACKAGES="$OKF_PACKAGES libembree-dev"
# The kernel deflates the PNG pictures it writes.
OKF_PACKAGES="$OKF_PACKAGES zlib1g-dev"
# The report tests check every page they write for well-formed HTML.
OKF_PACKAGES="$OKF_PACKAGES tidy"

okf_install_deps() {
    local missing=()
    for p in $OKF_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    # A fresh machine may still be upgrading itself, or another install may run: wait for
    # the package lock instead of failing at once.
    local wait=(-o DPkg::Lock::Timeout=1200)
    $sudo apt-get "${wait[@]}" update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get "${wait[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

# okf_build <folder> [cmake options...] [-- targets...]: configures the folder and builds
# every target, or only those named after "--".
okf_build() {
    local dir="$1"; shift
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    [ $# -gt 0 ] && targets=(--target "$@")
    # Compiler results are shared between clones in other folders (CI builds a fresh clone):
    # ccache names files relative to the clone, not by its absolute path.
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    cmake -S . -B "$dir" -G Ninja "${options[@]}" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
}

# Runs a command that runs ctest (`ctest --output-on-failure ...`, or under xvfb-run) and
# shows what a reader needs: every failing test's output in full, the tests that did not
# run and the closing summary, without the lines of each passing test ("Start", "Passed").
# Its status is the command's.
okf_show_failures() {
    (
        set -o pipefail
        "$@" 2>&1 | { grep -Ev '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ +Test +#[0-9]+: .* +Passed +[0-9.]+ sec$' || true; }
    )
}
