# Shared by the scripts that drive Quorvel.exe under Wine on the private test
# display. Source it after setting `out` (the folder for logs and screenshots)
# and `pids` (an array of background processes that the caller's cleanup ends);
# start_quorvel and start_holder also need `wine_run`, start_quorvel `work`
# (the program's folder).
# QV_WAIT_FACTOR makes every wait that many times longer, for a Wine that runs
# the program slower than natively (under emulation; the caller measures it).

e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wait_factor=${QV_WAIT_FACTOR:-1}

# Ends the test, leaving a picture of the screen as it was.
fail() {
  echo "FAIL: $*" >&2
  [ -z "${DISPLAY:-}" ] || import -window root "$out/failed.png" 2>/dev/null || true
  exit 1
}

# Sleeps the given seconds (a decimal) times the wait factor.
pause() {
  sleep "$(awk -v s="$1" -v f="$wait_factor" 'BEGIN { print s * f }')"
}

# Runs the command every quarter of a second until it succeeds; false when it
# has not within the given whole seconds times the wait factor.
wait_until() {
  local tries=$(($1 * 4 * wait_factor))
  shift
  for _ in $(seq 1 "$tries"); do
    "$@" && return 0
    sleep 0.25
  done
  return 1
}

# Whether a window manager runs: the root window names its check window, and
# that window exists (a manager that has gone leaves the name behind).
window_manager_running() {
  local check
  check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
  [ -n "$check" ] && xprop -id "$check" _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
}

# Starts Openbox unless some window manager already runs, so that focus and
# Alt+F4 work as on a desktop.
ensure_window_manager() {
  window_manager_running && return 0
  openbox --sm-disable --config-file "$e2e_dir/openbox-rc.xml" >"$out/openbox.log" 2>&1 &
  pids+=($!)
  wait_until 10 window_manager_running || fail "Openbox did not start"
}

# Prints the id of a visible window whose title matches; false when there is none.
visible_window() {
  local id
  id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
  [ -n "$id" ] && echo "$id"
}

no_visible_window() { ! visible_window "$1" >/dev/null; }

# Waits for a visible window whose title matches; prints its id.
wait_window() { wait_until 60 visible_window "$1"; }

wait_window_gone() { wait_until 30 no_visible_window "$1"; }

keys() { xdotool key --clearmodifiers --delay $((80 * wait_factor)) "$@"; }

shot() {
  pause 0.7
  import -window root "$out/$1.png"
}

clipboard_differs_from() { [ "$(xclip -o -selection clipboard 2>/dev/null)" != "$1" ]; }

# Presses the keys and prints the clipboard once it has changed.
clipboard_after() {
  local sentinel="clipboard sentinel $RANDOM$RANDOM"
  # xclip stays to serve the sentinel; away from the caller's output, which
  # it would otherwise hold open.
  printf '%s' "$sentinel" | xclip -selection clipboard -i >/dev/null 2>&1
  keys "$@"
  wait_until 60 clipboard_differs_from "$sentinel" || return 1
  # Wine hands CR LF over as LF; read again in full to keep the last line end.
  xclip -o -selection clipboard
}

# Starts Quorvel.exe in the program's folder with the switches given, logging
# to the named file in `out`, and waits for its main window: `window` and
# `quorvel_pid` name them afterwards.
start_quorvel() {
  local log=$1
  shift
  (cd "$work" && exec "$wine_run" ./Quorvel.exe "$@" 8>&-) >"$out/$log" 2>&1 &
  quorvel_pid=$!
  pids+=("$quorvel_pid")
  window=$(wait_window '^Mirelday Quorvel$') || fail "the main window did not appear"
  xdotool windowactivate --sync "$window"
}

process_ended() { ! kill -0 "$1" 2>/dev/null; }

close_quorvel() {
  xdotool windowactivate --sync "$window"
  # Openbox takes Alt+F4 and asks the window to close.
  keys alt+F4
  wait_until 30 process_ended "$quorvel_pid" || fail "Quorvel did not end after Alt+F4"
  wait "$quorvel_pid" || true
}

# Starts the hotkey holder tool (the path given) holding the MODS:VK
# combinations given until stop_holder, or until the caller's cleanup closes
# descriptor 8; fails unless it got every one.
start_holder() {
  local holder=$1
  shift
  rm -f "$out/holder.in"
  mkfifo "$out/holder.in"
  "$wine_run" "$holder" "$@" <"$out/holder.in" >"$out/holder.out" 2>&1 &
  holder_pid=$!
  pids+=("$holder_pid")
  exec 8>"$out/holder.in"
  wait_until 60 grep -q ready "$out/holder.out" ||
    fail "the holder did not register its hotkeys: $(cat "$out/holder.out")"
}

# The holder lets its hotkeys go and ends when its input closes.
stop_holder() {
  exec 8>&-
  wait "$holder_pid" || true
}
