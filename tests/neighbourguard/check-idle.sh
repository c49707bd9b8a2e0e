#!/usr/bin/env bash
# Runs the loaded mode's check of its neighbours' work (scripts/neighbour-work) on neighbours of
# its own: a build and an office loop that work, a build paused with SIGSTOP, an office loop that
# converts nothing and busy loops that are paused. Each is alive; the idle ones must be named,
# and none once every one has worked. Usage: check-idle.sh <scripts/neighbour-work>
set -euo pipefail
. "$1"
state=$(mktemp -d)
pids=()
finish() {
  local pid
  for pid in "${pids[@]}"; do
    kill -CONT "$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$state"
}
trap finish EXIT
: >"$state/pids"
: >"$state/conversions"
# A neighbour that works: appends a line to $1 for every step, each once the last was looked at
# (the file emptied of its flag), so it works as long as it runs and never runs ahead.
worker() { # <file> <line>
  while :; do
    echo "$2" >>"$1"
    while [ -e "$1.flag" ]; do sleep 0.01; done
    : >"$1.flag"
  done
}
start() { # <name> <command...>
  local name=$1
  shift
  "$@" &
  pids+=($!)
  echo "$name $!" >>"$state/pids"
}
start build-1 worker "$state/steps-1" "[1/100] Building CXX object a.o"
start build-2 worker "$state/steps-2" "[1/100] Building CXX object b.o"
start office-1 worker "$state/conversions" 1
start office-2 sleep 600 # a loop that converts nothing
start busy-loops bash -c 'while :; do :; done'
# Each has done some work by now or will: wait until each worker's first line is there.
for file in steps-1 steps-2 conversions; do
  for _ in $(seq 2000); do [ -s "$state/$file" ] && break; sleep 0.01; done
done
kill -STOP "${pids[1]}" "${pids[4]}" # the second build and the busy loops, paused
# Stopped once their state says so (T), not when the signal was sent.
for pid in "${pids[1]}" "${pids[4]}"; do
  for _ in $(seq 6000); do
    read -r line <"/proc/$pid/stat"
    fields=(${line##*) })
    [ "${fields[0]}" = T ] && break
    sleep 0.01
  done
done

# Waits (up to 60 s, polling) until names $1 have worked since counts $2.
worked() { # <names> <before>
  local name now
  for _ in $(seq 6000); do
    now=$(neighbour_counts "$state")
    local missing=
    for name in $1; do
      [[ " $(idle_neighbours "$2" "$now") " == *" $name "* ]] && missing=1
    done
    [ -z "$missing" ] && return 0
    rm -f "$state"/*.flag
    sleep 0.01
  done
  echo "$1 did no work within 60 s" >&2
  return 1
}

failed=0
before=$(neighbour_counts "$state")
worked "build-1 office-1" "$before"
idle=$(idle_neighbours "$before" "$(neighbour_counts "$state")")
if [ "$idle" != " build-2 office-2 busy-loops" ]; then
  echo "paused and idle neighbours: expected build-2 office-2 busy-loops, the check named:${idle:- none}" >&2
  failed=1
fi

# Once going on again, every neighbour that works passes; the idle office loop is still named.
kill -CONT "${pids[1]}" "${pids[4]}"
before=$(neighbour_counts "$state")
worked "build-1 build-2 office-1 busy-loops" "$before"
idle=$(idle_neighbours "$before" "$(neighbour_counts "$state")")
if [ "$idle" != " office-2" ]; then
  echo "working neighbours: expected only office-2 idle, the check named:${idle:- none}" >&2
  failed=1
fi
[ "$failed" = 0 ] && echo "the check names every neighbour that did no work, and no other"
exit "$failed"
