# shellcheck shell=bash
# Shared by the tests that run inside a live Wayland session: a headless Sway
# of its own, started for an unprivileged user with a configuration the test
# writes, with Xwayland for the X11 programs in it.
#
# Source it (bash), then:
#   sway_session_start WORK CONFIG  starts Sway on CONFIG with WORK as the
#                                   session's home; sets sway_uid, sway_log,
#                                   sway_wayland, sway_socket, sway_display
#   in_session CMD...               runs CMD as the session's user with the
#                                   session's environment (HOME, XDG_RUNTIME_DIR,
#                                   WAYLAND_DISPLAY, SWAYSOCK, DISPLAY, and the
#                                   sanitizers' *SAN_OPTIONS where set)
#   in_session_background CMD...    the same in the background; sets session_pid
#   sway_session_stop               ends Sway and everything the user runs
#
# Run as root, the session belongs to a temporary unprivileged user (Sway
# refuses to run as root); run as anybody else, it is that user's.

# The account of the session when run as root: a system user made for this run
# and deleted by sway_session_stop. Xwayland lets in only the clients of a user
# that has an account. Accounts that an earlier run left behind (it was killed)
# are deleted first, once the run that made them (its process id ends the
# name) has ended and nothing runs under them.
sway_session_user_prefix=qvsession
sway_session_pick_uid() {
  if [ "$(id -u)" -ne 0 ]; then
    id -u
    return
  fi
  local stale
  for stale in $(getent passwd | cut -d: -f1 | grep "^$sway_session_user_prefix" || true); do
    kill -0 "${stale#"$sway_session_user_prefix"}" 2>/dev/null && continue
    pgrep -u "$stale" >/dev/null && continue
    sway_session_remove_x_files "$(id -u "$stale")"
    userdel "$stale" >/dev/null 2>&1 || true
  done
  sway_user="$sway_session_user_prefix$$"
  useradd --system --no-create-home --home-dir "$sway_work/home" --shell /usr/sbin/nologin --user-group \
    "$sway_user" >/dev/null || return 1
  id -u "$sway_user"
}

# The command that runs a program as the session's user, in sway_session_as.
sway_session_command() {
  sway_session_as=()
  [ "$(id -u)" -eq "$sway_uid" ] || sway_session_as=(setpriv "--reuid=$sway_uid" "--regid=$sway_uid" --clear-groups)
  sway_session_as+=(env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 LC_ALL=C.UTF-8
    HOME="$sway_work/home" XDG_CONFIG_HOME="$sway_work/home/.config" XDG_RUNTIME_DIR="$sway_work/run"
    WAYLAND_DISPLAY="$sway_wayland" SWAYSOCK="$sway_socket" DISPLAY="$sway_display")
  # A sanitizer build's programs keep the run's settings (exit status, leak
  # suppressions).
  local name
  for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -z "${!name:-}" ] || sway_session_as+=("$name=${!name}")
  done
}

# Xwayland, killed, leaves its lock file and socket behind: those of UID go.
sway_session_remove_x_files() {
  local lock n
  [ -n "$1" ] || return 0
  for lock in /tmp/.X*-lock; do
    [ "$(stat -c %u "$lock" 2>/dev/null)" = "$1" ] || continue
    n=${lock#/tmp/.X}
    n=${n%-lock}
    rm -f "$lock" "/tmp/.X11-unix/X$n"
  done
}

in_session() {
  sway_session_command
  # shellcheck disable=SC2086 # a list of NAME=VALUE words
  "${sway_session_as[@]}" ${QV_SESSION_EXTRA_ENV:-} "$@"
}

# Starts CMD in the background and sets session_pid to the id of CMD's own
# process (setpriv and env replace themselves with it), for kill.
in_session_background() {
  sway_session_command
  # shellcheck disable=SC2086
  "${sway_session_as[@]}" ${QV_SESSION_EXTRA_ENV:-} "$@" &
  # shellcheck disable=SC2034 # for the caller
  session_pid=$!
}

sway_session_start() {
  sway_work=$1
  local config=$2
  sway_user=""
  sway_uid=$(sway_session_pick_uid) || { echo "cannot make a user for the session" >&2; return 1; }
  [ "$(id -u)" -eq 0 ] && sway_user="$sway_session_user_prefix$$"
  mkdir -p "$sway_work/home/.config" "$sway_work/run"
  chmod 700 "$sway_work/run"
  chmod 755 "$sway_work"
  chown -R "$sway_uid:$sway_uid" "$sway_work/home" "$sway_work/run"
  chmod a+r "$config"
  sway_log="$sway_work/sway.log"
  local runas=()
  [ "$(id -u)" -eq "$sway_uid" ] || runas=(setpriv "--reuid=$sway_uid" "--regid=$sway_uid" --clear-groups)
  "${runas[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 \
    HOME="$sway_work/home" XDG_CONFIG_HOME="$sway_work/home/.config" XDG_RUNTIME_DIR="$sway_work/run" \
    WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$config" >"$sway_log" 2>&1 &
  sway_pid=$!
  # Ended by a kill, it is no job for the shell to report.
  disown "$sway_pid"
  sway_socket="" sway_wayland="" sway_display=""
  for _ in $(seq 1 100); do
    sway_socket=$(find "$sway_work/run" -maxdepth 1 -name 'sway-ipc.*.sock' 2>/dev/null | head -n 1)
    sway_wayland=$(find "$sway_work/run" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' 2>/dev/null | head -n 1)
    [ -n "$sway_socket" ] && [ -n "$sway_wayland" ] && break
    kill -0 "$sway_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$sway_socket" ] || [ -z "$sway_wayland" ]; then
    echo "Sway did not start; its log:" >&2
    cat "$sway_log" >&2
    return 1
  fi
  sway_wayland=$(basename "$sway_wayland")
  # Xwayland's display, as Sway hands it to the programs it starts.
  in_session swaymsg -q exec "printenv DISPLAY > '$sway_work/run/display'" || return 1
  for _ in $(seq 1 100); do
    [ -s "$sway_work/run/display" ] && break
    sleep 0.1
  done
  sway_display=$(cat "$sway_work/run/display" 2>/dev/null)
  if [ -z "$sway_display" ]; then
    echo "Sway started no Xwayland; its log:" >&2
    cat "$sway_log" >&2
    return 1
  fi
  # Xwayland starts when the first X11 client comes; wait until it answers.
  for _ in $(seq 1 100); do
    in_session xdpyinfo >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  echo "Xwayland ($sway_display) does not answer; Sway's log:" >&2
  cat "$sway_log" >&2
  return 1
}

sway_session_stop() {
  [ -n "${sway_uid:-}" ] || return 0
  if [ -n "${sway_user:-}" ]; then
    pkill -KILL -u "$sway_uid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      pgrep -u "$sway_uid" >/dev/null || break
      sleep 0.1
    done
    sway_session_remove_x_files "$sway_uid"
    userdel "$sway_user" >/dev/null 2>&1 || true
    sway_user=""
  elif [ -n "${sway_pid:-}" ]; then
    kill "$sway_pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
      kill -0 "$sway_pid" 2>/dev/null || break
      sleep 0.1
    done
  fi
  # The sockets of a killed Sway stay behind; a new session must not find them.
  rm -rf "$sway_work/run"
  sway_uid=""
}
