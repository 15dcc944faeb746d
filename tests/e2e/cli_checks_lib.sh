# shellcheck shell=bash
# The checks that the end-to-end tests in a session share. Source it (bash)
# after setting e2e_name to the test's name, which starts its failure lines.

fail() {
  echo "${e2e_name:-e2e}: FAILED: $*" >&2
  exit 1
}

step() { echo "== $*"; }

# expect WHAT EXPECTED ACTUAL: fails, showing both texts, unless they are equal.
expect() {
  [ "$3" = "$2" ] || fail "$1
--- expected
$2
--- listed
$3"
}

# wait_until PID CMD...: runs CMD every 0.1 s for up to 10 s until it succeeds
# or the process PID has ended; succeeds when CMD did.
wait_until() {
  local pid=$1
  shift
  for _ in $(seq 1 100); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  "$@"
}
