# Shared by the set-up scripts: Debian packages and the native build.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Installs the Debian packages that are missing (as root), or says how to.
need_packages() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq
        apt-get install -y -qq "${missing[@]}" >/dev/null
    else
        echo "Missing packages. Run as root:"
        echo "  apt-get install -y ${missing[*]}"
        exit 1
    fi
}

# The kit is always built in: libcurl carries its native HTTP, libsecret keeps
# the player's password in the desktop's Secret Service.
BUILD_PACKAGES=(cmake make g++ nlohmann-json3-dev libstb-dev libopenal-dev
    libglfw3-dev libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri fonts-dejavu-core
    libcurl4-openssl-dev pkg-config libsecret-1-dev)
# The media pipeline (tools/media/build.py) renders the bundled adventure's
# pictures, music, effects and spoken lines from media/ when the build runs.
MEDIA_PACKAGES=(python3 librsvg2-bin pngquant fluidsynth fluid-soundfont-gm sox libsox-fmt-all festival
    festvox-czech-krb festvox-czech-dita festvox-us-slt-hts festvox-kallpc16k espeak-ng)
# A virtual display for trying the window where there is none.
DISPLAY_PACKAGES=(xvfb xauth)
# dbus and gnome-keyring: a private session bus and keyring for the password store's test.
# firefox-esr and webkit2gtk-driver (WebKitWebDriver and, through its library,
# WebKitGTK's MiniBrowser): the browser tests' other two engines besides chromium.
# clang-format holds the tree to .clang-format.
TEST_PACKAGES=(libgtest-dev libgmock-dev dbus gnome-keyring firefox-esr webkit2gtk-driver clang-format)
# fonttools cuts the font the page downloads to the characters the game draws.
WEB_PACKAGES=(emscripten nodejs chromium fonttools)
# The kit's local back end: python3 and openssl run it (its SQLite is Python's
# own module; the sqlite3 tool inspects its data).
KIT_PACKAGES=(python3 openssl sqlite3)
FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# Debian's nodejs comes without npm; some nodejs builds bring their own.
command -v npm >/dev/null || WEB_PACKAGES+=(npm)

# build DIR [cmake options...]: configures once, then builds.
build() {
    local dir="$1"; shift
    cmake -S "$ROOT" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j"$(nproc)"
}
