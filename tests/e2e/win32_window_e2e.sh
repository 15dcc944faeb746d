#!/bin/bash
# Drives the real Quorvel.exe under Wine with real key presses, on the test
# run's private X display with Openbox as window manager, while another
# program holds a few hotkeys. Screenshots land in OUT for a person to look at.
#
#   win32_window_e2e.sh WINE_RUN BIN_DIR OUT
#
# QV_TEST_DISPLAY_DIR names the folder of the private display (test-display).
set -euo pipefail

wine_run=$(realpath "$1")
bin=$(realpath "$2")
out=$(realpath -m "$3")
display_dir=${QV_TEST_DISPLAY_DIR:?the private test display is not running}

# Always the private display, never the desktop the tests were started from.
DISPLAY=":$(cat "$display_dir/display")"
export DISPLAY

rm -rf "$out"
mkdir -p "$out"
work="$out/portable"
mkdir -p "$work/config"
cp "$bin/Quorvel.exe" "$bin/quorvel-cli.exe" "$work/"
# The hook files: the library and the helper of each bitness.
for hook in QuorvelHook32.dll QuorvelHook64.dll QuorvelHook32.exe QuorvelHook64.exe; do
  [ ! -f "$bin/$hook" ] || cp "$bin/$hook" "$work/"
done
config="$work/config/Quorvel-config.ini"
formstate="$work/config/Quorvel-formstate.ini"
documents="$(dirname "$wine_run")/wineprefix/drive_c/users/$(id -un)/Documents"

pids=()
cleanup() {
  exec 8>&-
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -f "$documents/results.txt" "$documents/older.txt"
}
trap cleanup EXIT

. "$(dirname "$0")/win32_window_lib.sh"

step() { echo "== $*"; }

# ---------------------------------------------------------------- helpers

# What the command line prints for the same folder's saved choices; LF line ends.
cli() {
  (cd "$work" && "$wine_run" ./quorvel-cli.exe test /portable "$@") | tr -d '\r'
}

# Whether the configuration file holds the line (it is written with CR LF).
config_has() { tr -d '\r' <"$config" | grep -qx "$1"; }

# Whether both lists, the results (6 columns) and the key groups (3), show grid
# lines: "on" or "off".
# Whether Ctrl+A, Ctrl+C in the results list copies rows.
rows_copied() {
  printf '' | xclip -selection clipboard -i >/dev/null 2>&1
  keys ctrl+a ctrl+c
  sleep 0.5
  [ -n "$(xclip -o -selection clipboard 2>/dev/null)" ]
}

# F9, then the rows copied. An F9 sent the moment the window appears may be
# lost, before Wine has given the window the keyboard: then it is pressed again.
run_and_copy() {
  for _ in 1 2 3; do
    keys F9
    if wait_until 10 rows_copied; then
      xclip -o -selection clipboard
      return 0
    fi
  done
  return 1
}
gridlines_are() {
  lists=$("$wine_run" "$bin/win32_list_styles.exe" 'Mirelday Quorvel' | tr -d '\r' | sort) || return 1
  [ "$lists" = "3 columns: gridlines $1"$'\n'"6 columns: gridlines $1" ]
}
expect_gridlines() {
  gridlines_are "$1" || fail "grid lines are not $1 in both lists: $lists"
}

# The totals' first field ("Total keys tested:") as a picture: it must not
# change while F5 steps through the views.
totals_picture() {
  local x y
  eval "$(xdotool getwindowgeometry --shell "$window")"
  x=$((X + 290))
  y=$((Y + 30))
  pause 0.5
  import -window root -crop "170x40+$x+$y" "$out/$1.png"
}

# ------------------------------------------------------------- the desktop

step "window manager and a program holding hotkeys"
ensure_window_manager
# Alt+Ctrl+T, Win+F12, Ctrl+Shift+K, Alt+1 and Ctrl+Win+Up.
start_holder "$bin/win32_hotkey_holder.exe" 0x3:0x54 0x8:0x7B 0x6:0x4B 0x1:0x31 0xA:0x26
status=0
(cd "$work" && "$wine_run" ./quorvel-cli.exe check Ctrl+Alt+T /portable) >/dev/null || status=$?
[ $status -eq 1 ] || fail "quorvel-cli check does not see the holder's Alt+Ctrl+T as held (status $status)"

[ -d "$documents" ] && [ ! -L "$documents" ] ||
  fail "$documents must be a folder of the test prefix (delete the prefix to have it made again)"
rm -f "$documents/results.txt" "$documents/older.txt"

cat >"$config" <<'EOF'
[configuration]
KeyGroups=kgAlpha,kgFunc,kgMedia,kgNav,kgNum,kgNumPad,kgPunct
ModChords=mcNone,mcAlt,mcCtrl,mcShift,mcWin,mcAltCtrl,mcAltShift,mcAltWin,mcCtrlShift,mcCtrlWin,mcShiftWin,mcAltCtrlShift,mcAltCtrlWin,mcAltShiftWin,mcCtrlShiftWin,mcAltCtrlShiftWin
ShowActiveFilter=afShowAll
ShowGridlines=False
EOF

# ------------------------------------------------------------ first start

step "first start: all 16 chords and 7 key groups"
export QUORVEL_TIMING_LOG="$out/timing.log"
start_quorvel quorvel-1.log /portable
unset QUORVEL_TIMING_LOG
eval "$(xdotool getwindowgeometry --shell "$window")"
first_x=$X
first_y=$Y
shot start

step "F9 runs the test; Ctrl+A, Ctrl+C copy what the command line prints"
keys F9
all=$(clipboard_after ctrl+a ctrl+c) || fail "nothing reached the clipboard"
expected_all=$(cli --no-header)
printf '%s\n' "$all" >"$out/copied-all.txt"
printf '%s\n' "$expected_all" >"$out/cli-all.txt"
[ "$(printf '%s\n' "$all" | wc -l)" -eq 2000 ] || fail "the clipboard holds $(printf '%s\n' "$all" | wc -l) rows, not 2000"
[ "$all" = "$expected_all" ] || {
  diff <(printf '%s\n' "$expected_all") <(printf '%s\n' "$all") | head -20
  fail "the copied rows differ from quorvel-cli test"
}
# Here-strings, not pipes: grep -q stops reading early, and with pipefail the
# writer's broken pipe would count as a failure.
grep -q $'^Alt+Ctrl\tT\tYes\t84\tAlphabetical\t2$' <<<"$all" || fail "Alt+Ctrl+T is not shown as held"
cat "$out/timing.log"
tr -d '\r' <"$out/timing.log" | grep -q '^rows=2000 .* list_paints=1$' || fail "the 2000 rows were not drawn in one go: $(cat "$out/timing.log")"
shot page-results
totals_picture totals-all

step "F5 steps through only active, only inactive and all; the totals stay"
active=$(clipboard_after F5 ctrl+a ctrl+c) || fail "nothing copied in the active view"
[ "$active" = "$(cli --no-header --show active)" ] || fail "the active view differs from quorvel-cli test --show active"
[ "$(grep -c $'\tYes\t' <<<"$active")" -ge 5 ] || fail "fewer than the 5 held hotkeys are shown as active"
shot view-active
totals_picture totals-active
inactive=$(clipboard_after F5 ctrl+a ctrl+c) || fail "nothing copied in the inactive view"
[ "$inactive" = "$(cli --no-header --show inactive)" ] || fail "the inactive view differs from quorvel-cli test --show inactive"
[ $(($(printf '%s\n' "$active" | wc -l) + $(printf '%s\n' "$inactive" | wc -l))) -eq 2000 ] ||
  fail "active and inactive rows do not add up to 2000"
totals_picture totals-inactive
again=$(clipboard_after F5 ctrl+a ctrl+c) || fail "nothing copied after the third F5"
[ "$again" = "$all" ] || fail "the third F5 did not come back to all rows"
totals_picture totals-again
for view in active inactive again; do
  compare -metric AE "$out/totals-all.png" "$out/totals-$view.png" null: 2>"$out/totals-$view.diff" ||
    fail "the total changed in the $view view ($(cat "$out/totals-$view.diff") pixels differ)"
done

step "pages, a menu and the About box"
keys ctrl+Tab
shot page-key-groups
keys ctrl+Tab
shot page-help
keys ctrl+Tab
keys alt+r
shot menu-result-list
keys Escape Escape
keys F1
about=$(wait_window '^About Mirelday Quorvel$') || fail "F1 did not open the About box"
shot about
xdotool windowactivate --sync "$about"
# From Close, Tab goes round to "More information", which opens the footer.
keys Tab space
shot about-more
xdotool search --onlyvisible --name '^About Mirelday Quorvel$' >/dev/null || fail "More information closed the About box"
keys Escape
wait_window_gone '^About Mirelday Quorvel$' || fail "Escape did not close the About box"
xdotool windowactivate --sync "$window"

step "Ctrl+G shows grid lines in both lists; Ctrl+S saves results.txt"
expect_gridlines off
keys ctrl+g
expect_gridlines on
shot gridlines
keys ctrl+Tab
shot gridlines-key-groups
keys ctrl+shift+Tab
keys ctrl+s
dialog=$(wait_window '^Save hotkey listing$') || fail "Ctrl+S did not open the save dialog"
xdotool windowactivate --sync "$dialog"
shot save-dialog
keys Home shift+End
xdotool type --delay 60 results
keys Return
wait_window_gone '^Save hotkey listing$' || fail "the save dialog stayed open"
wait_until 5 test -s "$documents/results.txt" || true
[ -f "$documents/results.txt" ] || fail "results.txt was not written to the documents folder"
(cd "$work" && "$wine_run" ./quorvel-cli.exe test /portable) >"$out/expected-results.txt"
cmp "$documents/results.txt" "$out/expected-results.txt" ||
  fail "results.txt is not the header and the 2000 rows, with CR LF, that quorvel-cli test prints"

step "Result list, Identify by Pressing: real presses name the holder, which does not act on them"
xdotool windowactivate --sync "$window"
keys alt+r p
identify=$(wait_window '^Identify by Pressing$') || fail "the Result list menu did not open the identification window"
xdotool windowactivate --sync "$identify"
shot identify-open
# A free combination, then the holder's Alt+Ctrl+T: the row of the last press
# becomes the results list's selection.
xdotool key ctrl+alt+y
pause 0.5
xdotool key ctrl+alt+t
pause 1
shot identify-presses
# Kept from acting (the check box's default): the holder never got the press.
! grep -q '^hotkey ' "$out/holder.out" || fail "the holder received the press: $(cat "$out/holder.out")"
keys alt+F4
wait_window_gone '^Identify by Pressing$' || fail "Alt+F4 did not close the identification window"
xdotool windowactivate --sync "$window"
identified=$(clipboard_after ctrl+c) || fail "nothing copied after the identification"
[ "$identified" = $'Alt+Ctrl\tT\tYes\t84\tAlphabetical\t2' ] ||
  fail "the identified row is not the selected one: $identified"

step "a second F9 says what changed; the right-click menu compares with a saved file"
xdotool windowactivate --sync "$window"
keys F9
shot status-second-run
# results.txt as it would have been with Alt+Ctrl+T free and without the row of Shift+A.
sed -e $'s/^Alt+Ctrl\tT\tYes\t/Alt+Ctrl\tT\tNo\t/' -e $'/^Shift\tA\t/d' "$documents/results.txt" >"$documents/older.txt"
keys shift+F10 m
dialog=$(wait_window '^Compare with saved results$') || fail "the popup menu did not open the compare dialog"
xdotool windowactivate --sync "$dialog"
keys Home shift+End
xdotool type --delay 60 older.txt
keys Return
wait_window_gone '^Compare with saved results$' || fail "the compare dialog stayed open"
# Keys sent while the dialog is still going away may miss the window.
xdotool windowactivate --sync "$window"
shot compare-status
compared=$(clipboard_after ctrl+a ctrl+c) || fail "nothing copied after the compare"
[ "$compared" = $'Shift\tA\tNo\t65\tAlphabetical\t1\nAlt+Ctrl\tT\tYes\t84\tAlphabetical\t2' ] ||
  fail "the compare shows other rows than Shift+A and Alt+Ctrl+T: $compared"

step "untick Punctuation, show only active rows, move the window and close it"
xdotool windowactivate --sync "$window"
# From the results list back to the button, then to the last key group.
keys shift+Tab shift+Tab space
keys F5
xdotool windowmove "$window" 60 50
pause 1
eval "$(xdotool getwindowgeometry --shell "$window")"
moved="$X $Y $WIDTH $HEIGHT"
[ "$X $Y" != "$first_x $first_y" ] || fail "the window did not move"
close_quorvel
config_has 'ShowGridlines=True' || fail "grid lines were not saved: $(cat "$config")"
config_has 'ShowActiveFilter=afShowOnlyActive' || fail "the filter was not saved: $(cat "$config")"
config_has 'KeyGroups=kgAlpha,kgFunc,kgMedia,kgNav,kgNum,kgNumPad' || fail "the ticks were not saved: $(cat "$config")"
[ -f "$formstate" ] || fail "no window-state file"
cp "$config" "$out/config-after-first.ini"
cp "$formstate" "$out/formstate-after-first.ini"

# ----------------------------------------------------------- second start

step "second start: same ticks, filter, grid lines and bounds"
start_quorvel quorvel-2.log /portable
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X $Y $WIDTH $HEIGHT" = "$moved" ] || fail "the window came back at $X $Y $WIDTH $HEIGHT, not $moved"
expect_gridlines on
restored=$(run_and_copy) || fail "nothing copied in the second start"
[ "$restored" = "$(cli --no-header --show active)" ] || fail "the second start does not show the saved choices"
! grep -q $'\tPunctuation\t' <<<"$restored" || fail "Punctuation is still ticked"
shot second-start
close_quorvel
cmp "$config" "$out/config-after-first.ini" || fail "the second start did not keep the saved choices"
cmp "$formstate" "$out/formstate-after-first.ini" || fail "the second start did not keep the bounds"

# ------------------------------------------------------------ third start

step "/nowriteconfig: the configuration file stays as it was"
start_quorvel quorvel-3.log /portable /nowriteconfig
keys ctrl+g F5 F9
pause 1
close_quorvel
cmp "$config" "$out/config-after-first.ini" || fail "/nowriteconfig changed the configuration file"

# ---------------------------------------------------------- the session's end

# Last: ending the session ends every program of the Wine server that has a window.
step "log-off: the session's end saves a changed tick before the process is ended"
start_quorvel quorvel-4.log /portable
# The run is over once its rows can be copied; keys sent before that may be lost.
run_and_copy >/dev/null || fail "the run before the log-off did not happen"
# From the results list back to the button, then to the last key group: Punctuation again.
keys shift+Tab shift+Tab space
keys ctrl+g
# Keys are handled in order: once the grid lines are off, the tick before them is set.
wait_until 10 gridlines_are off || fail "grid lines are still on before the log-off: $lists"
"$wine_run" wineboot --end-session --shutdown >"$out/wineboot.log" 2>&1 || fail "wineboot could not end the session: $(cat "$out/wineboot.log")"
for _ in $(seq 1 60); do
  kill -0 "$quorvel_pid" 2>/dev/null || break
  sleep 0.5
done
! kill -0 "$quorvel_pid" 2>/dev/null || fail "Quorvel still runs after the session's end"
wait "$quorvel_pid" || true
config_has 'KeyGroups=kgAlpha,kgFunc,kgMedia,kgNav,kgNum,kgNumPad,kgPunct' || fail "the ticks were not saved at the session's end: $(cat "$config")"
config_has 'ShowGridlines=False' || fail "grid lines were not saved at the session's end: $(cat "$config")"

echo "== passed; screenshots in $out"
