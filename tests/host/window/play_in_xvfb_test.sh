#!/bin/bash
# vurmat --play in a window on a real X server (Xvfb), driven by real X key events (xdotool):
# the title shows the player's position, Space pauses and goes on, q stops the player with
# exit code 0 and a WAV of what was played.
#
# Usage: play_in_xvfb_test.sh VURMAT MODULE
set -uo pipefail

vurmat=$1
module=$2

fail() {
  echo "FAIL: $*"
  [[ -s $work/err.txt ]] && { echo "--- err.txt"; cat "$work/err.txt"; }
  exit 1
}

for tool in Xvfb xdotool soxi; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
app_pid=""
xvfb_pid=""
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2> /dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2> /dev/null
  wait 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> display.txt 2> xvfb-err.txt &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s display.txt ]] && break; sleep 0.1; done
[[ -s display.txt ]] || fail "Xvfb did not start: $(cat xvfb-err.txt)"
export DISPLAY=":$(head -1 display.txt)"
export HOME=$work
export LSAN_OPTIONS="suppressions=$(dirname "$(readlink -f "$0")")/third_party_leaks.supp:print_suppressions=0"

# Waits (at most 20 s) until the window's title matches $1.
wait_for_title() {
  for _ in $(seq 400); do
    [[ $(xdotool getwindowname "$wid" 2> /dev/null) =~ $1 ]] && return 0
    kill -0 "$app_pid" 2> /dev/null || return 1
    sleep 0.05
  done
  return 1
}

SDL_AUDIODRIVER=dummy "$vurmat" --window --scale 2 --play "$module" --wav played.wav \
  > out.txt 2> err.txt &
app_pid=$!
wid=$(timeout 20 xdotool search --sync --name '^vurmat' | head -1)
[[ -n $wid ]] || fail "no window named vurmat appeared"
xdotool windowfocus --sync "$wid"
wait_for_title '^vurmat: order [0-9]+/[0-9]+  pattern [0-9]+  row +[0-9]+  0:0' ||
  fail "the title does not show the position: $(xdotool getwindowname "$wid")"
sleep 0.5
xdotool key space
wait_for_title 'paused' || fail "Space did not pause: $(xdotool getwindowname "$wid")"
xdotool key space
wait_for_title '^vurmat: order' || fail "Space did not go on: $(xdotool getwindowname "$wid")"
sleep 0.3
xdotool key q
for _ in $(seq 200); do kill -0 "$app_pid" 2> /dev/null || break; sleep 0.05; done
kill -0 "$app_pid" 2> /dev/null && fail "q did not stop the player"
wait "$app_pid"
code=$?
app_pid=""
((code == 0)) || fail "exit code $code after q"
# The WAV holds the stretch played: some of the song, not all of it.
seconds=$(soxi -D played.wav) || fail "no readable WAV"
awk -v s="$seconds" 'BEGIN { exit !(s > 0.5 && s < 60) }' || fail "the WAV holds $seconds s"
echo "PASS: played $seconds s, paused and stopped from the keyboard"
