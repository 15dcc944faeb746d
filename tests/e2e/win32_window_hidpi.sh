#!/bin/bash
# Quorvel.exe at 150 % (144 dots per inch), in a Wine prefix of its own that
# says so: the window must come up at the design size scaled by the DPI, and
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
mkdir -p "$out/portable"
cp "$bin/Quorvel.exe" "$out/portable/"

pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$wine_run" --stop-server
}
trap cleanup EXIT
# Whether a window manager runs: the root window names its check window, and
# that window exists (a manager that has gone leaves the name behind).
window_manager_running() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
  [ -n "$check" ] && xprop -id "$check" _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
keys() { xdotool key --clearmodifiers --delay 80 "$@"; }
shot() {
  sleep 0.7
  import -window root "$out/$1.png"
}

# The first call creates the prefix; the DPI is read by every program started after it.
"$wine_run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null

if ! window_manager_running; then
  openbox --sm-disable >"$out/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 50); do
    window_manager_running && break
    sleep 0.2
  done
  window_manager_running || fail "Openbox did not start"
fi

(cd "$out/portable" && exec "$wine_run" ./Quorvel.exe /portable) >"$out/quorvel.log" 2>&1 &
quorvel_pid=$!
pids+=("$quorvel_pid")
window=""
for _ in $(seq 1 120); do
  window=$(xdotool search --onlyvisible --name '^Mirelday Quorvel$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || fail "the main window did not appear"
xdotool windowactivate --sync "$window"

# The design client area is 573 pixels high at 96 dpi; at 144 dpi the window,
# menu bar included, is at least one and a half times that.
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window at 144 dpi: ${WIDTH}x${HEIGHT}"
[ "$HEIGHT" -ge $((573 * 3 / 2)) ] || fail "the window is ${HEIGHT} pixels high: not scaled for 144 dpi"

# The default choices: 6 chords with the letters, digits and punctuation.
sleep 1
printf 'sentinel' | xclip -selection clipboard -i
keys F9 ctrl+a ctrl+c
rows=0
for _ in $(seq 1 120); do
  text=$(xclip -o -selection clipboard 2>/dev/null || true)
  if [ "$text" != sentinel ]; then
    rows=$(printf '%s\n' "$text" | wc -l)
    break
  fi
  sleep 0.25
done
[ "$rows" -eq 288 ] || fail "F9 and copying gave $rows rows, not 288"
shot page-results
keys alt+r
shot menu-result-list
keys Escape Escape
keys ctrl+Tab
shot page-key-groups
keys ctrl+Tab
shot page-help
keys ctrl+Tab F1
for _ in $(seq 1 60); do
  xdotool search --onlyvisible --name '^About Mirelday Quorvel$' >/dev/null 2>&1 && break
  sleep 0.5
done
shot about
keys Escape
sleep 0.5
xdotool windowactivate --sync "$window"
keys alt+F4
for _ in $(seq 1 60); do
  kill -0 "$quorvel_pid" 2>/dev/null || break
  sleep 0.5
done
kill -0 "$quorvel_pid" 2>/dev/null && fail "Quorvel did not end after Alt+F4"
echo "== passed; screenshots in $out"
