#!/usr/bin/env bash
# Runs scripts/test-as-user, as root, on a small build of its own below a folder closed to others
# (as a checkout under /root is), under an account name of its own: on a build where ctest never
# ran it runs the test as the user, with the test's temporary folders below a folder of root's in
# /tmp; it copies no file a link in the user's home leads to; after a run killed mid-way the next
# one gives back what the killed one opened and made; and an account of its name that it did not
# make is refused and left as it is. Usage: check-as-user.sh <scripts/test-as-user>
set -euo pipefail
script=$(realpath "$1")
if [ "$(id -u)" != 0 ]; then
  echo "making accounts needs root: not checked"
  exit 77 # ctest's skip (SKIP_RETURN_CODE)
fi
export YDK_TEST_AS_USER=ydk-as-user-check
user=$YDK_TEST_AS_USER
work=$(mktemp -d /tmp/ydk-as-user-check.XXXXXX)
runner=
# shellcheck disable=SC2317 # run by the trap
finish() {
  [ -z "$runner" ] || kill -KILL -- "-$runner" 2>/dev/null || true
  if id "$user" >/dev/null 2>&1; then
    pkill -KILL -U "$user" 2>/dev/null || true
    userdel -r "$user" 2>/dev/null || true
  fi
  # What the killed run left, should the check have failed before the next run gave it back.
  grep -h '^made ' "/var/lib/ydk-test-as-user/$user/journal" 2>/dev/null | cut -d' ' -f2- | while IFS= read -r made; do
    rm -rf --one-file-system "$made"
  done || true
  rm -rf "/var/lib/ydk-test-as-user/$user"
  rm -rf "$work"
}
trap finish EXIT
# A pause that starts no process: a read that times out on a pipe nobody writes.
exec {quiet}<> <(:)
nap() { read -r -t "$1" -u "$quiet" _ || true; }

closed=$work/closed
source=$closed/source
build=$closed/build
mkdir -p "$source" "$work/flags"
chmod 0700 "$closed"
# Where the user's test says it runs.
chmod 0711 "$work"
chmod 1777 "$work/flags"
echo "only root reads this" >"$work/secret"
chmod 0600 "$work/secret"
cat >"$source/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.16)
project(asuser NONE)
enable_testing()
# As the user, with its temporary folder's place made: a folder of root's (755) in /tmp holding
# the test's own; says where.
add_test(NAME plain COMMAND sh -c [=[
  [ "$(id -u)" != 0 ] && case $YDK_TEST_TMPDIR_ROOT in /tmp/ydk-test-as-user.*) ;; *) exit 1 ;; esac &&
  [ "$(stat -c %U:%a "$YDK_TEST_TMPDIR_ROOT")" = root:755 ] && [ -O "$YDK_TEST_TMPDIR_ROOT/tmp_plain" ] &&
  echo "$YDK_TEST_TMPDIR_ROOT" >"$0"
]=] ${FLAGS}/plain)
# Puts a link to root's file where the report goes, and keeps ctest from writing its report
# over it.
add_test(NAME linker COMMAND sh -c "ln -sf '${SECRET}' \"\$HOME/junit.xml\" && chmod 0555 \"\$HOME\"")
# Says it runs and where, then waits to be killed.
add_test(NAME waits COMMAND sh -c [=[echo "$YDK_TEST_TMPDIR_ROOT" >"$0" && exec sleep 600]=] ${FLAGS}/waits)
CMAKE
cmake -S "$source" -B "$build" -DSECRET="$work/secret" -DFLAGS="$work/flags" >/dev/null
cd "$(dirname "$script")/.."
failed=0
fail() { echo "$*" >&2; failed=1; }
# The temporary folder a run made, as its test said, is gone.
gone() { [ -s "$work/flags/$1" ] && [ ! -e "$(cat "$work/flags/$1")" ]; }

# A build where ctest never ran.
[ ! -e "$build/Testing" ] || fail "the build has a test log already"
if ! "$script" "$build" "$work/plain.xml" plain >"$work/plain.log" 2>&1; then
  fail "the run on a fresh build failed:"
  cat "$work/plain.log" >&2
fi
grep -q '<testcase name="plain" .*status="run"' "$work/plain.xml" 2>/dev/null || fail "the fresh build's report names no test run"
[ "$(stat -c %a "$closed")" = 700 ] || fail "the folder above the build was left open: $(stat -c %a "$closed")"
! id "$user" >/dev/null 2>&1 || fail "the account was left"
gone plain || fail "a temporary folder of the run was left"

# A link where the report goes.
"$script" "$build" "$work/linker.xml" linker >"$work/linker.log" 2>&1 || true
! grep -qs "only root reads this" "$work/linker.xml" || fail "the report was copied through the user's link"

# A run killed mid-way, then the next run.
rm -f "$work/flags/waits"
setsid "$script" "$build" "$work/waits.xml" waits >"$work/waits.log" 2>&1 &
runner=$!
for _ in $(seq 600); do [ -e "$work/flags/waits" ] && break; nap 0.1; done
[ -e "$work/flags/waits" ] || fail "the killed run's test never started"
kill -KILL -- "-$runner"
wait "$runner" 2>/dev/null || true
runner=
pkill -KILL -U "$user" 2>/dev/null || true
[ "$(stat -c %a "$closed")" = 701 ] || fail "the killed run did not leave its opening: $(stat -c %a "$closed")"
[ -d "$(cat "$work/flags/waits")" ] || fail "the killed run's temporary folder went with it"
"$script" "$build" "$work/again.xml" plain >"$work/again.log" 2>&1 || fail "the run after a killed one failed"
[ "$(stat -c %a "$closed")" = 700 ] || fail "the next run did not give back what the killed run opened: $(stat -c %a "$closed")"
gone waits || fail "the killed run's temporary folder was left"
! id "$user" >/dev/null 2>&1 || fail "the account was left after a killed run"

# An account of its name that it did not make.
useradd -m -U -s /bin/bash "$user"
home=$(getent passwd "$user" | cut -d: -f6)
echo "theirs" >"$home/theirs.txt"
if "$script" "$build" "$work/foreign.xml" plain >"$work/foreign.log" 2>&1; then
  fail "an account it did not make was used"
fi
if ! id "$user" >/dev/null 2>&1 || [ ! -f "$home/theirs.txt" ]; then fail "an account it did not make was removed"; fi
grep -q "did not make" "$work/foreign.log" || fail "the refusal does not say why: $(cat "$work/foreign.log")"

[ "$failed" = 0 ] && echo "test-as-user acts only on what it made and gives back what a killed run opened"
exit "$failed"
