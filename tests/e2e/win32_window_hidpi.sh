#!/bin/bash
# Quorvel.exe at 150 % (144 dots per inch), in a Wine prefix of its own that
# says so: the window must come up at the default size scaled by the DPI, and
# screenshots of it land in OUT for a person to look at.
#
#   win32_window_hidpi.sh WINE_RUN BIN_DIR OUT
#
# QV_TEST_DISPLAY_DIR names the folder of the private display (test-display).
set -euo pipefail

wine_run=$(realpath "$1")
bin=$(realpath "$2")
out=$(realpath -m "$3")
display_dir=${QV_TEST_DISPLAY_DIR:?the private test display is not running}
DISPLAY=":$(cat "$display_dir/display")"
export DISPLAY
export QV_WINE_PREFIX="$(dirname "$wine_run")/wineprefix-144dpi"

rm -rf "$out"
work="$out/portable"
mkdir -p "$work"
cp "$bin/Quorvel.exe" "$work/"
for hook in QuorvelHook32.dll QuorvelHook64.dll QuorvelHook32.exe QuorvelHook64.exe; do
  [ ! -f "$bin/$hook" ] || cp "$bin/$hook" "$work/"
done

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$wine_run" --stop-server
}
trap cleanup EXIT
. "$(dirname "$0")/win32_window_lib.sh"

# The first call creates the prefix; the DPI is read by every program started after it.
"$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null

ensure_window_manager

start_quorvel quorvel.log /portable

# The default client area is 573 pixels high at 96 dpi; at 144 dpi the window,
# menu bar included, is at least one and a half times that.
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window at 144 dpi: ${WIDTH}x${HEIGHT}"
[ "$HEIGHT" -ge $((573 * 3 / 2)) ] || fail "the window is ${HEIGHT} pixels high: not scaled for 144 dpi"

# The default choices: 6 chords with the letters, digits and punctuation.
pause 1
copied=$(clipboard_after F9 ctrl+a ctrl+c) || fail "nothing reached the clipboard"
rows=$(printf '%s\n' "$copied" | wc -l)
[ "$rows" -eq 288 ] || fail "F9 and copying gave $rows rows, not 288"
shot page-results
keys alt+r
shot menu-result-list
keys Escape Escape
keys alt+r p
identify=$(wait_window '^Identify by Pressing$') || fail "the Result list menu did not open the identification window"
xdotool windowactivate --sync "$identify"
xdotool key ctrl+alt+y
eval "$(xdotool getwindowgeometry --shell "$identify")"
echo "identification window at 144 dpi: ${WIDTH}x${HEIGHT}"
[ "$WIDTH" -ge $((780 * 3 / 2)) ] || fail "the identification window is ${WIDTH} pixels wide: not scaled for 144 dpi"
shot identify
keys alt+F4
wait_window_gone '^Identify by Pressing$' || fail "Alt+F4 did not close the identification window"
xdotool windowactivate --sync "$window"
keys ctrl+Tab
shot page-key-groups
keys ctrl+Tab
shot page-help
keys ctrl+Tab F1
wait_window '^About Mirelday Quorvel$' >/dev/null || fail "F1 did not open the About box"
shot about
keys Escape
pause 0.5
close_quorvel
echo "== passed; screenshots in $out"
