# Debian packages the build and the tests need, and the installer for them.
# Sourced by scripts/test and scripts/run.

# What the Linux build and its tests need.
QV_LINUX_PACKAGES="
  cmake ninja-build g++ pkg-config file xkb-data
  libxcb1-dev libxcb-keysyms1-dev libxcb-xkb-dev libxcb-xtest0-dev libxcb-record0-dev libxcb-res0-dev libxcb-xinput-dev libxkbcommon-dev libsm-dev
  libcli11-dev nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev
  xvfb xauth x11-utils x11-xkb-utils xdotool xclip
  qt6-base-dev qt6-qpa-plugins fonts-dejavu-core
  openbox imagemagick xbindkeys sxhkd i3-wm
  sway xwayland grim wtype qt6-wayland wl-clipboard tesseract-ocr tesseract-ocr-eng
  locales
  libglib2.0-dev libglib2.0-bin dbus-daemon libkf5globalaccel-bin
  gsettings-desktop-schemas gnome-settings-daemon-common dconf-service dconf-gsettings-backend
  mutter muffin cinnamon-settings-daemon marco mate-settings-daemon-common
  go-md2man
"

# What the rest needs: the clang builds, the Windows builds and Wine, the packages.
QV_OTHER_PACKAGES="
  clang libclang-rt-14-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  wine wine32:i386 wine64 fonts-wine
  dpkg-dev lintian unzip
"

qv_sudo() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs those of the given packages that are missing.
qv_install_packages() {
  missing=""
  for pkg in "$@"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = installed ] || missing="$missing $pkg"
  done
  [ -n "$missing" ] || return 0
  echo "== installing:$missing"
  qv_sudo apt-get update -q
  qv_sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
}

# Installs what is missing: with "linux", what the Linux build and its tests
# need; without, everything. wine32 needs the i386 architecture.
qv_install_deps() {
  if ! command -v dpkg >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
    echo "This script installs its tools with apt-get and needs a Debian-family system." >&2
    return 1
  fi
  packages=$QV_LINUX_PACKAGES
  if [ "${1:-}" != linux ]; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      echo "== enabling the i386 architecture (for wine32)"
      qv_sudo dpkg --add-architecture i386
    fi
    packages="$packages $QV_OTHER_PACKAGES"
  fi
  qv_install_packages $packages
  # The settings tests write numbers under a locale whose decimal mark is a comma.
  if ! locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'; then
    echo "== generating the de_DE.UTF-8 locale"
    qv_sudo localedef -i de_DE -c -f UTF-8 de_DE.UTF-8
  fi
}

# True when this machine can start 32-bit Windows programs under Wine natively:
# some kernels are built or run without 32-bit support, and without wine32
# Debian's wine wrapper quietly runs 64-bit Wine. So this builds the win32
# preset's smallest program and runs it. Where an emulator is registered for
# 32-bit programs, the kernel hands every one of them to it instead. Run from
# the source folder.
qv_wine32_works() {
  ! qv_i386_interpreter >/dev/null &&
    cmake --preset win32 >/dev/null &&
    cmake --build --preset win32 --target wine_check >/dev/null &&
    build/win32/wine-run --check >/dev/null 2>&1
}

# 32-bit x86 programs under qemu's user-mode emulation, for kernels that cannot
# run them: binfmt_misc hands every program whose header matches the magic
# (under the mask) to the emulator, before the kernel's own ELF loader looks.
# These are the i386 magic and mask that qemu's own binfmt configuration uses.
QV_BINFMT=/proc/sys/fs/binfmt_misc
QV_I386_MAGIC='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
QV_I386_MASK='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
QV_QEMU_I386=/usr/bin/qemu-i386

# Prints the interpreter of the enabled binfmt_misc entry that takes 32-bit x86
# programs (its magic, under its mask, matches the header of one, as 32-bit
# Wine's loader is); false when there is none.
qv_i386_interpreter() {
  [ "$(cat "$QV_BINFMT/status" 2>/dev/null)" = enabled ] || return 1
  for entry in "$QV_BINFMT"/*; do
    case "${entry##*/}" in register | status) continue ;; esac
    [ "$(head -n 1 "$entry" 2>/dev/null)" = enabled ] || continue
    magic=$(sed -n 's/^magic //p' "$entry")
    mask=$(sed -n 's/^mask //p' "$entry")
    offset=$(sed -n 's/^offset //p' "$entry")
    # An entry by file-name extension has no magic.
    [ -n "$magic" ] || continue
    header=$(printf '%s' 7f454c4601010100000000000000000002000300 | cut -c$((${offset:-0} * 2 + 1))-)
    while [ -n "$magic" ] && [ -n "$header" ]; do
      byte=${magic%"${magic#??}"} && magic=${magic#??}
      seen=${header%"${header#??}"} && header=${header#??}
      bits=ff
      [ -z "$mask" ] || { bits=${mask%"${mask#??}"} && mask=${mask#??}; }
      [ $((0x$byte & 0x$bits)) -eq $((0x$seen & 0x$bits)) ] || break
    done
    [ -n "$magic" ] || { sed -n 's/^interpreter //p' "$entry"; return 0; }
  done
  return 1
}

# Whether the emulator can run 32-bit Wine. Before qemu 8.0 all threads of a
# program shared one descriptor table, so a thread that reloaded a segment
# register (32-bit Wine does in every signal handler) took the thread data of
# the thread created last, and Wine hung or crashed once a program had two
# threads. Another emulator is taken at its word.
qv_i386_emulator_fit() {
  version=$("$1" --version 2>/dev/null | head -n 1)
  case "$version" in
    "qemu-i386 version "*) major=${version#qemu-i386 version } && [ "${major%%.*}" -ge 8 ] ;;
    *) [ -x "$1" ] ;;
  esac
}

# Installs qemu's user-mode emulation, 8.0 or later: Debian 12 ships 7.2, so
# there it comes from Debian's backports of that release, whose source is
# added beside the release's own.
qv_install_i386_emulator() {
  qv_i386_emulator_fit "$QV_QEMU_I386" && return 0
  release=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  if [ "$release" != bookworm ]; then
    qv_install_packages qemu-user
    return
  fi
  sources=/etc/apt/sources.list.d/bookworm-backports.sources
  if [ ! -f "$sources" ]; then
    mirror=$(apt-cache policy | awk '$3 == "bookworm/main" { print $2; exit }')
    [ -n "$mirror" ] || return 1
    printf 'Types: deb\nURIs: %s\nSuites: bookworm-backports\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$mirror" | qv_sudo tee "$sources" >/dev/null
    echo "== added Debian's bookworm-backports ($sources) for qemu 8.0 or later"
  fi
  qv_install_packages qemu-user/bookworm-backports
}

# Lets this machine run 32-bit x86 programs under emulation unless it already
# does: where root may, mounts binfmt_misc, installs the emulator and registers
# it for i386 programs (F: the kernel opens the interpreter at once, so that it
# serves every mount namespace). A registration that is there already is left
# as it is. True when 32-bit programs go to an emulator that runs 32-bit Wine;
# otherwise says why not.
qv_i386_emulation() {
  [ -d "$QV_BINFMT" ] || { echo "== this kernel has no binfmt_misc"; return 1; }
  [ -e "$QV_BINFMT/register" ] || qv_sudo mount -t binfmt_misc binfmt_misc "$QV_BINFMT" 2>/dev/null ||
    { echo "== binfmt_misc cannot be mounted here"; return 1; }
  if interpreter=$(qv_i386_interpreter); then
    qv_i386_emulator_fit "$interpreter" && return 0
    echo "== 32-bit programs go to $interpreter, $("$interpreter" --version | head -n 1): before qemu 8.0, 32-bit Wine hangs under it"
    return 1
  fi
  if [ -e "$QV_BINFMT/qemu-i386" ]; then
    echo "== the binfmt_misc entry qemu-i386 is switched off, and left so"
    return 1
  fi
  qv_install_i386_emulator || { echo "== qemu 8.0 or later could not be installed"; return 1; }
  printf ':qemu-i386:M::%s:%s:%s:F' "$QV_I386_MAGIC" "$QV_I386_MASK" "$QV_QEMU_I386" |
    qv_sudo tee "$QV_BINFMT/register" >/dev/null || return 1
  echo "== registered $QV_QEMU_I386 with binfmt_misc for 32-bit x86 programs ($QV_BINFMT/qemu-i386)"
}
