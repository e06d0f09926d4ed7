#!/bin/bash
# vurmat --play in a window on a real X server (Xvfb), driven by real X key events (xdotool):
# the title shows the player's position, Space pauses and goes on, q stops the player with
# exit code 0 and a WAV of what was played.
#
# Usage: play_in_xvfb_test.sh VURMAT MODULE
set -uo pipefail

vurmat=$1
module=$2

# shellcheck source=xvfb_session.sh
source "$(dirname "$(readlink -f "$0")")/xvfb_session.sh"
require soxi
fail_files+=(err.txt)
start_xvfb -noreset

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
