#!/bin/bash
# The zip's 32-bit programs, the very files a user unpacks, beside 64-bit
# programs: they run under the 64-bit build's Wine as 32-bit programs run on
# 64-bit Windows, on one Wine server with the 64-bit build's holders and tests.
# The test command runs this wherever 32-bit programs can run: natively, or on
# a machine whose kernel cannot run 32-bit code and hands it to qemu's
# user-mode emulation. A start costs seconds there, so a few starts each do
# much, aimed at what only a 32-bit build can get wrong (the calling convention
# of a window, console or enumeration procedure, the layout of a structure, a
# 32-bit overflow) and at what only programs of both bitnesses at once show
# (whom the press observer sees); the 64-bit build, which passed its whole
# suite, is the reference. The package check runs the zip's
# `quorvel-cli.exe info` in both run modes beforehand.
#
#   win32_acceptance.sh ZIP WIN32_BUILD WIN64_BUILD OUT
#
# WIN32_BUILD is the build the zip was made from, whose press observer tests
# run here too.
#
# Every step is a function named in `steps`, run in that order; another step
# is one more function. It starts with a Wine prefix of its own, made afresh,
# and no Wine server. Logs and screenshots go to OUT.
set -euo pipefail

zip=$(realpath "$1")
build32=$(realpath "$2")
build=$(realpath "$3")
out=$(realpath -m "$4")
here=$(cd "$(dirname "$0")" && pwd)
wine_run="$build/wine-run"
cli64="$build/bin/quorvel-cli.exe"
holder="$build/bin/win32_hotkey_holder.exe"
holder32="$build/bin/32-bit/win32_hotkey_holder.exe"
display_dir="$build/test-display"
export QV_WINE_PREFIX="$build/wineprefix-win32-acceptance"
top=$(basename "$zip" .zip)
work="$QV_WINE_PREFIX/drive_c/$top"
folder="C:\\$top\\"
documents="$QV_WINE_PREFIX/drive_c/users/$(id -un)/Documents"

pids=()
cleanup() {
  exec 6>&- 7>&- 8>&-
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  "$here/../../cmake/test-display" stop "$display_dir" "$wine_run" || true
}
trap cleanup EXIT

. "$here/../e2e/win32_window_lib.sh"

# The zip's command line, run in its folder; the 64-bit build's, run from the build.
cli32() { (cd "$work" && "$wine_run" ./quorvel-cli.exe "$@"); }
cli64() { "$wine_run" "$cli64" "$@"; }

# Milliseconds since some fixed moment.
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# ------------------------------------------------------------------- steps

# The zip unpacked into drive C: of a new prefix on the private display.
step_unpack() {
  "$here/../../cmake/test-display" stop "$display_dir" "$wine_run"
  rm -rf "$QV_WINE_PREFIX" "$QV_WINE_PREFIX.lock" "$out"
  mkdir -p "$out"
  "$here/../../cmake/test-display" start "$display_dir" "$wine_run"
  DISPLAY=":$(cat "$display_dir/display")"
  export DISPLAY
  unzip -q "$zip" -d "$QV_WINE_PREFIX/drive_c"
  local exe kind
  for exe in Quorvel.exe quorvel-cli.exe; do
    kind=$(file -b "$work/$exe")
    echo "$top/$exe: $kind"
    case "$kind" in
      "PE32 executable"*"Intel 80386"*) ;;
      *) fail "$exe is not a 32-bit Windows program" ;;
    esac
  done
}

# Every combination tested while a 64-bit program holds a few: the 32-bit
# program's results text must be the 64-bit build's, byte for byte. The two
# runs' times give the factor by which every wait of the later steps grows.
step_test_rows() {
  # Alt+Ctrl+T, Win+F12, Shift+Num 5 and Alt+Ctrl+Shift+Win+; (US layout).
  start_holder "$holder" 0x3:0x54 0x8:0x7B 0x4:0x65 0xF:0xBA
  local start middle end
  start=$(now_ms)
  cli32 test --chords all --groups all >"$out/rows-32.txt"
  middle=$(now_ms)
  cli64 test --chords all --groups all >"$out/rows-64.txt"
  end=$(now_ms)
  stop_holder
  cmp "$out/rows-32.txt" "$out/rows-64.txt" || {
    diff "$out/rows-64.txt" "$out/rows-32.txt" | head -20
    fail "the 32-bit program's results differ from the 64-bit build's"
  }
  [ "$(wc -l <"$out/rows-32.txt")" -eq 2001 ] || fail "not the header and 2000 rows"
  [ "$(awk -F '\t' '$3 == "Yes" { print $1 "+" $4 }' "$out/rows-32.txt" | sort)" = \
    "$(printf '%s\n' Alt+Ctrl+84 Alt+Ctrl+Shift+Win+186 Shift+101 Win+123 | sort)" ] ||
    fail "the held rows are not exactly the holder's four"
  wait_factor=$(((middle - start + end - middle - 1) / (end - middle)))
  echo "32-bit $((middle - start)) ms, 64-bit $((end - middle)) ms: the waits below last $wait_factor times as long"
}

# Two saved files compared: the results above, and the same with Alt+Ctrl+T
# free and without the row of Shift+A.
step_diff() {
  cp "$out/rows-32.txt" "$work/older.txt"
  sed -e $'s/^Alt+Ctrl\tT\tYes\t/Alt+Ctrl\tT\tNo\t/' -e $'/^Shift\tA\t/d' "$out/rows-32.txt" >"$work/newer.txt"
  local status=0
  cli32 diff older.txt newer.txt >"$out/diff.txt" || status=$?
  [ $status -eq 1 ] || fail "diff ended with status $status, not 1 (changes found): $(cat "$out/diff.txt")"
  [ "$(tr -d '\r' <"$out/diff.txt")" = "$(printf 'only in old  Shift+A\nnewly free   Alt+Ctrl+T')" ] ||
    fail "diff printed: $(cat "$out/diff.txt")"
}

# The 64-bit build's integration tests that start the command line, with the
# zip's in its place: every combination with a holder (json), check with held
# and free combinations (exit statuses), a shortcut file's hotkey found through
# the shell's link object, and watch told of a holder's hotkeys, then ended by
# a Ctrl+C on its console.
step_integration_tests() {
  QV_TEST_CLI="${folder}quorvel-cli.exe" "$wine_run" "$build/bin/probe_tests.exe" \
    --gtest_filter='Win32*Integration.*' --gtest_color=no
}

# The 32-bit build's press observer tests, in this prefix: the observer of the
# shipped bitness with its 64-bit helper, and holders and focused windows of
# both bitnesses (that build's holder of the other bitness, in bin/64-bit, is
# 64-bit). Here every one of them can run: none may be skipped.
step_observer_tests() {
  "$wine_run" "$build32/bin/probe_tests.exe" --gtest_filter='Win32PressObserverIntegration.*' --gtest_color=no |
    tee "$out/observer-tests.log"
  ! grep -q '^\[  SKIPPED \]' "$out/observer-tests.log" || fail "a press observer test was skipped"
}

# Quorvel.exe driven with real key presses while a 64-bit program holds two of
# the combinations it tests; two starts in its folder, with /portable.
step_window() {
  local config="$work/config/Quorvel-config.ini" copied expected box
  mkdir -p "$work/config" "$documents"
  printf '%s\r\n' '[configuration]' 'KeyGroups=kgAlpha,kgNum' 'ModChords=mcAltCtrl,mcCtrlShift' \
    'ShowActiveFilter=afShowAll' 'ShowGridlines=False' >"$config"
  rm -f "$documents/results.txt"
  ensure_window_manager
  # Alt+Ctrl+T and Ctrl+Shift+K.
  start_holder "$holder" 0x3:0x54 0x6:0x4B

  echo "-- first start: F9, copy, a row found by typing, Who Holds This Hotkey?"
  start_quorvel quorvel-1.log /portable
  shot start
  keys F9
  expected=$(cli64 test --chords alt+ctrl,ctrl+shift --groups alpha,num --no-header | tr -d '\r')
  copied=$(copy_all "$expected") || fail "nothing reached the clipboard"
  [ "$copied" = "$expected" ] || {
    diff <(printf '%s\n' "$expected") <(printf '%s\n' "$copied") | head -20
    fail "the copied rows differ from the command line's"
  }
  grep -q $'^Alt+Ctrl\tT\tYes\t84\t' <<<"$copied" || fail "Alt+Ctrl+T is not shown as held"
  grep -q $'^Ctrl+Shift\tK\tYes\t75\t' <<<"$copied" || fail "Ctrl+Shift+K is not shown as held"
  shot results
  # Typing the start of a modifier name selects the first row of that chord.
  keys Home
  copied=$(clipboard_after c ctrl+c) || fail "nothing copied after typing"
  [ "$copied" = $'Ctrl+Shift\tA\tNo\t65\tAlphabetical\t2' ] || fail "typing c selected: $copied"
  keys shift+F10 w
  box=$(wait_window '^Who Holds This Hotkey\?$') || fail "Who Holds This Hotkey? did not open"
  shot who-holds
  xdotool windowactivate --sync "$box"
  keys Return
  wait_window_gone '^Who Holds This Hotkey\?$' || fail "the owner box stayed open"

  echo "-- pages, a menu, the About box"
  xdotool windowactivate --sync "$window"
  keys ctrl+Tab
  shot page-key-groups
  keys ctrl+Tab
  shot page-help
  keys ctrl+Tab alt+r
  shot menu-result-list
  keys Escape Escape F1
  box=$(wait_window '^About Mirelday Quorvel$') || fail "F1 did not open the About box"
  xdotool windowactivate --sync "$box"
  # From Close, Tab goes round to "More information", which opens the footer.
  keys Tab space
  shot about
  keys Escape
  wait_window_gone '^About Mirelday Quorvel$' || fail "Escape did not close the About box"

  echo "-- Ctrl+S twice (the second replaces the file), then Compare with Saved Results..."
  xdotool windowactivate --sync "$window"
  keys ctrl+g
  save_as results
  wait_until 10 test -s "$documents/results.txt" || fail "results.txt was not written"
  cli64 test --chords alt+ctrl,ctrl+shift --groups alpha,num >"$out/expected-results.txt"
  cmp "$documents/results.txt" "$out/expected-results.txt" ||
    fail "results.txt is not what quorvel-cli test prints"
  save_as results
  box=$(wait_window '^Confirm Save As$') || fail "saving over results.txt asked nothing"
  shot confirm-replace
  xdotool windowactivate --sync "$box"
  keys y
  wait_window_gone '^Confirm Save As$' || fail "the question stayed open"
  sed -e $'s/^Alt+Ctrl\tT\tYes\t/Alt+Ctrl\tT\tNo\t/' -e $'/^Ctrl+Shift\tA\t/d' \
    "$documents/results.txt" >"$documents/older.txt"
  compare_with older.txt
  expected=$'Alt+Ctrl\tT\tYes\t84\tAlphabetical\t2\nCtrl+Shift\tA\tNo\t65\tAlphabetical\t2'
  copied=$(copy_all "$expected") || fail "nothing copied after the compare"
  [ "$copied" = "$expected" ] ||
    fail "the compare shows other rows than Alt+Ctrl+T and Ctrl+Shift+A: $copied"
  shot compared
  # A file that holds no saved results is an error, told in a message box.
  printf 'not saved results\r\n' >"$documents/notes.txt"
  compare_with notes.txt
  wait_until 60 another_window_active || fail "comparing with notes.txt told nothing"
  shot compare-error
  keys Return
  wait_until 30 main_window_active || fail "the error box stayed open"

  echo "-- Ctrl+1 ticks the single modifiers too; Alt+F4; a second start shows the saved ticks"
  keys ctrl+1 F9
  expected=$(cli64 test --chords 1,alt+ctrl,ctrl+shift --groups alpha,num --no-header | tr -d '\r')
  copied=$(copy_all "$expected") || fail "nothing copied after Ctrl+1"
  [ "$copied" = "$expected" ] || fail "after Ctrl+1 the rows differ from the command line's"
  close_quorvel
  tr -d '\r' <"$config" | grep -qx 'ModChords=mcAlt,mcCtrl,mcShift,mcWin,mcAltCtrl,mcCtrlShift' ||
    fail "the ticks were not saved: $(cat "$config")"
  tr -d '\r' <"$config" | grep -qx 'ShowGridlines=True' || fail "the grid lines were not saved: $(cat "$config")"
  start_quorvel quorvel-2.log /portable
  shot second-start-ticks
  keys F9
  copied=$(copy_all "$expected") || fail "nothing copied in the second start"
  [ "$copied" = "$expected" ] || fail "the second start does not test the saved ticks"
  shot second-start
  close_quorvel
  stop_holder
}

# Who receives each press, whatever the bitness, as on 64-bit Windows: a
# 32-bit holder (the 64-bit build's holder of the other bitness) and a 64-bit
# one, each held combination pressed with the focus in the prefix's (64-bit)
# Notepad, a free one there and in the 32-bit holder's window. The zip's
# quorvel-cli.exe `who` names each holder with its process id, the free
# presses as delivered to the focused window, and neither holder acts on its
# press; then Quorvel.exe's Identify by Pressing window keeps both from acting
# and selects the row of the last press.
step_identify() {
  local config="$work/config/Quorvel-config.ini" pid32 pid64 notepad expected copied
  mkdir -p "$work/config"
  printf '%s\r\n' '[configuration]' 'KeyGroups=kgAlpha' 'ModChords=mcCtrlShift' >"$config"
  ensure_window_manager
  # Ctrl+Shift+K in the 32-bit holder, which shows a window; Ctrl+Shift+L in the 64-bit one.
  start_holder_on 6 holder-32 "$holder32" --window 0x6:0x4B
  start_holder_on 7 holder-64 "$holder" 0x6:0x4C
  pid32=$(holder_pid holder-32)
  pid64=$(holder_pid holder-64)
  "$wine_run" notepad >"$out/notepad.log" 2>&1 6>&- 7>&- &
  local notepad_pid=$!
  pids+=("$notepad_pid")
  notepad=$(wait_window 'Notepad$') || fail "Notepad did not open"

  echo "-- quorvel-cli.exe who: holders $pid32 (32-bit) and $pid64 (64-bit), free presses in Notepad and in a 32-bit window"
  (cd "$work" && exec "$wine_run" ./quorvel-cli.exe who --count 4 --timeout $((120 * wait_factor)) 6>&- 7>&-) \
    >"$out/who.out" 2>"$out/who.err" &
  local who=$!
  pids+=("$who")
  wait_until 120 grep -q 'does not get the press' "$out/who.err" || fail "who did not start: $(cat "$out/who.err")"
  xdotool windowactivate --sync "$notepad"
  keys ctrl+shift+k
  pause 1
  keys ctrl+shift+l
  pause 1
  keys ctrl+shift+j
  pause 1
  xdotool windowactivate --sync "$(wait_window "^win32_hotkey_holder $pid32\$")"
  keys ctrl+shift+j
  wait "$who" || fail "who ended with status $?: $(cat "$out/who.err")"
  ! grep -q 'note:' "$out/who.err" || fail "who could not see every program: $(cat "$out/who.err")"
  expected=$(printf '%s\n' \
    "Ctrl+Shift+K: held by win32_hotkey_holder.exe (pid $pid32, $(windows_path "$holder32")); seen receiving it" \
    "Ctrl+Shift+L: held by win32_hotkey_holder.exe (pid $pid64, $(windows_path "$holder")); seen receiving it" \
    "Ctrl+Shift+J: not held (delivered to the focused window)" \
    "Ctrl+Shift+J: not held (delivered to the focused window)")
  [ "$(tr -d '\r' <"$out/who.out")" = "$expected" ] || {
    diff <(printf '%s\n' "$expected") <(tr -d '\r' <"$out/who.out")
    fail "who did not name each press's receiver"
  }
  holders_kept_from_acting

  echo "-- Quorvel.exe, Identify by Pressing: both holders' combinations"
  start_quorvel quorvel-identify.log /portable
  keys F9
  keys alt+r p
  local identify
  identify=$(wait_window '^Identify by Pressing$') || fail "the Result list menu did not open the identification window"
  xdotool windowactivate --sync "$identify"
  pause 2
  keys ctrl+shift+k
  pause 1
  keys ctrl+shift+l
  pause 2
  shot identify-both-bitnesses
  holders_kept_from_acting
  keys alt+F4
  wait_window_gone '^Identify by Pressing$' || fail "Alt+F4 did not close the identification window"
  xdotool windowactivate --sync "$window"
  copied=$(clipboard_after ctrl+c) || fail "nothing copied after the identification"
  [ "$copied" = $'Ctrl+Shift\tL\tYes\t76\tAlphabetical\t2' ] ||
    fail "the identified row is not the selected one: $copied"
  close_quorvel
  exec 6>&- 7>&-
  # Ctrl+Shift+J typed a line end there: closed without the question whether to save it.
  kill "$notepad_pid"
}

# ----------------------------------------------------------------- helpers

# Starts the hotkey holder tool (the path given) with the arguments given, its
# input on the descriptor given (it ends when that closes), its output in
# OUT/NAME.out; fails unless it got every combination.
start_holder_on() {
  local fd=$1 name=$2 tool=$3
  shift 3
  rm -f "$out/$name.in"
  mkfifo "$out/$name.in"
  "$wine_run" "$tool" "$@" <"$out/$name.in" >"$out/$name.out" 2>&1 6>&- 7>&- 8>&- &
  pids+=($!)
  eval "exec $fd>\"\$out/\$name.in\""
  wait_until 60 grep -q ready "$out/$name.out" ||
    fail "$name did not register its hotkeys: $(cat "$out/$name.out")"
}

# The Windows process id that a holder started by start_holder_on printed.
holder_pid() { tr -d '\r' <"$out/$1.out" | sed -n 's/^pid //p'; }

# A file of this machine as Wine names it: on drive Z:, which maps the root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

holders_kept_from_acting() {
  local name
  for name in holder-32 holder-64; do
    ! grep -q '^hotkey ' "$out/$name.out" || fail "$name received the press: $(cat "$out/$name.out")"
  done
}


# Ctrl+A, Ctrl+C: prints the rows copied. Under emulation the A of Ctrl+A has
# been taken for a plain A (the list's search by typing then selected one row),
# so a copy that is not the rows expected is made once more.
copy_all() {
  local copied
  for _ in 1 2; do
    copied=$(clipboard_after ctrl+a ctrl+c) || return 1
    [ "$copied" != "$1" ] || break
  done
  printf '%s\n' "$copied"
}

# Ctrl+S, the name typed into the save dialog.
save_as() {
  xdotool windowactivate --sync "$window"
  keys ctrl+s
  local dialog
  dialog=$(wait_window '^Save hotkey listing$') || fail "Ctrl+S did not open the save dialog"
  xdotool windowactivate --sync "$dialog"
  shot save-dialog
  keys Home shift+End
  xdotool type --delay $((60 * wait_factor)) "$1"
  keys Return
  wait_window_gone '^Save hotkey listing$' || fail "the save dialog stayed open"
}

# The results list's right-click menu, Compare with Saved Results..., the name
# typed into the open dialog.
compare_with() {
  xdotool windowactivate --sync "$window"
  keys shift+F10 m
  local dialog
  dialog=$(wait_window '^Compare with saved results$') || fail "the popup menu did not open the compare dialog"
  xdotool windowactivate --sync "$dialog"
  keys Home shift+End
  xdotool type --delay $((60 * wait_factor)) "$1"
  keys Return
  wait_window_gone '^Compare with saved results$' || fail "the compare dialog stayed open"
}

main_window_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
another_window_active() { ! main_window_active; }

# ---------------------------------------------------------------------- run

steps=(step_unpack step_test_rows step_diff step_integration_tests step_observer_tests step_window step_identify)
suite_start=$(now_ms)
for step in "${steps[@]}"; do
  echo "== ${step#step_}"
  step_start=$(now_ms)
  "$step"
  echo "   $(((($(now_ms) - step_start) + 500) / 1000)) s"
done
echo "== the 32-bit programs passed, in $(((($(now_ms) - suite_start) + 500) / 1000)) s; screenshots in $out"
