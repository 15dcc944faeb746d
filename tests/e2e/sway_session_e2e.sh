#!/bin/bash
# quorvel-cli inside a live Wayland session: a headless Sway with a
# configuration written here (an included file, a second mode, a switch
# binding), and Xwayland for an X11 program that holds hotkeys of its own.
# What Sway binds must be listed as held and named as Sway's with file and
# line, for the mode that is on; the X11 program's grabs must be added to
# it; watch must see a binding that a reload of the configuration brings;
# and a configuration from outside the usual places, given with -c, must be
# named by its file all the same.
#   sway_session_e2e.sh BIN_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
e2e_name=sway_session_e2e
# shellcheck source=cli_checks_lib.sh
. "$here/cli_checks_lib.sh"
# shellcheck source=sway_session_lib.sh
. "$here/sway_session_lib.sh"

work=$(mktemp -d)
pids=""
cleanup() {
  local pid
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  sway_session_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# The programs, where the session's user can run them.
app="$work/app"
mkdir -p "$app"
cp "$bin/quorvel-cli" "$bin/x11_hotkey_holder" "$app/"
chmod -R a+rX "$app"
qv="$app/quorvel-cli"

# Sway finds its configuration where the user keeps it, which is also where
# quorvel-cli looks for the file whose text Sway reports.
confdir="$work/home/.config/sway"
config="$confdir/config"
mkdir -p "$confdir"
cat >"$config" <<'EOF'
# Quorvel's Wayland session test
set $mod Mod4
bindsym $mod+Return exec true
bindsym --to-code Ctrl+Alt+t exec true
bindsym --no-repeat $mod+Shift+q kill
bindcode $mod+Shift+38 exec true
include extra.conf
bindswitch --reload lid:on exec true
mode "resize" {
    bindsym $mod+Left resize shrink width 10px
    bindsym Ctrl+Alt+Right resize grow width 10px
    bindsym $mod+Escape mode "default"
}
EOF
cat >"$confdir/extra.conf" <<'EOF'
bindsym $mod+Shift+F5 exec true
EOF

step "starting Sway"
sway_session_start "$work" "$config" || fail "the Sway session did not start"

# Runs quorvel-cli in the session; its standard error goes to $work/stderr.
cli() { in_session "$qv" "$@" 2>"$work/stderr"; }
# The held combinations with their likely owners, "Alt+Ctrl+T: likely ...",
# sorted.
owned() {
  cli test --chords all --groups all --show active --no-header --owners | tr -d '\r' |
    awk -F'\t' '{ print $1 "+" $2 ": " $7 }' | sort
}
expect_owned() {
  local actual
  actual=$(owned) || fail "$1: quorvel-cli test failed: $(cat "$work/stderr")"
  expect "$1: held combinations and their owners" "$2" "$actual"
}

# What Sway binds in each mode, as test --owners names it, for the
# configuration in the folder DIR.
default_mode_in() {
  sort <<EOF
Win+Enter: likely true (Sway/i3 IPC, $1/config line 3)
Alt+Ctrl+T: likely true (Sway/i3 IPC, $1/config line 4)
Shift+Win+Q: likely kill (Sway/i3 IPC, $1/config line 5)
Shift+Win+A: likely true (Sway/i3 IPC, $1/config line 6)
Shift+Win+F5: likely true (Sway/i3 IPC, $1/extra.conf line 1)
EOF
}
default_mode=$(default_mode_in "$confdir")
resize_mode=$(sort <<EOF
Win+Left: likely resize shrink width 10px (Sway/i3 IPC, $config line 10)
Alt+Ctrl+Right: likely resize grow width 10px (Sway/i3 IPC, $config line 11)
Win+Esc: likely mode "default" (Sway/i3 IPC, $config line 12)
EOF
)

step "the default mode's bindings are held, each named as Sway's with its file and line"
expect_owned "default mode" "$default_mode"
grep -q "Sway/i3 IPC" "$work/stderr" || fail "the note on standard error does not name the Sway registry: $(cat "$work/stderr")"
json=$(cli test --chords Shift+Win --groups alpha --show active --format json) || fail "test --format json failed"
grep -q '"holder": *"sway"' <<<"$json" || fail "json names no holder sway: $json"
grep -q '"running": *true' <<<"$json" || fail "json does not say that sway runs: $json"
status=0
line=$(cli check Win+Enter) || status=$?
[ "$status" -eq 1 ] || fail "check Win+Enter exits with $status, not 1 (held): $line $(cat "$work/stderr")"
expect "check Win+Enter" "$(grep '^Win+Enter:' <<<"$default_mode" | sed 's/: /: held by another program; /')" \
  "$(tr -d '\r' <<<"$line")"
list=$(cli who --list --chords Alt+Ctrl,Shift+Win --groups alpha,func | tr -d '\r' | sort) ||
  fail "who --list failed: $(cat "$work/stderr")"
expect "who --list" "$(grep -e '^Alt+Ctrl+' -e '^Shift+Win+' <<<"$default_mode" | sed 's/: /: held by another program; /')" \
  "$list"

step "the resize mode's bindings instead of the default's while it is on"
in_session swaymsg -q mode resize || fail "swaymsg mode resize failed"
expect_owned "resize mode" "$resize_mode"
in_session swaymsg -q mode default || fail "swaymsg mode default failed"
expect_owned "back in the default mode" "$default_mode"

step "an X11 program's hotkeys through Xwayland"
in_session_background "$app/x11_hotkey_holder" ctrl+shift:F9 alt+win:k >"$work/holder.out" 2>&1 </dev/null
holder=$session_pid
pids="$pids $holder"
wait_until "$holder" grep -q ready "$work/holder.out" || fail "the X11 holder did not start: $(cat "$work/holder.out")"
expect_owned "with the X11 holder" "$(sort <<EOF
$default_mode
Ctrl+Shift+F9: not declared by a known program
Alt+Win+K: not declared by a known program
EOF
)"
status=0
line=$(cli check Ctrl+Shift+F9) || status=$?
[ "$status" -eq 1 ] || fail "check Ctrl+Shift+F9 exits with $status, not 1 (held): $line $(cat "$work/stderr")"
expect "check Ctrl+Shift+F9" "Ctrl+Shift+F9: held by another program; not declared by a known program" \
  "$(tr -d '\r' <<<"$line")"
kill "$holder"
wait "$holder" 2>/dev/null || true
expect_owned "the X11 holder gone" "$default_mode"

step "watch sees a binding that a reload brings"
in_session_background "$qv" watch --chords Win --groups func --interval 0.2 >"$work/watch.out" 2>"$work/watch.err"
watcher=$session_pid
pids="$pids $watcher"
wait_until "$watcher" test -s "$work/watch.out" || fail "watch printed nothing: $(cat "$work/watch.err")"
# shellcheck disable=SC2016 # Sway's variable
echo 'bindsym $mod+F7 exec true' >>"$config"
in_session swaymsg -q reload || fail "swaymsg reload failed"
appeared="Win+F7: held by another program; likely true (Sway/i3 IPC, $config line 14)"
wait_until "$watcher" grep -qF "$appeared" "$work/watch.out" || fail "watch did not report the new binding; it printed:
$(cat "$work/watch.out")"
kill "$watcher"
wait "$watcher" 2>/dev/null || true

step "a configuration given with -c outside the usual places is named by its file"
sway_session_stop
elsewhere="$work/elsewhere"
mv "$confdir" "$elsewhere"
sway_session_start "$work" "$elsewhere/config" || fail "the second Sway session did not start"
expect_owned "configuration in $elsewhere" "$(sort <<EOF
$(default_mode_in "$elsewhere")
Win+F7: likely true (Sway/i3 IPC, $elsewhere/config line 14)
EOF
)"

echo "sway_session_e2e: passed"
