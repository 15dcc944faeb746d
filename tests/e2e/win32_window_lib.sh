# Shared by the scripts that drive Quorvel.exe under Wine on the private test
# display. Source it after setting `out` (the folder for logs and screenshots)
# and `pids` (an array of background processes that the caller's cleanup ends).

e2e_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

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

# Starts Openbox unless some window manager already runs, so that focus and
# Alt+F4 work as on a desktop.
ensure_window_manager() {
  window_manager_running && return 0
  openbox --sm-disable --config-file "$e2e_dir/openbox-rc.xml" >"$out/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 50); do
    window_manager_running && return 0
    sleep 0.2
  done
  fail "Openbox did not start"
}

# Waits for a visible window whose title matches; prints its id.
wait_window() {
  local pattern=$1 id=""
  for _ in $(seq 1 120); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.5
  done
  return 1
}

keys() { xdotool key --clearmodifiers --delay 80 "$@"; }

shot() {
  sleep 0.7
  import -window root "$out/$1.png"
}
