#!/bin/bash
# The window front-end in a real X server (Xvfb), driven by real X key events (xdotool):
# what the window shows is taken with an outside tool (ImageMagick's import) at moments frozen
# with Pause, and compared with what a headless run of the window's key log shows at the same
# virtual times; the replay must also give the same event timeline and the same final screen.
# Then closing the window must end the program at once with exit code 0.
#
# Usage: window_in_xvfb_test.sh VURMAT WINDOW_PICTURE_CHECK X11_CLOSE_WINDOW
set -uo pipefail

vurmat=$1
picture_check=$2
close_window=$3

# shellcheck source=xvfb_session.sh
source "$(dirname "$(readlink -f "$0")")/xvfb_session.sh"
require import identify setxkbmap ffprobe
fail_files+=(window-err.txt replay-err.txt)
start_xvfb -noreset
# A Finnish layout, so that ä and ö come from their own keys (kept: the server does not reset
# when its last client goes).
setxkbmap fi || fail "setxkbmap fi"

# Freezes the machine with Pause, grabs the window, goes on; records "<seconds> <name>".
freeze_and_grab() {
  freeze
  grab "$1"
  [[ ${2:-} == screenshot ]] && xdotool key F12 && sleep 0.5
  thaw
}

# SDL's dummy sound device: the sound path runs (in real time, into nothing).
SDL_AUDIODRIVER=dummy "$vurmat" --window --scale 3 --clock "2000-01-01 12:00:00" --key-log keys.txt \
  --trace-events window-events.txt --record-size 640x480 > window-out.txt 2> window-err.txt &
app_pid=$!
wid=$(timeout 20 xdotool search --sync --name '^vurmat$' | head -1)
[[ -n $wid ]] || fail "no window named vurmat appeared"
xdotool windowfocus --sync "$wid"
xdotool mousemove --window "$wid" 100 100
[[ $(xwininfo -id "$wid" | grep -c 'Width: 960') == 1 ]] || fail "--scale 3 did not give a 960-dot-wide window"

# The dialog: its text as the headless run shows it; then in a wider window, 4:3 between
# black bars.
sleep 0.5
freeze_and_grab dialog
xdotool windowsize --sync "$wid" 1000 600
sleep 0.3
freeze_and_grab dialog-wide
xdotool windowsize --sync "$wid" 960 720
# Rejected at the device question, so they leave no trace but the key log: a held key that
# repeats, and ä and ö from the Finnish layout.
xdotool keydown x
sleep 1.2
xdotool keyup x
xdotool key adiaeresis odiaeresis
sleep 0.3
# No music; the show begins after the four lines.
xdotool key 0
sleep 1
freeze_and_grab lines
# Shift+F12 records from show1 to show4.
for i in 1 2 3 4 5 6; do
  ((i == 1 || i == 4)) && xdotool key shift+F12
  sleep 1.5
  if ((i == 6)); then freeze_and_grab "show$i" screenshot; else freeze_and_grab "show$i"; fi
done
# A key ends the show at its next key check.
xdotool key q
for _ in $(seq 300); do kill -0 "$app_pid" 2> /dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2> /dev/null && fail "the show did not end after a key"
wait "$app_pid"
window_code=$?
app_pid=""

echo "key log: $(cat keys.txt)"
[[ $window_code == 0 ]] || fail "the window run ended with $window_code"
grep -q 'no sound device' window-err.txt && fail "the dummy sound device was not taken"
repeats=$(grep -o '>x' keys.txt | wc -l)
((repeats >= 5)) || fail "a held x gave $repeats keys; auto-repeat should give more"
grep -q '>ä<at [0-9.]*s>ö<' keys.txt || fail "ä and ö did not come as code page 437 with their keys' scan codes"
grep -q -E '<F12>|<key 8600>|<key 5800>' keys.txt && fail "a host key reached the machine"
[[ -f capture/vurmat-0001.png && -f capture/vurmat-0001-4x3.png ]] || fail "F12 saved no screenshot"
grep -q 'screenshot capture/vurmat-0001.png' window-err.txt || fail "the screenshot's path was not printed"
grep -q 'recorded capture/vurmat-0001.mkv' window-err.txt || fail "Shift+F12 made no recording"
probe() { ffprobe -v error -select_streams "$1" -show_entries "$2" -of csv=p=0 capture/vurmat-0001.mkv; }
packets=$(ffprobe -v error -count_packets -select_streams v -show_entries stream=nb_read_packets \
  -of csv=p=0 capture/vurmat-0001.mkv)
((packets > 150)) || fail "the Shift+F12 recording has $packets frames for about 4.5 s"
[[ $(probe v stream=width,height) == 640,480 ]] || fail "the recording is not 640x480"
# As long as each other, to the millisecond that the container keeps.
seconds() { awk -F: '{ print $1 * 3600 + $2 * 60 + $3 }' <<< "$1"; }
awk -v v="$(seconds "$(probe v stream_tags=DURATION)")" -v a="$(seconds "$(probe a stream_tags=DURATION)")" \
  'BEGIN { d = v - a; exit !(v > 4 && d < 0.0011 && d > -0.0011) }' ||
  fail "the recording's sound is not as long as its picture"

# The same keys at the same virtual times, headless.
times=$(cut -d' ' -f1 shots.txt | paste -sd,)
"$vurmat" --headless --keys "$(cat keys.txt)" --trace-events replay-events.txt --frames frames \
  --snapshot-at "$times" > replay-out.txt 2> replay-err.txt
replay_code=$?
[[ $replay_code == "$window_code" ]] || fail "the replay ended with $replay_code, the window run with $window_code"
cmp -s window-events.txt replay-events.txt || {
  diff window-events.txt replay-events.txt | head -20
  fail "the replay's event timeline differs from the window run's"
}
[[ $(grep -c 'frame 13h' window-events.txt) -gt 0 ]] || fail "the window run showed no mode-13h frame"
cmp -s window-out.txt replay-out.txt || fail "the final text screen differs"

graphics=0
text=0
while read -r seconds name; do
  raw=$(printf 'frames/frame-%08.3fs.png' "$seconds")
  [[ -f $raw ]] || fail "the replay wrote no frame for $seconds s ($raw)"
  result=$("$picture_check" "$name.png" "$raw") || fail "$name at $seconds s: $result"
  echo "$name at $seconds s: $result" | tee -a checks.txt
  [[ $result == "mode 13h"* ]] && graphics=$((graphics + 1))
  [[ $result == "mode 3"* ]] && text=$((text + 1))
done < shots.txt
((text >= 3)) || fail "fewer than three text-mode pictures were compared"
grep -q 'shown in 800x600 at 100,0' <<< "$(cat checks.txt)" || fail "the wide window did not show 800x600 between bars"
((graphics >= 1)) || fail "no mode-13h picture was compared"
[[ $(identify -format '%wx%h' capture/vurmat-0001.png) == 320x200 ]] || fail "the raw screenshot is not 320x200"
[[ $(identify -verbose capture/vurmat-0001.png) == *"color_type: 3 (Indexed)"* ]] ||
  fail "the raw screenshot is not an indexed PNG"

# No sound device (a disk file that cannot be made): one line, and the show goes on. The
# fullscreen keys stay with the window (what they show is window_screen_test.sh's). Then
# closing the window ends the program at once, cleanly, with exit code 0 and no screen.
: > window-err.txt
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/nonexistent/sound.raw \
  "$vurmat" --window --scale 1 --key-log close-keys.txt > close-out.txt 2> window-err.txt &
app_pid=$!
wid=$(timeout 20 xdotool search --sync --name '^vurmat$' | head -1)
[[ -n $wid ]] || fail "no window for the closing test"
xdotool windowfocus --sync "$wid"
xdotool key F11 F11 alt+Return alt+Return x
sleep 0.5
"$close_window" "$wid" || fail "could not ask the window to close"
wait_for_exit "$app_pid" 5 || fail "the program did not end within 5 s of the close"
app_pid=""
((exit_code == 0)) || fail "closing the window gave exit code $exit_code"
[[ ! -s close-out.txt ]] || fail "a closed window printed a screen"
grep -q -i -E 'sanitizer|leak' window-err.txt && fail "a sanitizer complained: $(cat window-err.txt)"
[[ $(grep -c '' window-err.txt) == 1 && $(grep -c '^vurmat: no sound device (.*); the show goes on silent$' window-err.txt) == 1 ]] ||
  fail "without a sound device standard error should have one line: $(cat window-err.txt)"
grep -q -E '>x$' close-keys.txt || fail "the key after the fullscreen keys did not arrive: $(cat close-keys.txt)"
(($(grep -o '<at' close-keys.txt | wc -l) == 1)) || fail "a fullscreen key reached the machine: $(cat close-keys.txt)"

echo "PASS: $shots pictures ($text text, $graphics mode 13h), replay identical, close clean"
