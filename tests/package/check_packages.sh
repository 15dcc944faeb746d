#!/bin/sh
# Checks the packages that scripts/package wrote into dist/:
# - one version everywhere: the file names, the .deb's control data, the
#   Windows version resources and what `quorvel-cli info` prints;
# - the .deb: no lintian error or hardening tag, stripped programs built with
#   Debian's hardening and the system's C++ runtime, every document of docs/
#   as it is in the sources, installs with dpkg, its
#   programs run from /usr/bin, and removing it leaves none of its files;
# - the zip: its files (the hook libraries and the 64-bit helper included),
#   CR LF texts, stripped 32-bit programs (Quorvel.exe
#   under 4 MB), and unpacked into a Wine drive the command line reports the
#   normal run mode, then the portable one with its folders beside the program
#   once portable=1 is uncommented in master.config.
#   check_packages.sh WINE_PRESET [--stand-in]
# WINE_PRESET is the Windows preset whose Wine runs the zip's programs here:
# win32, or win64 where 32-bit code runs under emulation (they run there as on
# 64-bit Windows). --stand-in is for a machine that cannot run 32-bit programs
# at all: the preset's quorvel-cli.exe then stands in for the zip's in the
# unpacked folder.
set -eu
cd "$(dirname "$0")/../.."
wine_preset=$1
stand_in=${2:-}
cr=$(printf '\r')

fail() {
  echo "check_packages: FAILED: $*" >&2
  exit 1
}
# expect_line TEXT LABEL VALUE: TEXT has the line "LABEL<blanks>VALUE".
expect_line() {
  printf '%s\n' "$1" | grep -qx "$2 *$(printf '%s' "$3" | sed 's/[][\.*^$]/\\&/g')" ||
    fail "expected \"$2 $3\" in:
$1"
}

version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/linux/CPackConfig.cmake)
[ -n "$version" ] || fail "no version in build/linux/CPackConfig.cmake"
echo "== the version defined in the build: $version"
deb="dist/quorvel_${version}_amd64.deb"
zip="dist/Quorvel-${version}-win32.zip"
[ -f "$deb" ] || fail "$deb is missing"
[ -f "$zip" ] || fail "$zip is missing"
[ "$(wc -l <dist/SHA256SUMS)" -eq 2 ] || fail "SHA256SUMS does not list exactly the two packages"
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the packages"

# The README's install lines name the files of this version.
for name in "${deb#dist/}" "${zip#dist/}"; do
  grep -qF "$name" README.md || fail "the README's install section does not name $name"
done

work=$(mktemp -d)
installed=0
unpacked=""
cleanup() {
  [ $installed -eq 0 ] || dpkg -r quorvel >/dev/null 2>&1 || true
  [ -z "$unpacked" ] || rm -rf "$unpacked"
  rm -rf "$work"
}
trap cleanup EXIT

echo "== $deb"
for field in Package:quorvel Version:"$version" Architecture:amd64; do
  name=${field%%:*}
  value=$(dpkg-deb -f "$deb" "$name")
  [ "$value" = "${field#*:}" ] || fail "$name is \"$value\", not ${field#*:}"
done
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for library in libc6 libqt6widgets6 libxcb1 libxkbcommon0 libxcb-xkb1 libxcb-xtest0; do
  printf '%s\n' "$depends" | grep -q "\\b$library\\b" || fail "the dependencies lack $library"
done
dpkg-deb -x "$deb" "$work/deb"
for file in usr/bin/quorvel usr/bin/quorvel-cli usr/share/applications/quorvel.desktop \
  usr/share/icons/hicolor/48x48/apps/quorvel.png usr/share/icons/hicolor/scalable/apps/quorvel.svg \
  usr/share/man/man1/quorvel.1.gz usr/share/man/man1/quorvel-cli.1.gz \
  usr/share/doc/quorvel/copyright usr/share/doc/quorvel/changelog.gz usr/share/doc/quorvel/README.md.gz; do
  [ -f "$work/deb/$file" ] || fail "the package lacks /$file"
done
# Every document that the README links to, compressed in the same layout.
for page in docs/*.md; do
  file="usr/share/doc/quorvel/$page.gz"
  [ -f "$work/deb/$file" ] || fail "the package lacks /$file"
  zcat "$work/deb/$file" | cmp -s - "$page" || fail "/$file is not $page of these sources"
done
for program in quorvel quorvel-cli; do
  path="$work/deb/usr/bin/$program"
  kind=$(file -b "$path")
  case "$kind" in
    *"not stripped"* | *"with debug_info"*) fail "/usr/bin/$program is not stripped: $kind" ;;
    *ELF*stripped*) ;;
    *) fail "/usr/bin/$program: $kind" ;;
  esac
  # Built as Debian builds its packages: with the hardening that lintian looks
  # for, and against the system's C++ runtime, which its security updates reach.
  dynamic=$(readelf -dW "$path")
  symbols=$(readelf --dyn-syms -W "$path")
  printf '%s\n' "$dynamic" | grep -q 'NEEDED.*\[libstdc++\.so\.6\]' ||
    fail "/usr/bin/$program does not load the system's C++ runtime"
  printf '%s\n' "$dynamic" | grep -q 'FLAGS_1.*Flags:.* PIE' || fail "/usr/bin/$program is not position-independent"
  printf '%s\n' "$dynamic" | grep -q '(FLAGS) *BIND_NOW' || fail "/usr/bin/$program is not linked with -z now"
  readelf -lW "$path" | grep -q 'GNU_RELRO' || fail "/usr/bin/$program has no read-only relocations"
  printf '%s\n' "$symbols" | grep -q ' __stack_chk_fail@' || fail "/usr/bin/$program has no stack protector"
  printf '%s\n' "$symbols" | grep -q ' __[a-z0-9_]*_chk@' || fail "/usr/bin/$program calls no checked function"
  echo "/usr/bin/$program: $(printf '%s\n' "$symbols" | grep -o ' __[a-z0-9_]*_chk@' | tr -d ' @' | sort -u | tr '\n' ' ')"
done
# The licence: the terms of LICENSE, in the copyright file's own form.
copyright="$work/deb/usr/share/doc/quorvel/copyright"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no MIT (Expat) licence"
sed -n '/^Permission/,$p' LICENSE | sed -e 's/^$/./' -e 's/^/ /' >"$work/terms"
sed -n '/^ Permission/,$p' "$copyright" | cmp -s - "$work/terms" || fail "the copyright file's licence is not the text of LICENSE"
zcat "$work/deb/usr/share/man/man1/quorvel-cli.1.gz" | grep -q "^\\.TH QUORVEL-CLI 1 .*Quorvel $version" ||
  fail "the manual page of quorvel-cli is not of version $version"

echo "== lintian"
tags=$(lintian --display-info "$deb" 2>&1 | grep -v 'running with root privileges' || true)
printf '%s\n' "$tags"
lintian --fail-on error "$deb" >/dev/null 2>&1 || fail "lintian reports an error"
! printf '%s\n' "$tags" | grep -q ': hardening-' || fail "lintian finds the programs not hardened"

echo "== $zip"
top="Quorvel-${version}-win32"
listing=$(unzip -Z1 "$zip" | grep -v '/$' | sort)
expected=$(printf '%s\n' "$top/Quorvel.exe" "$top/README.txt" "$top/master.config" "$top/LICENSE.txt" "$top/quorvel-cli.exe" \
  "$top/QuorvelHook32.dll" "$top/QuorvelHook64.dll" "$top/QuorvelHook64.exe" | sort)
[ "$listing" = "$expected" ] || fail "the zip holds
$listing
instead of
$expected"
unzip -q "$zip" -d "$work/zip"
for text in README.txt master.config LICENSE.txt; do
  ! grep -qv "$cr\$" "$work/zip/$top/$text" || fail "$text has a line not ended by CR LF"
done
tr -d '\r' <"$work/zip/$top/LICENSE.txt" | head -n "$(wc -l <LICENSE)" | cmp -s - LICENSE ||
  fail "LICENSE.txt does not begin with the text of LICENSE"
# Every setting is commented out; only the section headers stand.
! grep -v -e '^;' -e "^\\[[A-Za-z]*\\]$cr\$" "$work/zip/$top/master.config" ||
  fail "master.config has a line above that is neither a comment nor a section header"
grep -q "^;portable=1$cr\$" "$work/zip/$top/master.config" || fail "master.config has no ;portable=1 line"
for exe in Quorvel.exe quorvel-cli.exe; do
  path="$work/zip/$top/$exe"
  kind=$(file -b "$path")
  case "$kind" in
    "PE32 executable"*"Intel 80386"*) ;;
    *) fail "$exe is not a 32-bit Windows program: $kind" ;;
  esac
  i686-w64-mingw32-nm "$path" 2>&1 | grep -q 'no symbols' || fail "$exe is not stripped"
  # The version resource as the resource compiler reads it back.
  resource=$(i686-w64-mingw32-windres -i "$path" -O rc 2>/dev/null | tr -d '\r')
  for field in FILEVERSION PRODUCTVERSION; do
    value=$(printf '%s\n' "$resource" | sed -n "s/^ *$field \([0-9]*\), *\([0-9]*\), *\([0-9]*\), *[0-9]*\$/\1.\2.\3/p")
    [ "$value" = "$version" ] || fail "the $field of $exe is \"$value\", not $version"
  done
  printf '%s\n' "$resource" | grep -q "VALUE \"ProductVersion\", \"$version\"" ||
    fail "the ProductVersion string of $exe is not $version"
  echo "$exe: $(stat -c %s "$path") bytes, $kind, version $value"
done
# The press observer's hook files: the library of each bitness and the 64-bit helper.
for hook in "QuorvelHook32.dll:PE32 executable (DLL)*Intel 80386" "QuorvelHook64.dll:PE32+ executable (DLL)*x86-64" \
  "QuorvelHook64.exe:PE32+ executable (GUI)*x86-64"; do
  name=${hook%%:*}
  kind=$(file -b "$work/zip/$top/$name")
  case "$kind" in
    ${hook#*:}*) echo "$name: $(stat -c %s "$work/zip/$top/$name") bytes, $kind" ;;
    *) fail "$name is not what the press observer loads (${hook#*:}): $kind" ;;
  esac
done
size=$(stat -c %s "$work/zip/$top/Quorvel.exe")
[ "$size" -lt 4000000 ] || fail "Quorvel.exe has $size bytes, more than 4 MB"

echo "== the zip unpacked into a Wine drive ($wine_preset Wine)"
wine_run="build/$wine_preset/wine-run"
"$wine_run" --check || fail "Wine cannot start the $wine_preset build's programs"
drive_c="build/$wine_preset/wineprefix/drive_c"
unpacked=$(mktemp -d "$drive_c/package-check.XXXXXX")
unzip -q "$zip" -d "$unpacked"
if [ "$stand_in" = --stand-in ]; then
  echo "(32-bit programs cannot run here: the $wine_preset build's quorvel-cli.exe runs in place of the zip's)"
  cp "build/$wine_preset/bin/quorvel-cli.exe" "$unpacked/$top/quorvel-cli.exe"
fi
folder="C:\\$(basename "$unpacked")\\$top\\"
cli_info() {
  DISPLAY='' "$wine_run" "${folder}quorvel-cli.exe" info </dev/null | tr -d '\r'
}
info=$(cli_info)
printf '%s\n' "$info"
printf '%s\n' "$info" | grep -q "^Version: *$version build [0-9]" || fail "quorvel-cli.exe info names another version"
printf '%s\n' "$info" | grep -q "^Run mode: *normal (" || fail "the unpacked zip does not run in the normal mode"
appdata='C:\\users\\[^\\]*\\AppData\\Roaming'
printf '%s\n' "$info" | grep -q "^Configuration folder: *$appdata\\\\Mirelday\\\\Quorvel\\\\config\\\\\$" ||
  fail "the normal mode's configuration folder is not in the user's application data"
expect_line "$info" "master.config:" "${folder}master.config (present)"

sed -i "s/^;portable=1$cr\$/portable=1$cr/" "$unpacked/$top/master.config"
info=$(cli_info)
printf '%s\n' "$info"
expect_line "$info" "Run mode:" "portable (portable=1 in master.config)"
expect_line "$info" "Configuration folder:" "${folder}config\\"
expect_line "$info" "Configuration file:" "${folder}config\\Quorvel-config.ini (not found)"
expect_line "$info" "Log folder:" "${folder}log\\"

echo "== dpkg -i and dpkg -r"
if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root="sudo -n"
else
  echo "SKIPPED: installing the package needs root, or sudo without a password"
  exit 0
fi
if dpkg-query -W -f='${db:Status-Status}' quorvel 2>/dev/null | grep -qv '^not-installed$'; then
  echo "SKIPPED: a quorvel package is installed on this machine already, and is left as it is"
  exit 0
fi
$as_root dpkg -i "$deb" || fail "dpkg -i $deb failed"
installed=1
[ "$(dpkg-query -W -f='${Version}' quorvel)" = "$version" ] || fail "dpkg reports another version installed"
home="$work/home"
mkdir -p "$home"
info=$(env -u XDG_CONFIG_HOME HOME="$home" /usr/bin/quorvel-cli info)
printf '%s\n' "$info"
printf '%s\n' "$info" | grep -q "^Version: *$version build [0-9]" ||
  fail "/usr/bin/quorvel-cli info names another version"
printf '%s\n' "$info" | grep -q "^Run mode: *normal (" || fail "/usr/bin/quorvel-cli does not run in the normal mode"
expect_line "$info" "Configuration folder:" "$home/.config/Mirelday/quorvel/config/"
groups=$(HOME="$home" /usr/bin/quorvel-cli groups) || fail "/usr/bin/quorvel-cli groups failed"
printf '%s\n' "$groups" | grep -qx 'TOTAL keys *125' || fail "/usr/bin/quorvel-cli groups does not count 125 keys:
$groups"
echo "/usr/bin/quorvel-cli groups: $(printf '%s\n' "$groups" | wc -l) lines"
dpkg -L quorvel >"$work/files"
$as_root dpkg -r quorvel || fail "dpkg -r quorvel failed"
installed=0
status=$(dpkg-query -W -f='${db:Status-Status}' quorvel 2>/dev/null || echo not-installed)
[ "$status" = not-installed ] || fail "after dpkg -r the package is \"$status\""
left=$(grep 'quorvel' "$work/files" | while read -r path; do [ ! -e "$path" ] || echo "$path"; done)
[ -z "$left" ] || fail "dpkg -r left files of the package behind: $left"
echo "installed, ran and removed; none of its $(grep -c quorvel "$work/files") paths are left"
echo "== the packages are sound"
