#!/bin/bash
# The real quorvel as a native Wayland client in a headless Sway session whose
# configuration binds a few keys: driven with real key presses (wtype), its
# notice must name Sway's registry and its held rows must be exactly Sway's
# bindings, as quorvel-cli sees them in the same session. A screenshot of the
# session is left in ARTIFACTS.
#   sway_window_e2e.sh BIN_DIR ARTIFACTS
set -eu
here=$(cd "$(dirname "$0")" && pwd)
bin=$(cd "$1" && pwd)
mkdir -p "$2"
artifacts=$(cd "$2" && pwd)
rm -f "$artifacts"/*.png
e2e_name=sway_window_e2e
# shellcheck source=cli_checks_lib.sh
. "$here/cli_checks_lib.sh"
# shellcheck source=sway_session_lib.sh
. "$here/sway_session_lib.sh"

work=$(mktemp -d)
chmod 755 "$work"
# The programs started in the session, by their own process ids.
pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null || true; done
  sway_session_stop 2>/dev/null
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The program and its portable configuration where the session's user can
# read and write them.
app="$work/app"
mkdir -p "$app/config"
cp "$bin/quorvel" "$bin/quorvel-cli" "$app/"
config="$app/config/quorvel-config.ini"

# The bindings of the session, and the rows they must give.
cat >"$work/sway.config" <<'EOF'
set $mod Mod4
output HEADLESS-1 resolution 1280x900
default_border normal
font pango:DejaVu Sans 10
bindsym $mod+Return exec true
bindsym Ctrl+Alt+t exec true
bindsym $mod+Shift+q kill
bindsym $mod+F2 exec true
EOF
printf '%s\n' 'Alt+Ctrl	T' 'Win	F2' 'Win	Enter' 'Shift+Win	Q' | sort >"$work/bound.txt"

step "a headless Sway with the bindings"
sway_session_start "$work/session" "$work/sway.config" || fail "no session"
# Qt's own widgets and its Wayland platform, not Xwayland.
QV_SESSION_EXTRA_ENV="QT_QPA_PLATFORM=wayland QT_QPA_PLATFORMTHEME="

# Every chord with a Win or an Alt+Ctrl, every key group; only the held rows.
printf '[configuration]\nKeyGroups=kgAlpha,kgFunc,kgMedia,kgNav,kgNum,kgNumPad,kgPunct\nModChords=mcWin,mcAltCtrl,mcShiftWin\nShowActiveFilter=afShowOnlyActive\nShowGridlines=False\n' >"$config"
chown -R "$sway_uid:$sway_uid" "$app"
cli() { (cd "$app" && in_session ./quorvel-cli "$@" /portable); }
cli test --no-header --show active >"$work/active.txt" 2>"$work/cli-err.txt"
cut -f1,2 "$work/active.txt" | sort >"$work/cli-held.txt"
cmp -s "$work/cli-held.txt" "$work/bound.txt" || {
  diff "$work/bound.txt" "$work/cli-held.txt" >&2 || true
  fail "quorvel-cli's held rows are not Sway's bindings"
}
grep -q '^quorvel-cli: note: On a Wayland session .* registry binds (Sway/i3 IPC);' "$work/cli-err.txt" ||
  fail "quorvel-cli's notice names no Sway registry: $(cat "$work/cli-err.txt")"

# Key presses through Wayland's virtual keyboard, to the focused window. A
# keyboard stays in the seat all along, as a real one would: with none, the
# window would lose its keyboard whenever wtype ends, sometimes before its
# shortcuts have seen the press.
in_session_background wtype -s 600000 >"$work/wtype.log" 2>&1
pids="$pids $session_pid"
key() {
  in_session wtype "$@"
  sleep 0.3
}
# Sway's clipboard, read through its data-control protocol.
expect_clipboard() {
  i=0
  while [ $i -lt 40 ]; do
    key -M ctrl -k a -k c -m ctrl
    in_session wl-paste -n >"$work/clip.txt" 2>/dev/null || true
    cmp -s "$work/clip.txt" "$1" && return 0
    i=$((i + 1))
    sleep 0.3
  done
  diff "$1" "$work/clip.txt" | head -n 20 >&2 || true
  fail "$2: the clipboard differs from $(basename "$1")"
}
shot() { in_session grim - >"$artifacts/$1.png"; }

step "quorvel, a native Wayland client with the focus"
in_session_background env -C "$app" ./quorvel /portable >"$work/quorvel.log" 2>&1
quorvel_pid=$session_pid
pids="$pids $quorvel_pid"
i=0
# Sway's own criteria: the focused view is quorvel's, an xdg-shell surface.
until in_session swaymsg -q '[con_id=__focused__ app_id="^quorvel$" shell="xdg_shell" title="^Mirelday Quorvel$"] nop' 2>/dev/null; do
  i=$((i + 1))
  kill -0 "$quorvel_pid" 2>/dev/null || fail "quorvel ended: $(cat "$work/quorvel.log")"
  [ $i -lt 450 ] || fail "no focused quorvel window: $(cat "$work/quorvel.log"); $(in_session swaymsg -t get_tree)"
  sleep 0.1
done
# The session's only window, not one through Xwayland.
in_session swaymsg -r -t get_tree >"$work/tree.json"
[ "$(grep -o '"shell": *"[a-z_]*"' "$work/tree.json")" = '"shell": "xdg_shell"' ] ||
  fail "not one window of xdg-shell: $(grep -o '"shell": *"[a-z_]*"' "$work/tree.json" | tr '\n' ' ')"
grep -q '"app_id": *"quorvel"' "$work/tree.json" || fail "the tree has no quorvel: $(cat "$work/tree.json")"
sleep 0.5

step "F9, Ctrl+A, Ctrl+C give the held rows of quorvel-cli"
key -k F9
expect_clipboard "$work/active.txt" "after F9"
shot results-held

step "the notice names Sway's registry, word for word as quorvel-cli says it"
sed -n 's/^quorvel-cli: note: //p' "$work/cli-err.txt" >"$work/notice.txt"
tesseract "$artifacts/results-held.png" - 2>/dev/null | tr -s ' \n' '  ' | sed "s/’/'/g" >"$work/ocr.txt"
grep -qF "$(cat "$work/notice.txt")" "$work/ocr.txt" ||
  fail "the window's notice is not quorvel-cli's: $(cat "$work/notice.txt"); read: $(cat "$work/ocr.txt")"

echo "screenshot in $artifacts:"
ls "$artifacts"
