#!/bin/bash
# The window's sound on a real-time sound device, under Xvfb: SDL's disk driver (which paces
# itself with whole-millisecond sleeps, 4.5 % off its nominal rate) or a PulseAudio server of
# the test's own with a null sink (a timer-driven clock of its own). The first 35 s of the show
# (the device's start, the dialog's key wait, text mode, slides, overlays and the fish) must
# play with the device never running dry, no frame dropped and at most 50 ms of latency, as
# the program reports them with VURMAT_AUDIO_STATS=1; the window presents nothing while a slide
# holds its picture (VURMAT_PRESENT_LOG, on the virtual clock). Then a window closed while
# sound plays ends the program with nothing printed. The run's cost (a share of a core, the
# time to the first frame) is printed, not judged.
#
# Why 35 s is enough: the faults were all there within the first second (the disk driver ran
# dry every 0.3 s, a late sound server dropped its start), and what stalls the machine thread
# (presents of fades and scenes, key waits) is in this part as in the rest of the show.
#
# With KEYS (e.g. 's2<Enter>': the whole show with music, to its own end), the run plays what
# they ask instead, under the same conditions, and the device must have been given sound; in
# the tunnel the window presents nearly every frame the display can show.
#
# Usage: window_sound_test.sh disk|pulseaudio VURMAT X11_CLOSE_WINDOW [SCALE] [KEYS]
set -uo pipefail

driver=$1
vurmat=$2
close_window=$3
scale=${4:+--scale $4}
keys=${5:-'0<at 35s>x'}

fail_label="FAIL ($driver)"
# shellcheck source=xvfb_session.sh
source "$(dirname "$(readlink -f "$0")")/xvfb_session.sh"
[[ $driver == pulseaudio ]] && require pulseaudio
fail_files+=(err.txt close-err.txt pulse.txt)
start_xvfb

export SDL_AUDIODRIVER=$driver
case $driver in
  disk)
    export SDL_DISKAUDIOFILE=$work/sound.raw
    ;;
  pulseaudio)
    # A server of our own: its own runtime folder and socket, no configuration read, a null
    # sink for the default device; it never exits on its own.
    export XDG_RUNTIME_DIR=$work/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
    pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no --disable-shm \
      --load="module-null-sink sink_name=test_sink" --load="module-native-protocol-unix" \
      --log-target=stderr > pulse.txt 2>&1 &
    helpers+=($!)
    for _ in $(seq 100); do [[ -S $XDG_RUNTIME_DIR/pulse/native ]] && break; sleep 0.1; done
    [[ -S $XDG_RUNTIME_DIR/pulse/native ]] || fail "the sound server did not start"
    ;;
  *) fail "unknown driver" ;;
esac

# By default no music, and a key at 35 s ends the show.
# shellcheck disable=SC2086
launched=$(date +%s.%N)
# shellcheck disable=SC2086
VURMAT_AUDIO_STATS=1 VURMAT_PRESENT_LOG=presents.txt /usr/bin/time -f '%U %S %e' -o time.txt \
  "$vurmat" --window $scale --keys "$keys" --trace-events events.txt > out.txt 2> err.txt
code=$?
[[ $code == 0 ]] || fail "the run ended with $code"
grep -q 'no sound device' err.txt && fail "the $driver sound device was not taken"
grep -q 'ran dry' err.txt && fail "the sound device ran dry"
stats=$(grep '^vurmat: sound ' err.txt) || fail "no sound statistics were printed"
echo "$stats"
underruns=$(sed -E 's/.* ([0-9]+) underruns.*/\1/' <<< "$stats")
dropped=$(sed -E 's/.* ([0-9]+) frames dropped.*/\1/' <<< "$stats")
latency=$(sed -E 's/.* max ([0-9.]+) ms,.*/\1/' <<< "$stats")
[[ $underruns == 0 ]] || fail "$underruns underruns"
[[ $dropped == 0 ]] || fail "$dropped frames dropped"
awk -v l="$latency" 'BEGIN { exit !(l > 0 && l <= 50) }' || fail "latency up to $latency ms"
grep -q -i -E 'sanitizer|leak' err.txt && fail "a sanitizer complained"
[[ -s out.txt ]] || fail "no final text screen"
if [[ $driver == disk && $keys != 0* ]]; then
  [[ $(tr -d '\0' < sound.raw | head -c 100000 | wc -c) -gt 0 ]] || fail "the device got only silence"
fi

# What it cost (reported, not judged: the host may be busy): the share of a core over the
# run, and the time from the launch to the first frame drawn.
read -r user system elapsed < time.txt
first=$(head -1 presents.txt | cut -d' ' -f2)
cost=$(awk -v u="$user" -v s="$system" -v e="$elapsed" -v l="$launched" -v f="$first" \
  'BEGIN { printf "%.1f %% of a core over %.0f s, first frame %.0f ms after the launch", 100 * (u + s) / e, e, 1000 * (f - l) }')
echo "cost: $cost"

# Presents, counted on the virtual clock: none while a slide holds its picture (the longest
# stretch without a new frame inside a slide, its ends left out), and in the tunnel, whose
# every retrace shows a new picture, nearly every frame the display can show (60 Hz here) and
# never more than one a retrace.
hold=$(awk '$2 == "scene-start" { slide = ($3 == "slide") } $2 == "frame" && slide {
    if (last && $1 - last > best) { best = $1 - last; from = last; to = $1 } last = $1 }
  $2 == "scene-end" { last = 0 } END { printf "%.3f %.3f", from + 0.02, to - 0.02 }' events.txt)
read -r hold_from hold_to <<< "$hold"
awk -v a="$hold_from" -v b="$hold_to" 'BEGIN { exit !(b - a > 0.5) }' || fail "no slide held its picture for 0.5 s: $hold"
held=$(awk -v a="$hold_from" -v b="$hold_to" '$1 > a && $1 < b' presents.txt | wc -l)
echo "presents while a slide holds ($hold_from..$hold_to s): $held"
((held == 0)) || fail "$held presents while a slide held its picture"
tunnel=$(awk '$2 == "scene-start" && $3 == "tunnel" { a = $1 } $2 == "scene-end" && $3 == "tunnel" { b = $1 }
  END { if (a && b) printf "%.3f %.3f", a, b }' events.txt)
if [[ -n $tunnel ]]; then
  read -r tunnel_from tunnel_to <<< "$tunnel"
  rate=$(awk -v a="$tunnel_from" -v b="$tunnel_to" '$1 > a && $1 < b && $3 == "new" { n++ }
    END { printf "%.1f", n / (b - a) }' presents.txt)
  echo "presents per second in the tunnel ($tunnel_from..$tunnel_to s): $rate"
  awk -v r="$rate" 'BEGIN { exit !(r >= 50 && r <= 70.1) }' || fail "$rate presents a second in the tunnel"
fi

# Closed while the sound plays: exit 0 and nothing at all on either stream.
# shellcheck disable=SC2086
VURMAT_AUDIO_STATS=1 "$vurmat" --window $scale --keys 0 > close-out.txt 2> close-err.txt &
app_pid=$!
wid=$(timeout 20 xdotool search --sync --name '^vurmat$' | head -1)
[[ -n $wid ]] || fail "no window named vurmat appeared"
sleep 2
"$close_window" "$wid" || fail "could not ask the window to close"
wait_for_exit "$app_pid" 5 || fail "the program did not end within 5 s of the close"
app_pid=""
((exit_code == 0)) || fail "closing the window gave exit code $exit_code"
[[ ! -s close-out.txt && ! -s close-err.txt ]] ||
  fail "a closed window printed: $(cat close-out.txt close-err.txt)"

echo "PASS ($driver): 0 underruns, 0 frames dropped, latency up to $latency ms; a close prints nothing"
