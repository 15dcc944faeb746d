#!/bin/sh
# `cmake --install` puts what a desktop needs where it looks: both programs,
# the menu entry and the icon in its sizes.
#   install_check.sh BUILD_DIR
set -eu
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" >/dev/null
fail() {
  echo "install_check: FAILED: $*" >&2
  exit 1
}
for file in bin/quorvel bin/quorvel-cli; do
  [ -x "$prefix/$file" ] || fail "$file is missing or not executable"
done
# Both answer --version on one line, without a display and without a window.
for program in quorvel quorvel-cli; do
  line=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" --version) || fail "$program --version failed"
  printf '%s\n' "$line" | grep -Eqx "$program [0-9]+\.[0-9]+\.[0-9]+ \(build [0-9]+\)" ||
    fail "$program --version says \"$line\""
done
entry="$prefix/share/applications/quorvel.desktop"
[ -f "$entry" ] || fail "no menu entry"
grep -qx 'Exec=quorvel' "$entry" || fail "the menu entry does not start quorvel"
grep -qx 'Icon=quorvel' "$entry" || fail "the menu entry names no icon"
grep -q '^Categories=.*Utility;' "$entry" || fail "the menu entry is not in Utility"
for size in 16 32 48 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/quorvel.png"
  [ -f "$icon" ] || fail "no ${size}x${size} icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "the ${size}x${size} icon has another size"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/quorvel.svg" ] || fail "no scalable icon"
echo "installed: $(cd "$prefix" && find . -type f | sort | tr '\n' ' ')"
