#!/bin/bash
# SIGTERM, SIGINT and SIGHUP in every front-end: headless, the window (in Xvfb, and on SDL's
# offscreen driver when SDL_VIDEODRIVER asks for it), the terminal (in tmux) and the terminal's
# module player. Each run is signalled while it runs; it must end by that signal (the shell's
# 128 + n) after writing its files: the key log, a WAV whose header gives its real sizes, and
# an event trace of whole lines. Nothing is printed then.
#
# Usage: stop_signals_test.sh VURMAT MODULE
set -uo pipefail

vurmat=$(readlink -f "$1")
module=$(readlink -f "$2")
clock="2000-01-01 12:00:00"

for tool in Xvfb xdotool tmux; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [[ -n $app_pid ]] && kill -KILL "$app_pid" 2> /dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2> /dev/null
  [[ -S $work/tmux.socket ]] && tmux -S "$work/tmux.socket" kill-server 2> /dev/null
  wait 2> /dev/null
  if [[ -n ${VURMAT_KEEP_TEST_FILES:-} ]]; then echo "files kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
cd "$work" || exit 1

fail() {
  echo "FAIL: $*"
  for f in "$work"/*/err.txt; do [[ -s $f ]] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3> display.txt 2> xvfb-err.txt &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s display.txt ]] && break; sleep 0.1; done
[[ -s display.txt ]] || fail "Xvfb did not start: $(cat xvfb-err.txt)"
display=":$(head -1 display.txt)"
export HOME=$work SDL_AUDIODRIVER=dummy
export LSAN_OPTIONS="suppressions=$(dirname "$(readlink -f "$0")")/window/third_party_leaks.supp:print_suppressions=0"
tmx() { tmux -S "$work/tmux.socket" -f /dev/null "$@"; }

# Waits until "$@" succeeds, at most 30 s.
wait_until() {
  for _ in $(seq 300); do
    "$@" > /dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}
alive() { kill -0 "$app_pid" 2> /dev/null; }
shows() { tmx capture-pane -t "$name" -p | grep -q "$1"; }
# Runs "$@" in the background with its output in out.txt and err.txt; app_pid is its pid, and
# its exit code goes to code.txt (as a shell gives it: 128 + n after signal n).
launch() {
  sh -c 'sh -c '\''echo $$ > pid.txt; exec "$0" "$@"'\'' "$@"; echo $? > code.txt' launch "$@" \
    > out.txt 2> err.txt &
  for _ in $(seq 2000); do
    [[ -s pid.txt ]] && app_pid=$(cat pid.txt) && return 0
    sleep 0.01
  done
  return 1
}
size_of() { stat -c %s "$1" 2> /dev/null || echo 0; }
u32_at() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

# The files a run writes, in its own folder; a show answers the dialog with 0.
show_files=(--clock "$clock" --keys 0 --key-log keys.txt --wav sound.wav --trace-events events.txt)
play_files=(--play "$module" --seconds 1200 --keys '<at 1100s>q' --key-log keys.txt
  --wav sound.wav --trace-events events.txt)

# Starts front-end $1 in the current folder; returns once it runs (app_pid, or the tmux pane).
# The show runs in the terminal, to its first picture (its first event is at 6 s); the others
# play the module, whose rows are events from the start.
start() {
  case $1 in
    headless)
      # A background job of a script starts with SIGINT ignored, and keeps it so.
      launch env --default-signal=INT "$vurmat" --headless "${play_files[@]}"
      # Its first piece of sound is on the disk: the run is under way, far from its end (it
      # writes hundreds of MB a second: look often).
      for _ in $(seq 3000); do
        (($(size_of sound.wav) > 44)) && return 0
        sleep 0.01
      done
      return 1 ;;
    window)
      launch env --default-signal=INT DISPLAY="$display" "$vurmat" --window --scale 1 \
        "${play_files[@]}"
      wait_until env DISPLAY="$display" xdotool search --name '^vurmat: order' && sleep 1 ;;
    offscreen)
      launch env --default-signal=INT -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen \
        "$vurmat" --window "${play_files[@]}"
      sleep 2 && alive ;;
    terminal | terminal-play)
      local options=("${show_files[@]}") shown='▀'
      [[ $1 == terminal-play ]] && options=("${play_files[@]}") shown='order'
      {
        echo "cd $PWD"
        echo "sh -c 'echo \$\$ > pid.txt; exec \"\$0\" \"\$@\"' $vurmat --terminal \\"
        printf ' %q' "${options[@]}"
        echo " 2> err.txt"
        echo "echo \$? > code.txt"
        echo "exec sleep 1000"
      } > run.sh
      tmx new-session -d -s "$name" -x 80 -y 25 "sh $PWD/run.sh" || return 1
      wait_until test -s pid.txt && app_pid=$(cat pid.txt) && wait_until shows "$shown" &&
        sleep 1 ;;
  esac
}

# Waits until the run ended; sets code to its exit code.
wait_for_end() {
  code=none
  wait_until test -s code.txt && code=$(cat code.txt)
}

front_ends=(headless window offscreen terminal terminal-play)
declare -A number=([TERM]=15 [INT]=2 [HUP]=1)
cases=0
for front_end in "${front_ends[@]}"; do
  for s in TERM INT HUP; do
    name="$front_end-$s"
    mkdir "$name" && cd "$name" || fail "no folder for $name"
    start "$front_end" || fail "$name: the run did not get going"
    alive || fail "$name: the run ended before the signal"
    kill -s "$s" "$app_pid"
    wait_for_end
    app_pid=""
    [[ $code == $((128 + number[$s])) ]] || fail "$name: exit code $code, not $((128 + number[$s]))"
    [[ ! -s out.txt ]] || fail "$name: printed $(cat out.txt)"
    grep -q -i -E 'sanitizer|leak' err.txt 2> /dev/null && fail "$name: a sanitizer complained"
    [[ $(head -c 7 keys.txt 2> /dev/null) == "<clock " ]] || fail "$name: no key log"
    [[ $front_end != terminal || $(cat keys.txt) == *'>0'* ]] || fail "$name: the key log lacks 0: $(cat keys.txt)"
    bytes=$(size_of sound.wav)
    [[ $(u32_at sound.wav 4) == $((bytes - 8)) && $(u32_at sound.wav 40) == $((bytes - 44)) ]] ||
      fail "$name: the WAV's header does not give its $bytes bytes"
    ((bytes > 44 + 4 * 44100 / 2)) || fail "$name: the WAV holds less than half a second ($bytes bytes)"
    [[ -s events.txt && $(tail -c 1 events.txt | od -An -c | tr -d ' ') == '\n' ]] ||
      fail "$name: the event trace is empty or ends inside a line"
    grep -q -v -E '^[0-9]+\.[0-9]{9} [a-z]' events.txt && fail "$name: a line of the event trace is cut"
    cases=$((cases + 1))
    cd "$work" || exit 1
  done
done
echo "PASS: $cases runs (${front_ends[*]} x TERM INT HUP) ended by their signals, files written"
