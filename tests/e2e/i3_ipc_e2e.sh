#!/bin/bash
# i3 on X11, on a private virtual display, asked over its IPC socket by a
# quorvel-cli that cannot see i3: it runs in a PID namespace of its own with
# its own /proc, and i3's configuration lies where no program looks for one.
# The probe finds i3's grabs held either way; only the IPC can name them as
# i3's and tell that i3 runs.
#   i3_ipc_e2e.sh BIN_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
e2e_name=i3_ipc_e2e
# shellcheck source=cli_checks_lib.sh
. "$here/cli_checks_lib.sh"
qv="$bin/quorvel-cli"

work=$(mktemp -d)
xvfb_pid="" i3_pid=""
cleanup() {
  local pid
  for pid in $i3_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

step "starting Xvfb and i3"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
wait_until "$xvfb_pid" test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
display=":$(tr -d '\n' <"$work/display")"

mkdir -p "$work/home" "$work/run" "$work/wm"
chmod 700 "$work/run"
sock="$work/run/i3-ipc.sock"
config="$work/wm/session.conf"
# i3 wants a font, and takes a file without the first line for one of its
# old format.
cat >"$config" <<EOF
# i3 config file (v4)
font fixed
ipc-socket $sock
set \$mod Mod4
bindsym \$mod+Return exec true
bindsym Mod1+Ctrl+u exec true you
bindcode \$mod+Shift+38 exec true
mode "resize" {
    bindsym \$mod+Left resize shrink width 10 px
}
EOF
session=(env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 LC_ALL=C.UTF-8 HOME="$work/home"
  XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run" DISPLAY="$display")
# A sanitizer build's quorvel-cli keeps the run's settings.
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  [ -z "${!name:-}" ] || session+=("$name=${!name}")
done
"${session[@]}" i3 -c "$config" >"$work/i3.log" 2>&1 &
i3_pid=$!
wait_until "$i3_pid" "${session[@]}" i3-msg -s "$sock" -t get_version >/dev/null 2>&1 || fail "i3 does not answer: $(cat "$work/i3.log")"

# A new PID namespace with its own /proc: the process table shows only what
# runs in it. Root makes it directly, anybody else through a user namespace.
blind=(unshare --pid --fork --mount-proc)
[ "$(id -u)" -eq 0 ] || blind=(unshare --user --map-root-user --pid --fork --mount-proc)
blind() { "${blind[@]}" "${session[@]}" "$@"; }
if blind pgrep -x i3 >/dev/null; then fail "i3 can still be seen in the process table"; fi
blind true || fail "cannot make a PID namespace with ${blind[*]}"

# Held combinations with their likely owners: "Modifiers Key<TAB>owner".
owners() {
  blind "$@" "$qv" test --chords all --groups all --show active --owners --no-header 2>"$work/stderr" |
    tr -d '\r' | awk -F'\t' '{ print $1 " " $2 "\t" $7 }' | sort
}

step "named as i3's over the IPC"
expected=$(sort <<EOF
Win Enter	likely true (Sway/i3 IPC, $config line 5)
Alt+Ctrl U	likely true you (Sway/i3 IPC, $config line 6)
Shift+Win A	likely true (Sway/i3 IPC, $config line 7)
EOF
)
actual=$(owners env I3SOCK="$sock") || fail "quorvel-cli test failed: $(cat "$work/stderr")"
expect "held combinations and owners with I3SOCK" "$expected" "$actual"
json=$(blind env I3SOCK="$sock" "$qv" test --chords Win --groups func,alpha,nav --show active --format json) ||
  fail "test --format json failed"
grep -q '"holder": *"i3"' <<<"$json" || fail "json names no holder i3: $json"
grep -q '"running": *true' <<<"$json" || fail "json does not say that i3 runs: $json"
status=0
line=$(blind env I3SOCK="$sock" "$qv" check Win+Enter 2>/dev/null) || status=$?
[ "$status" -eq 1 ] || fail "check Win+Enter exits with $status, not 1 (held): $line"
line=$(tr -d '\r' <<<"$line")
expect "check Win+Enter" "Win+Enter: held by another program; likely true (Sway/i3 IPC, $config line 5)" "$line"
list=$(blind env I3SOCK="$sock" "$qv" who --list --chords Alt+Ctrl --groups alpha 2>"$work/stderr" | tr -d '\r') ||
  fail "who --list failed: $(cat "$work/stderr")"
expect "who --list" "Alt+Ctrl+U: held by another program; likely true you (Sway/i3 IPC, $config line 6)" "$list"

step "without the IPC the same grabs are held by nobody known"
expected=$(sort <<EOF
Win Enter	not declared by a known program
Alt+Ctrl U	not declared by a known program
Shift+Win A	not declared by a known program
EOF
)
actual=$(owners) || fail "quorvel-cli test failed: $(cat "$work/stderr")"
expect "held combinations and owners without I3SOCK" "$expected" "$actual"

echo "i3_ipc_e2e: passed"
