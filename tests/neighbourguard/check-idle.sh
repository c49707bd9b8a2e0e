#!/usr/bin/env bash
# Runs the loaded mode's check of its neighbours' work (scripts/neighbour-work) on neighbours of
# its own: a build and an office loop that work, a build paused with SIGSTOP, a build whose every
# compile of a source fails while what moc and the resource compiler wrote compiles (ninja itself,
# run again and again), an office loop that converts nothing and busy loops that are paused. Each is alive; the idle ones must be named, and only the failing build
# and the empty office loop once every other one has worked. Then what ninja wrote is judged
# line by line: a failed step is no work. Usage: check-idle.sh <scripts/neighbour-work>
set -euo pipefail
. "$1"
command -v ninja >/dev/null || { echo "check-idle.sh runs ninja, which is not on the path" >&2; exit 1; }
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
# A pause that starts no process (sleep is one): a read that times out on a pipe nobody writes.
# Beside a loaded run every process started waits for a core; the waits of this check start none.
exec {quiet}<> <(:)
nap() { read -r -t "$1" -u "$quiet" _ || true; }
: >"$state/pids"
: >"$state/conversions"
# A neighbour that works: appends a line to $1 for every step, each once the last was looked at
# (the file emptied of its flag), so it works as long as it runs and never runs ahead.
worker() { # <file> <line>
  while :; do
    echo "$2" >>"$1"
    while [ -e "$1.flag" ]; do nap 0.05; done
    : >"$1.flag"
  done
}
# A build whose every compile fails, run as scripts/test runs its builds (ninja's output appended
# to steps-<n>), a round each time the last was looked at; $1.rounds has a line for each round.
failing=$state/failing
mkdir "$failing"
# As the project's build does, each round first re-checks its globbed folders and runs moc, which
# succeed (their outputs are never made, so they run every round), then compiles: what moc and
# the resource compiler wrote compiles, every source fails.
cat >"$failing/build.ninja" <<'NINJA'
rule step
  command = true
  description = $what
rule cc
  command = sh -c 'echo "$out: error: no such file" >&2; exit 1'
  description = Building CXX object $out
rule generated
  command = true
  description = Building CXX object $out
rule link
  command = true
  description = Linking CXX executable $out
build recheck: step
  what = Re-checking globbed directories...
build moc: step || recheck
  what = Automatic MOC and UIC for target fixture
build a.o: cc || moc
build b.o: cc || moc
build fixture_autogen/mocs_compilation.cpp.o: generated || moc
build qrc_fixture.cpp.o: generated || moc
build x: link a.o b.o fixture_autogen/mocs_compilation.cpp.o qrc_fixture.cpp.o
NINJA
failing_build() { # <file>
  while :; do
    NINJA_STATUS="[%f/%t] " ninja -C "$failing" -j 4 >>"$1" 2>/dev/null || true
    echo round >>"$1.rounds"
    while [ -e "$1.flag" ]; do nap 0.05; done
    : >"$1.flag"
  done
}
# The failing build's rounds so far, into $rounds.
count_rounds() {
  local lines=()
  [ ! -f "$state/steps-3.rounds" ] || mapfile -t lines <"$state/steps-3.rounds"
  rounds=${#lines[@]}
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
start build-3 failing_build "$state/steps-3"
start office-1 worker "$state/conversions" 1
start office-2 sleep 600 # a loop that converts nothing
# Busy loops that take a fifth of a core or so: enough processor time to count, little beside the
# tests of a loaded run.
start busy-loops bash -c 'while :; do for ((i = 0; i < 20000; i++)); do :; done; sleep 0.2; done'
# Each has done some work by now or will: wait until each worker's first line is there.
for file in steps-1 steps-2 conversions; do
  for _ in $(seq 2000); do [ -s "$state/$file" ] && break; nap 0.01; done
done
# The failing build waits for a look after its second round.
for _ in $(seq 1200); do count_rounds; [ "$rounds" -ge 2 ] && break; nap 0.05; done
kill -STOP "${pids[1]}" "${pids[5]}" # the second build and the busy loops, paused
# Stopped once their state says so (T), not when the signal was sent.
for pid in "${pids[1]}" "${pids[5]}"; do
  for _ in $(seq 6000); do
    read -r line <"/proc/$pid/stat"
    fields=(${line##*) })
    [ "${fields[0]}" = T ] && break
    nap 0.01
  done
done

# Waits (up to 60 s, polling) until names $1 have worked since counts $2. A look costs a scan of
# every process (the busy loops' ticks): under a loaded run's load it is kept to a few a second.
worked() { # <names> <before>
  local name idle missing
  for _ in $(seq 600); do
    idle=" $(idle_neighbours "$2" "$(neighbour_counts "$state")") "
    missing=
    for name in $1; do
      [[ $idle == *" $name "* ]] && missing=1
    done
    [ -z "$missing" ] && return 0
    rm -f "$state"/*.flag
    nap 0.1
  done
  echo "$1 did no work within 60 s" >&2
  return 1
}

failed=0
before=$(neighbour_counts "$state")
count_rounds
had=$rounds
worked "build-1 office-1" "$before"
# The failing build ran a whole round of failed compiles since.
for _ in $(seq 1200); do count_rounds; [ "$rounds" -gt "$had" ] && break; nap 0.05; done
if [ "$rounds" -le "$had" ] || ! grep -q '^FAILED: ' "$state/steps-3"; then
  echo "the failing build ran no round of failed compiles within 60 s" >&2
  failed=1
fi
idle=$(idle_neighbours "$before" "$(neighbour_counts "$state")")
if [ "$idle" != " build-2 build-3 office-2 busy-loops" ]; then
  echo "paused and idle neighbours: expected build-2 build-3 office-2 busy-loops, the check named:${idle:- none}" >&2
  failed=1
fi

# Once going on again, every neighbour that works passes; the failing build and the idle office
# loop are still named.
kill -CONT "${pids[1]}" "${pids[5]}"
before=$(neighbour_counts "$state")
worked "build-1 build-2 office-1 busy-loops" "$before"
idle=$(idle_neighbours "$before" "$(neighbour_counts "$state")")
if [ "$idle" != " build-3 office-2" ]; then
  echo "working neighbours: expected only build-3 office-2 idle, the check named:${idle:- none}" >&2
  failed=1
fi

# What a build's ninja wrote by one look and by the next, and whether the build worked between: a
# step counts once it finished without "FAILED:" and ninja wrote on past it; a build that ended
# whole counts. A row: case | output by the first look | by the second | whole builds by the
# first | by the second | verdict ("\n" parts lines, "\033" is the escape character).
judged=$state/judged
mkdir "$judged"
echo "build-1 0" >"$judged/pids"
ones() { local i; for ((i = 0; i < $1; i++)); do echo 1; done; }
while IFS='|' read -r what was now built builtNow verdict; do
  printf '%b' "$was" >"$judged/steps-1"
  ones "$built" >"$judged/builds"
  counts=$(neighbour_counts "$judged")
  printf '%b' "$now" >"$judged/steps-1"
  ones "$builtNow" >"$judged/builds"
  idle=$(idle_neighbours "$counts" "$(neighbour_counts "$judged")")
  got=$([ -n "$idle" ] && echo idle || echo worked)
  if [ "$got" != "$verdict" ]; then
    echo "$what: expected the build $verdict, the check found it $got" >&2
    failed=1
  fi
done <<'ROWS'
a failed step whose FAILED line ninja still holds||[1/4] Building CXX object a.o\n|0|0|idle
a failed step with a step after it||[1/4] Building CXX object a.o\nFAILED: a.o \nc++ -c a.cpp\na.cpp:1: error: x\n[2/4] Building CXX object b.o\nFAILED: b.o \n|0|0|idle
a failed step in colour||[1/4] Building CXX object a.o\n\033[31mFAILED: \033[0ma.o \n[2/4] Building CXX object b.o\n|0|0|idle
a console step whose output comes before its FAILED line, and the next run's||[0/1] Re-checking globbed directories...\n-- Configuring\nFAILED: build.ninja \ncmake --regenerate-during-build\nninja: build stopped: subcommand failed.\n[0/1] Re-checking globbed directories...\n|0|0|idle
a round whose re-check, build file and moc steps succeed and every compile fails||[1/6] Re-checking globbed directories...\n[2/6] Re-running CMake...\n[3/6] Automatic MOC and UIC for target ydkbase\n[4/6] Generating qrc_icons.cpp\n[5/6] Building CXX object a.o\nFAILED: a.o \n[6/6] Building C object b.o\nFAILED: b.o \nninja: build stopped: subcommand failed.\n[1/6] Re-checking globbed directories...\n|0|0|idle
a round whose generated compiles succeed and every source's fails||[1/7] Automatic MOC and UIC for target ydkbase\n[2/7] Building CXX object src/Table/CMakeFiles/ydktable.dir/ydktable_autogen/mocs_compilation.cpp.o\n[3/7] Building CXX object RVN/Qt/Widgets/CMakeFiles/rvnwidgets.dir/rvnwidgets_autogen/EWIEGA46WW/qrc_rvnwidgets.cpp.o\n[4/7] Building CXX object resources/CMakeFiles/ydkresources.dir/qrc_ydktranslations.cpp.o\n[5/7] Building CXX object src/Table/CMakeFiles/ydktable.dir/moc_YDKTable.cpp.o\n[6/7] Building CXX object src/Table/CMakeFiles/ydktable.dir/Unity/unity_0_cxx.cxx.o\nFAILED: src/Table/CMakeFiles/ydktable.dir/Unity/unity_0_cxx.cxx.o \n[7/7] Building CXX object src/Table/CMakeFiles/ydktable.dir/YDKTable.cpp.o\nFAILED: src/Table/CMakeFiles/ydktable.dir/YDKTable.cpp.o \nninja: build stopped: subcommand failed.\n[1/7] Automatic MOC and UIC for target ydkbase\n|0|0|idle
a compile of a batch of sources that did not fail||[1/2] Building CXX object src/Table/CMakeFiles/ydktable.dir/Unity/unity_0_cxx.cxx.o\n[2/2] Automatic MOC and UIC for target ydktable\n|0|0|worked
a C compile that did not fail||[1/3] Building C object a.o\n[2/3] Automatic MOC and UIC for target ydkbase\n|0|0|worked
a link that did not fail||[1/2] Linking CXX static library libydkbase.a\n[2/2] Re-checking globbed directories...\n|0|0|worked
a compile that failed and one that did not||[1/4] Building CXX object a.o\nFAILED: a.o \n[2/4] Building CXX object b.o\n[3/4] Building CXX object c.o\n|0|0|worked
a build that ended whole since its last step|[1/2] Building CXX object a.o\n[2/2] Linking CXX executable x\n|[1/2] Building CXX object a.o\n[2/2] Linking CXX executable x\n|0|1|worked
ROWS
[ "$failed" = 0 ] && echo "the check names every neighbour that did no work, and no other"
exit "$failed"
