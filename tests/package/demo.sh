#!/usr/bin/env bash
# scripts/demo on the display in DISPLAY (ctest runs this under xvfb-run): both copies reach the
# room, as the server itself reports, their windows lie side by side, and a Ctrl+C leaves no
# process behind, whether it reaches the whole job (a terminal's Ctrl+C) or the script alone.
# Given a program, as with an installed package, the demo names the package it needs when its
# server is missing, and leaves nothing in the user's settings.
#
#   demo.sh <scripts/demo> <program>
set -uo pipefail
demo=$1
program=$2
# Background jobs get a process group of their own, with SIGINT as a terminal would leave it.
set -m

fail() { echo "FAIL: $*" >&2; exit 1; }

# The demo job under test; ended whatever happens to the checks.
job=""
log=$(mktemp)
trap '[ -z "$job" ] || kill -KILL -- "-$job" 2>/dev/null; rm -f "$log"' EXIT

# The NAMES reply for a room, asked by a bare client of our own.
names() { # port room
  local line reply=""
  exec 3<>"/dev/tcp/127.0.0.1/$1" || return 1
  printf 'NICK watch%s\r\nUSER watch 0 * :watch\r\nNAMES %s\r\nQUIT\r\n' "$RANDOM" "$2" >&3
  while IFS= read -r -t 5 line <&3; do
    case $line in *" 353 "*) reply=${line##*:} ;; esac
  done
  exec 3<&-
  printf '%s\n' "${reply//$'\r'/}"
}

run_once() { # how: "group" or "script"
  local how=$1 pid port room first second line i
  "$demo" "$program" >"$log" 2>&1 &
  pid=$!
  job=$pid

  for i in $(seq 100); do
    line=$(grep -m1 '^demo: IRC server on ' "$log") && break
    kill -0 "$pid" 2>/dev/null || { cat "$log" >&2; fail "scripts/demo ended before its server started"; }
    sleep 0.1
  done
  [ -n "${line:-}" ] || { cat "$log" >&2; fail "scripts/demo named no server"; }
  # "demo: IRC server on 127.0.0.1:PORT; FIRST and SECOND enter //127.0.0.1:PORT/#ROOM"
  [[ $line =~ 127\.0\.0\.1:([0-9]+)\;\ ([^ ]+)\ and\ ([^ ]+)\ enter\ //[^/]+/(#[^ ]+)$ ]] \
    || fail "unexpected line: $line"
  port=${BASH_REMATCH[1]} first=${BASH_REMATCH[2]} second=${BASH_REMATCH[3]} room=${BASH_REMATCH[4]}

  local present=""
  for i in $(seq 60); do
    present=" $(names "$port" "$room" | tr -d '@+') "
    [[ $present == *" $first "* && $present == *" $second "* ]] && break
    sleep 0.5
  done
  [[ $present == *" $first "* && $present == *" $second "* ]] \
    || { cat "$log" >&2; fail "$room holds '$present', not $first and $second"; }

  local windows xs=()
  windows=$(xdotool search --onlyvisible --name '^Tessarin$')
  [ "$(wc -w <<<"$windows")" -eq 2 ] || fail "$(wc -w <<<"$windows") main windows shown, not 2"
  for w in $windows; do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    xs+=("$X:$WIDTH")
  done
  local a=${xs[0]%:*} b=${xs[1]%:*} width=${xs[0]#*:}
  [ $(( a > b ? a - b : b - a )) -ge "$width" ] || fail "the windows overlap: x $a and $b, $width wide"

  if [ "$how" = group ]; then kill -INT -- "-$pid"; else kill -INT "$pid"; fi
  for i in $(seq 100); do
    pgrep -g "$pid" >/dev/null || break
    sleep 0.1
  done
  if pgrep -g "$pid" >/dev/null; then
    ps -o pid,args -g "$pid" >&2
    fail "processes left after SIGINT to the $how"
  fi
  wait "$pid"
  local status=$?
  job=""
  [ "$status" -eq 130 ] || fail "scripts/demo ended with $status, not 130"
  ! listening "$port" || fail "the server's port $port still answers"
  echo "ok: SIGINT to the $how ends the server and both copies"
}

listening() { (exec 4<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The server missing: one plain sentence that names the package, and nothing started.
missing_server() {
  local output status
  output=$(NGIRCD=/nonexistent/ngircd "$demo" "$program" 2>&1)
  status=$?
  [ "$status" -eq 1 ] || fail "without its server scripts/demo ended with $status, not 1: $output"
  [[ $output == *"needs ngircd"* && $output == *"sudo apt install ngircd"* ]] \
    || fail "without its server scripts/demo does not name the package: $output"
  echo "ok: without ngircd the demo names the package to install"
}

missing_server
# The copies' settings go to the demo's own folder: the user's stay as they were.
export XDG_CONFIG_HOME=$(mktemp -d) XDG_DATA_HOME=$(mktemp -d)
run_once group
run_once script
left=$(find "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" -mindepth 1)
[ -z "$left" ] || fail "the demo wrote into the user's folders: $left"
echo "ok: the user's settings and saved games are untouched"
rm -rf "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
