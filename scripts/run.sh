#!/usr/bin/env bash
# `make run`: starts the program; without a display, inside a private virtual desktop, with a screenshot.
set -euo pipefail

binary=$(realpath "${1:?usage: scripts/run.sh <path to pavrin-app>}")

if [ -n "${DISPLAY:-}" ]; then
  exec "$binary"
fi

work=$(mktemp -d /tmp/pavrin-run.XXXXXX)
# Where the window is left on this private desktop is not kept for the user's own.
export XDG_STATE_HOME="$work/state"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 0' INT TERM

# Xvfb picks a free display and writes its number once it accepts clients.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r display <"$work/display" || { echo "Xvfb did not start:" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"

# A private session bus, so the single-instance name is this desktop's own.
read -r bus_address bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -s -d ' ')
pids+=("$bus_pid")
export DBUS_SESSION_BUS_ADDRESS="$bus_address"

# openbox runs its start-up command once it manages the screen.
mkfifo "$work/wm"
openbox --startup "sh -c 'echo ready > $work/wm'" >"$work/openbox.log" 2>&1 &
pids+=($!)
read -r _ <"$work/wm" || { echo "openbox did not start:" >&2; cat "$work/openbox.log" >&2; exit 1; }

# A few windows for the program to list.
fixture="$(dirname "$binary")/tests/pavrin-fixture-window"
if [ -x "$fixture" ]; then
  # It stays while its input is open; this script holds the pipe, so it goes when the script ends.
  mkfifo "$work/fixture-input"
  exec 4<>"$work/fixture-input"
  "$fixture" --title "Notes" --program "sleep infinity" --window --title "Shopping list" --program "sleep infinity" \
    --window --title "Terminal" --program "cat" --window --title "Mail" <&4 >/dev/null &
  pids+=($!)
else
  for title in Notes Terminal Mail; do
    xmessage -title "$title" -geometry +40+$((40 + ${#pids[@]} * 20)) "Sample window: $title" &
    pids+=($!)
  done
fi

"$binary" >"$work/app.log" 2>&1 &
app=$!
pids+=("$app")

# The program's main window: a managed client (wmctrl lists _NET_CLIENT_LIST) carrying the
# program's _NET_WM_PID and its title. Clients come and go while it looks; a listing that fails on
# a window already gone only means "not yet", and the next one is taken.
main_window() {
  wmctrl -l -p 2>/dev/null | awk -v pid="$app" '$3 == pid && $0 ~ / Lurvik$/ { print $1; found = 1; exit } END { exit !found }'
}

not_started() {
  echo "Lurvik did not start: $1. Its output:" >&2
  sed 's/^/  /' "$work/app.log" >&2
  exit 1
}

deadline=$((SECONDS + 60))
until window=$(main_window); do
  if ! kill -0 "$app" 2>/dev/null; then
    status=0
    wait "$app" || status=$?
    not_started "it ended with status $status before showing its window"
  fi
  [ "$SECONDS" -lt "$deadline" ] || not_started "no window within 60 seconds"
  sleep 0.1
done

# Wait, for a few seconds at most, until the page has drawn more than a blank surface.
for _ in $(seq 30); do
  colors=$(import -window "$window" png:- 2>/dev/null | identify -format '%k' - 2>/dev/null || echo 0)
  [ "${colors:-0}" -gt 16 ] && break
  sleep 0.5
done

import -window root "$work/screenshot.png"
echo "Lurvik runs on the virtual display $DISPLAY (its output: $work/app.log)."
echo "Screenshot: $work/screenshot.png"
echo "Press Ctrl+C to stop."
wait "$app" || true
