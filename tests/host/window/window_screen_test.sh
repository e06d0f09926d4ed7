#!/bin/bash
# The window on a 1280x1024 screen of a virtual X server, with a window manager (openbox) or
# without one:
# - it opens at the largest whole multiple of 320x240 that fits with its frame (4x bare, 3x
#   in openbox's frame);
# - in and out of fullscreen (F11, Alt+Enter, --fullscreen) the whole picture shows at 4:3
#   between black bars, the same as a headless run of the key log shows at that virtual time
#   (grabs frozen with Pause), and the window goes back to its size;
# - a window destroyed from outside (xdotool windowclose) ends the program with exit code 0,
#   nothing printed, and the key log holds the keys typed before.
#
# Usage: window_screen_test.sh bare|managed VURMAT WINDOW_PICTURE_CHECK
set -uo pipefail

mode=$1
vurmat=$2
picture_check=$3

fail_label="FAIL ($mode)"
# shellcheck source=xvfb_session.sh
source "$(dirname "$(readlink -f "$0")")/xvfb_session.sh"
require import identify xwininfo xprop
fail_files+=(window-err.txt full-err.txt replay-err.txt)
[[ $mode == managed ]] && require openbox
start_xvfb -noreset
[[ $mode == managed ]] && start_window_manager

# Prints the window's size as "WxH".
window_size() {
  xwininfo -id "$wid" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}
# Waits (at most 5 s) until the window is $1 ("WxH").
wait_for_size() {
  for _ in $(seq 50); do
    [[ $(window_size) == "$1" ]] && return 0
    sleep 0.1
  done
  fail "the window stayed $(window_size), not $1 ($2)"
}
open_window() {
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^vurmat$' | head -1)
  [[ -n $wid ]] || fail "no window named vurmat appeared"
  xdotool windowfocus --sync "$wid"
}

# The frame openbox puts around the window: left, right, top, bottom (none bare).
SDL_AUDIODRIVER=dummy "$vurmat" --window --clock "2000-01-01 12:00:00" --key-log keys.txt \
  > window-out.txt 2> window-err.txt &
app_pid=$!
open_window
sleep 0.5
read -r frame_w frame_h < <(xprop -id "$wid" _NET_FRAME_EXTENTS 2> /dev/null |
  sed -nE 's/.*= ([0-9]+), ([0-9]+), ([0-9]+), ([0-9]+)/\1 \2 \3 \4/p' |
  awk '{ print $1 + $2, $3 + $4 } END { if (NR == 0) print 0, 0 }')
windowed=$(window_size)
read -r w h <<< "${windowed/x/ }"
echo "window $windowed, frame ${frame_w}x$frame_h"
((w % 320 == 0 && h == w * 3 / 4)) || fail "the window is $windowed, not a multiple of 320x240"
((w + frame_w <= 1280 && h + frame_h <= 1024)) || fail "$windowed with its frame does not fit 1280x1024"
((w + 320 + frame_w > 1280 || h + 240 + frame_h > 1024)) || fail "$windowed: a larger multiple fits"
[[ $mode == bare ]] && [[ $windowed != 1280x960 ]] && fail "bare, the window is $windowed, not 4x"

# The dialog, then a slide in mode 13h: windowed, fullscreen and windowed again, each frozen.
for scene in dialog slide; do
  if [[ $scene == slide ]]; then
    xdotool key 0
    sleep 8
  fi
  freeze
  grab "$scene-windowed"
  xdotool key F11
  wait_for_size 1280x1024 "F11"
  sleep 0.3
  grab "$scene-fullscreen"
  xdotool key alt+Return
  wait_for_size "$windowed" "Alt+Enter"
  sleep 0.3
  grab "$scene-back"
  thaw
done
sleep 0.3

# Destroyed from outside: the X server takes the window away under the program.
xdotool windowclose "$wid"
wait_for_exit "$app_pid" 5 || fail "the program did not end within 5 s of the window's destruction"
app_pid=""
((exit_code == 0)) || fail "a destroyed window gave exit code $exit_code"
[[ ! -s window-out.txt ]] || fail "a destroyed window printed a screen: $(cat window-out.txt)"
grep -v 'paused at' window-err.txt | grep -q . && fail "a destroyed window printed: $(cat window-err.txt)"
grep -q -E '^<clock 2000-01-01 12:00:00><at [0-9.]+s>0' keys.txt ||
  fail "the key log does not hold the key typed: $(cat keys.txt)"

mv shots.txt shots-windowed.txt

# Started fullscreen: the dialog fills the screen at 4:3; F11 gives the window its size.
pause_log=full-err.txt
SDL_AUDIODRIVER=dummy "$vurmat" --window --fullscreen --clock "2000-01-01 12:00:00" \
  --key-log full-keys.txt > /dev/null 2> full-err.txt &
app_pid=$!
open_window
wait_for_size 1280x1024 "--fullscreen"
sleep 0.5
freeze
grab started-fullscreen
xdotool key F11
wait_for_size "$windowed" "F11 after --fullscreen"
thaw
kill "$app_pid"
app_pid=""
mv shots.txt shots-fullscreen.txt

# The same virtual times, headless (the run's key log): the pictures the window should have
# shown, at 4:3 in the middle of the grab. The replay of the first run ends the show itself.
compare() {
  local keys=$1 shots=$2 seconds name raw result
  rm -rf frames
  "$vurmat" --headless --keys "$keys" --frames frames \
    --snapshot-at "$(cut -d' ' -f1 "$shots" | paste -sd,)" > /dev/null 2> replay-err.txt
  while read -r seconds name; do
    raw=$(printf 'frames/frame-%08.3fs.png' "$seconds")
    [[ -f $raw ]] || fail "the replay wrote no frame for $seconds s ($raw)"
    [[ $name == *fullscreen && $(identify -format '%wx%h' "$name.png") != 1280x1024 ]] &&
      fail "$name is $(identify -format '%wx%h' "$name.png"), not the screen's size"
    result=$("$picture_check" "$name.png" "$raw") || fail "$name at $seconds s: $result"
    echo "$name at $seconds s: $result"
  done < "$shots"
}
compare "$(cat keys.txt)" shots-windowed.txt
compare "$(cat full-keys.txt)<at 30s>0" shots-fullscreen.txt  # the dialog waits meanwhile
grep -q 'slide-fullscreen' shots-windowed.txt || fail "no fullscreen slide was compared"

echo "PASS ($mode): opened $windowed; $shots pictures at 4:3 in and out of fullscreen; a destroyed window ends with 0 and its key log"
