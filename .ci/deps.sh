# Installs the Debian packages the build and the tests need; sourced by test.sh and run.sh.
OKF_PACKAGES="build-essential cmake ninja-build pkg-config ccache libwxgtk3.2-dev libgl1-mesa-dev libglu1-mesa-dev
 libgl1-mesa-dri libshp-dev libmd-dev libgtest-dev libbenchmark-dev tinyscheme xvfb xauth fonts-dejavu-core fonts-noto-core"

okf_install_deps() {
    local missing=()
    for p in $OKF_PACKAGES; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

okf_build() {
    local dir="$1"; shift
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}
