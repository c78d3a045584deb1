#!/usr/bin/env bash
# `make run` without a display: ten starts in a row, each on a fresh private desktop, all find the
# window and save a screenshot; a program that cannot start is reported together with its output.
# Usage: run_test.sh SOURCE_DIR PAVRIN_APP
set -euo pipefail
src=$1
app=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs scripts/run.sh with the given program until it prints its screenshot's path (then stops it
# as Ctrl+C would) or ends by itself. Leaves its output in $work/out and its exit status in $status.
run_once() {
  local line
  screenshot=""
  coproc run { DISPLAY= WAYLAND_DISPLAY= exec bash "$src/scripts/run.sh" "$1" 2>&1; }
  local run_pid=$run_PID
  : >"$work/out"
  while IFS= read -r line <&"${run[0]}"; do
    echo "$line" >>"$work/out"
    if [[ "$line" == "Screenshot: "* ]]; then
      screenshot=${line#Screenshot: }
      kill -INT "$run_pid"
    fi
  done
  status=0
  wait "$run_pid" || status=$?
}

for start in $(seq 10); do
  run_once "$app"
  [ -n "$screenshot" ] || fail "start $start printed no screenshot (status $status):$(printf '\n'; cat "$work/out")"
  [ "$status" = 0 ] || fail "start $start ended with status $status after Ctrl+C: $(cat "$work/out")"
  size=$(identify -format '%wx%h' "$screenshot") || fail "start $start: the screenshot is no image"
  [ "$size" = 1280x1024 ] || fail "start $start: the screenshot is $size, not the whole screen"
  rm -rf "$(dirname "$screenshot")"
  echo "start $start: ok"
done

# A program that ends at once: the script says so, with the program's own words, and fails.
mkdir "$work/broken"
printf '#!/bin/sh\necho "cannot open the window: no luck today" >&2\nexit 3\n' >"$work/broken/pavrin-app"
chmod +x "$work/broken/pavrin-app"
run_once "$work/broken/pavrin-app"
[ "$status" != 0 ] || fail "a program that cannot start went unnoticed: $(cat "$work/out")"
grep -q "Lurvik did not start: it ended with status 3" "$work/out" || fail "no word that it did not start: $(cat "$work/out")"
grep -q "cannot open the window: no luck today" "$work/out" || fail "the program's output is not shown: $(cat "$work/out")"
echo "run.sh ok"
