# Debian packages the build and the tests need, and the installer for them.
# Sourced by scripts/test and scripts/run.

QV_PACKAGES="
  cmake ninja-build g++ pkg-config file xkb-data
  libxcb1-dev libxcb-keysyms1-dev libxcb-xkb-dev libxkbcommon-dev libsm-dev
  libcli11-dev nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  wine wine32:i386 wine64
  xvfb xauth x11-utils x11-xkb-utils xdotool xclip
  qt6-base-dev qt6-qpa-plugins fonts-dejavu-core
  openbox imagemagick fonts-wine xbindkeys sxhkd
  locales
  libglib2.0-dev libglib2.0-bin dbus-daemon libkf5globalaccel-bin
  gsettings-desktop-schemas gnome-settings-daemon-common
  dpkg-dev lintian go-md2man unzip
"

qv_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs whatever of QV_PACKAGES is missing. wine32 needs the i386 architecture.
qv_install_deps() {
  if ! command -v dpkg >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "This script installs its tools with apt-get and needs a Debian-family system." >&2
    return 1
  fi
  added_arch=0
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "== enabling the i386 architecture (for wine32)"
    qv_sudo dpkg --add-architecture i386
    added_arch=1
  fi
  missing=""
  for pkg in $QV_PACKAGES; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = installed ] || missing="$missing $pkg"
  done
  if [ -n "$missing" ] || [ $added_arch -eq 1 ]; then
    echo "== installing:$missing"
    qv_sudo apt-get update -q
    qv_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
  fi
  # The settings tests write numbers under a locale whose decimal mark is a comma.
  if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "== generating the de_DE.UTF-8 locale"
    qv_sudo localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
  fi
}

# True when this machine can start 32-bit Windows programs under Wine: some
# kernels are built or run without 32-bit support, and without wine32 Debian's
# wine wrapper quietly runs 64-bit Wine. So this builds the win32 preset's
# smallest program and runs it. Run from the source folder.
qv_wine32_works() {
  cmake --preset win32 >/dev/null &&
    cmake --build --preset win32 --target wine_check >/dev/null &&
    build/win32/wine-run --check >/dev/null 2>&1
}
