#!/bin/sh
# The real quorvel on the virtual display, driven with real key presses while
# another program holds hotkeys (one of them only under Num Lock): a test run,
# select all and copy against quorvel-cli, the F5 cycle, grid lines, saving,
# comparing with a saved file, the restart with the same choices and place,
# and /nowriteconfig. Screenshots of every page, a menu and the About box are
# left in ARTIFACTS.
#   qt_window_e2e.sh BIN_DIR ARTIFACTS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
mkdir -p "$2"
artifacts=$(cd "$2" && pwd)
rm -f "$artifacts"/*.png

unset WAYLAND_DISPLAY QUORVEL_NULL_PROBE SESSION_MANAGER QT_SCALE_FACTOR QT_FONT_DPI
# Qt's own widgets everywhere, the save dialog included, whatever desktop the
# machine has; settings and documents in a private home.
export QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME= LC_ALL=C.UTF-8
work=$(mktemp -d)
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
app="$work/app"
mkdir -p "$app/config"
cp "$bin/quorvel" "$bin/quorvel-cli" "$app/"
config="$app/config/quorvel-config.ini"
formstate="$app/config/quorvel-formstate.ini"
documents="$HOME/Documents"

pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "qt_window_e2e: FAILED: $*" >&2
  exit 1
}
step() { echo "== $*"; }

# A virtual display of the test's own, of the given size, on a number that the
# server itself finds free, so that no other run's server can be taken for it.
#   start_display WIDTHxHEIGHTxDEPTH
start_display() {
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
  pids="$pids $!"
  i=0
  until [ -s "$display_file" ]; do
    i=$((i + 1))
    [ $i -lt 300 ] || fail "Xvfb did not start"
    sleep 0.1
  done
  DISPLAY=":$(tr -d '\n' <"$display_file")"
  export DISPLAY
  rm -f "$display_file"
}
start_display 1280x1024x24

# Waits up to 45 s for a visible window whose title matches (a sanitizer build
# on a loaded machine starts slowly); prints its id.
find_window() {
  i=0
  while [ $i -lt 450 ]; do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then
      echo "$id"
      return 0
    fi
    i=$((i + 1))
    sleep 0.1
  done
  return 1
}
gone() {
  i=0
  while [ $i -lt 300 ]; do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    i=$((i + 1))
    sleep 0.1
  done
  return 1
}
key() {
  xdotool key --clearmodifiers "$@"
  sleep 0.3
}
shot() {
  sleep 0.3
  import -window root "$artifacts/$1.png"
}
# Selects every row and copies until the clipboard holds exactly FILE's bytes
# (a run may still be drawing); fails with both texts otherwise.
expect_clipboard() {
  i=0
  while [ $i -lt 40 ]; do
    key ctrl+a ctrl+c
    xclip -o -selection clipboard >"$work/clip.txt" 2>/dev/null || true
    cmp -s "$work/clip.txt" "$1" && return 0
    i=$((i + 1))
    sleep 0.3
  done
  diff "$1" "$work/clip.txt" | head -n 20 >&2 || true
  fail "$2: the clipboard differs from $(basename "$1")"
}
start_quorvel() {
  (cd "$app" && exec ./quorvel "$@") >>"$work/quorvel.log" 2>&1 &
  quorvel_pid=$!
  pids="$pids $quorvel_pid"
  window=$(find_window '^Mirelday Quorvel$') || fail "the window did not appear: $(cat "$work/quorvel.log")"
  xdotool windowactivate --sync "$window"
  sleep 0.5
}
# Waits for quorvel to end, which it must do with status 0; WHEN says on what.
#   quorvel_ended WHEN
quorvel_ended() {
  i=0
  while kill -0 "$quorvel_pid" 2>/dev/null; do
    i=$((i + 1))
    [ $i -lt 300 ] || fail "quorvel did not end $1"
    sleep 0.1
  done
  status=0
  wait "$quorvel_pid" || status=$?
  [ $status -eq 0 ] || fail "quorvel exited with status $status $1: $(cat "$work/quorvel.log")"
}
close_quorvel() {
  xdotool windowactivate --sync "$window"
  key alt+F4
  quorvel_ended "on Alt+F4"
}
geometry() { xdotool getwindowgeometry "$1" | sed -n 's/^ *\(Position\|Geometry\): *\([0-9x,]*\).*/\2/p' | tr '\n' ' '; }
cli() { (cd "$app" && ./quorvel-cli "$@" /portable); }

step "window manager and a program holding hotkeys"
openbox --sm-disable --config-file "$here/openbox-rc.xml" >"$work/openbox.log" 2>&1 &
pids="$pids $!"
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  i=$((i + 1))
  [ $i -lt 300 ] || fail "Openbox did not start: $(cat "$work/openbox.log")"
  sleep 0.1
done
mkfifo "$work/holder-in"
"$bin/x11_hotkey_holder" ctrl+alt:t win:F12 shift+num:F5 ctrl+shift:k alt+shift:F3 \
  <"$work/holder-in" >"$work/holder-out" 2>&1 &
pids="$pids $!"
exec 9>"$work/holder-in"
i=0
until grep -qx ready "$work/holder-out" 2>/dev/null; do
  i=$((i + 1))
  [ $i -lt 300 ] || fail "the holder could not hold its hotkeys: $(cat "$work/holder-out")"
  sleep 0.1
done

# The choices both programs start from.
printf '[configuration]\nKeyGroups=kgAlpha,kgFunc\nModChords=mcShift,mcWin,mcAltCtrl,mcAltShift,mcCtrlShift\nShowActiveFilter=afShowAll\nShowGridlines=False\n' >"$config"
cli test --no-header >"$work/all.txt"
cli test --no-header --show active >"$work/active.txt"
cli test --no-header --show inactive >"$work/inactive.txt"
cli test >"$work/all-with-header.txt"
for held in 'Alt+Ctrl	T	Yes' 'Win	F12	Yes' 'Shift	F5	Yes' 'Ctrl+Shift	K	Yes' 'Alt+Shift	F3	Yes'; do
  grep -q "^$held	" "$work/all.txt" || fail "quorvel-cli does not see $held"
done
[ "$(wc -l <"$work/all.txt")" -eq 250 ] || fail "expected 250 rows from quorvel-cli"

step "F9, Ctrl+A, Ctrl+C give the rows of quorvel-cli test"
start_quorvel /portable
shot main-before-run
key F9
expect_clipboard "$work/all.txt" "after F9"
shot results-all

step "F5 three times: only active, only inactive, all again"
key F5
expect_clipboard "$work/active.txt" "first F5"
shot results-active
key F5
expect_clipboard "$work/inactive.txt" "second F5"
shot results-inactive
key F5
expect_clipboard "$work/all.txt" "third F5"

step "Ctrl+G shows grid lines"
key ctrl+g
shot results-gridlines

step "the other pages, a menu and the About box"
key ctrl+Tab
shot page-key-groups
key ctrl+Tab
shot page-help
xdotool windowactivate --sync "$window"
key alt+r
shot menu-result-list
key Escape
key F1
about=$(find_window '^About Mirelday Quorvel$') || fail "F1 did not open the About box"
shot about
# From Close back to the toggle, then open it.
key shift+Tab space
shot about-more-information
key Escape
gone '^About Mirelday Quorvel$' || fail "Escape did not close the About box"

step "Ctrl+S, typing results, Enter writes results.txt with the header"
xdotool windowactivate --sync "$window"
key ctrl+s
dialog=$(find_window '^Save hotkey listing$') || fail "Ctrl+S did not open the save dialog"
shot save-dialog
key ctrl+a
xdotool type --delay 40 results
key Return
i=0
until [ -f "$documents/results.txt" ]; do
  i=$((i + 1))
  [ $i -lt 150 ] || fail "no results.txt in $documents: $(ls -la "$documents" 2>&1)"
  sleep 0.1
done
sleep 0.3
cmp -s "$documents/results.txt" "$work/all-with-header.txt" || {
  diff "$work/all-with-header.txt" "$documents/results.txt" | head -n 10 >&2
  fail "results.txt differs from quorvel-cli test"
}

step "Result list, Identify by Pressing names who receives real presses"
xdotool windowactivate --sync "$window"
key alt+r
key p
identify=$(find_window '^Identify by Pressing$') || fail "the Result list menu did not open the identification window"
xdotool windowactivate --sync "$identify"
shot identify-open
# A free combination, then one the holder holds: the row of the last press
# becomes the results list's selection, which Ctrl+C copies once the
# identification window is closed.
xdotool key ctrl+alt+y
sleep 0.3
xdotool key ctrl+alt+t
sleep 0.5
shot identify-presses
key Escape
gone '^Identify by Pressing$' || fail "Escape did not close the identification window"
xdotool windowactivate --sync "$window"
i=0
until [ $i -ge 20 ]; do
  key ctrl+c
  xclip -o -selection clipboard >"$work/clip.txt" 2>/dev/null || true
  [ "$(cat "$work/clip.txt")" = "$(printf 'Alt+Ctrl\tT\tYes\t84\tAlphabetical\t2\r')" ] && break
  i=$((i + 1))
done
[ $i -lt 20 ] || fail "the identified row is not the selected one: $(od -c "$work/clip.txt" | head -n 3)"

step "a second F9 says what changed; the right-click menu compares with a saved file"
xdotool windowactivate --sync "$window"
key F9
shot status-second-run
# results.txt as it would have been with Win+F12 free and without the row of Shift+A.
sed -e 's/^Win	F12	Yes	/Win	F12	No	/' -e '/^Shift	A	/d' "$documents/results.txt" >"$documents/older.txt"
printf 'Shift\tA\tNo\t65\tAlphabetical\t1\r\nWin\tF12\tYes\t123\tFunction key\t1\r\n' >"$work/changed.txt"
key Menu
shot menu-results-popup
key m
find_window '^Compare with saved results$' >/dev/null || fail "the popup menu did not open the compare dialog"
key ctrl+a
xdotool type --delay 40 "$documents/older.txt"
key Return
gone '^Compare with saved results$' || fail "the compare dialog stayed open"
expect_clipboard "$work/changed.txt" "after comparing with older.txt"
shot compare-status

step "ticks, filter, grid lines and place survive a restart"
xdotool windowactivate --sync "$window"
key ctrl+1
key F5
xdotool windowmove "$window" 140 60
sleep 0.8
before=$(geometry "$window")
close_quorvel
grep -qx 'ModChords=mcAlt,mcCtrl,mcShift,mcWin,mcAltCtrl,mcAltShift,mcCtrlShift' "$config" || fail "chords not saved: $(cat "$config")"
grep -qx 'KeyGroups=kgAlpha,kgFunc' "$config" || fail "key groups not saved: $(cat "$config")"
grep -qx 'ShowActiveFilter=afShowOnlyActive' "$config" || fail "filter not saved: $(cat "$config")"
grep -qx 'ShowGridlines=True' "$config" || fail "grid lines not saved: $(cat "$config")"
grep -q '^\[FormState\]' "$formstate" || fail "no window state in $formstate"
cli test --no-header --show active >"$work/active-2.txt"

start_quorvel /portable
after=$(geometry "$window")
[ "$before" = "$after" ] || fail "the window came back at $after instead of $before"
key F9
expect_clipboard "$work/active-2.txt" "after the restart"
shot restarted-only-active-gridlines
close_quorvel
echo "window $after; $(grep -c . "$work/active-2.txt") active rows after the restart"

step "/nowriteconfig leaves the configuration file alone"
cp "$config" "$work/config-before.ini"
start_quorvel /portable /nowriteconfig
key ctrl+g
key F5
close_quorvel
cmp -s "$config" "$work/config-before.ini" || fail "/nowriteconfig changed the configuration file"

step "log-off: the session manager's save keeps a changed tick, and the close after it writes nothing"
mkfifo "$work/sm-in"
"$bin/xsmp_session_manager" <"$work/sm-in" >"$work/sm-out" 2>&1 &
pids="$pids $!"
exec 7>"$work/sm-in"
# Waits for a line of the session manager's report.
sm_said() {
  i=0
  until grep -qx "$1" "$work/sm-out" 2>/dev/null; do
    i=$((i + 1))
    [ $i -lt 300 ] || fail "the session manager did not report \"$1\": $(cat "$work/sm-out")"
    sleep 0.1
  done
}
sm_said 'SESSION_MANAGER=.*'
SESSION_MANAGER=$(sed -n 's/^SESSION_MANAGER=//p' "$work/sm-out")
export SESSION_MANAGER
start_quorvel /portable
unset SESSION_MANAGER
sm_said registered
key ctrl+3
echo save >&7
sm_said 'saved yes'
grep -qx 'ModChords=mcAlt,mcCtrl,mcShift,mcWin,mcAltCtrl,mcAltShift,mcCtrlShift,mcAltCtrlShift,mcAltCtrlWin,mcAltShiftWin,mcCtrlShiftWin' "$config" ||
  fail "the session manager's save did not keep the ticks: $(cat "$config")"
# Each save writes a new file in the old one's place.
written=$(stat -c %i "$config" "$formstate")
echo die >&7
sm_said gone
quorvel_ended "when the session manager said so"
[ "$(stat -c %i "$config" "$formstate")" = "$written" ] || fail "the close after the session manager's save wrote again"
exec 7>&-

step "a configuration that cannot be read: a word on stderr, and nothing written over it"
mv "$config" "$work/config-saved.ini"
mkdir "$config"
echo kept >"$config/inside"
{
  printf '[configuration]\r\nKeyGroups=kgFunc\r\n'
  head -c 52428800 /dev/zero | tr '\0' ';'
} >"$work/big.ini"
for kind in folder big; do
  if [ $kind = big ]; then
    rm -r "$config"
    cp "$work/big.ini" "$config"
  fi
  before=$(find "$config" -exec cksum {} + 2>/dev/null | sort)
  : >"$work/quorvel.log"
  start_quorvel /portable
  key ctrl+g
  close_quorvel
  after=$(find "$config" -exec cksum {} + 2>/dev/null | sort)
  [ "$before" = "$after" ] || fail "$kind: closing the window changed what stands at $config"
  grep -q "^quorvel: could not read the configuration: Unable to read $config: " "$work/quorvel.log" ||
    fail "$kind: no word on stderr: $(cat "$work/quorvel.log")"
done
rm -f "$config" "$work/big.ini"
mv "$work/config-saved.ini" "$config"

step "the window at 144 dots per inch"
start_display 1800x1300x24
openbox --sm-disable --config-file "$here/openbox-rc.xml" >>"$work/openbox.log" 2>&1 &
pids="$pids $!"
sleep 1
QT_SCALE_FACTOR=1.5 start_quorvel /portable /nowriteconfig
key F9
sleep 1
shot results-144dpi
close_quorvel

echo "screenshots in $artifacts:"
ls "$artifacts"
