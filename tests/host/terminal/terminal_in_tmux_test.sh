#!/bin/bash
# The terminal front-end in a real terminal (tmux), at 80x25, 100x30 and 60x20, with keys sent
# as a person types them: the dialog as the headless run shows it (centred, or clipped with a
# hint); mode 13h in half blocks as documented, matched against the headless frames of the
# show's still moments (the show runs in real time, so the test waits for one to be shown);
# after a resize the picture again at the new size; Ctrl+C as a key that ends the show, the
# final screen on the normal screen; music through the sound device or one line without one;
# the terminal's settings as before — also after SIGTERM,
# SIGHUP, SIGINT, SIGQUIT, SIGSEGV and SIGABRT. The sessions run side by side.
#
# Usage: terminal_in_tmux_test.sh VURMAT TERMINAL_CAPTURE_CHECK
set -uo pipefail

vurmat=$(readlink -f "$1")
check=$(readlink -f "$2")
clock="2000-01-01 12:00:00"
timeout_s=90

command -v tmux > /dev/null || { echo "FAIL: tmux is not installed"; exit 1; }
work=$(mktemp -d)
# One tmux server a session: sessions of one server change each other's sizes.
tmx() {
  local name=$1
  shift
  tmux -S "$work/$name.socket" -f /dev/null "$@"
}
cleanup() {
  if [[ -n ${VURMAT_KEEP_TEST_FILES:-} ]]; then
    echo "files and tmux servers kept in $work"
    return
  fi
  for socket in "$work"/*.socket; do [[ -S $socket ]] && tmux -S "$socket" kill-server 2> /dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1

fail() {
  echo "FAIL: $*"
  for f in "$work"/*.err; do [[ -s $f ]] && { echo "--- $f"; cat "$f"; }; done
  exit 1
}

# Waits until "$@" succeeds, at most timeout_s seconds.
wait_until() {
  local deadline=$((SECONDS + timeout_s))
  until "$@" > /dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

# What the headless run shows: the dialog, and the frames of the first still moments of mode
# 13h (a second or more without a new frame), taken in their middle.
"$vurmat" --headless --keys '' --clock "$clock" > dialog.txt 2> /dev/null
grep -q 'no_music' dialog.txt || fail "the headless dialog is not as expected: $(cat dialog.txt)"
"$vurmat" --headless --keys 0 --clock "$clock" --trace-events events.txt > /dev/null ||
  fail "the headless show failed"
stills=$(awk '$2 == "mode" { graphics = ($3 == "13h"); last = 0 }
              $2 == "frame" { if (graphics && last && $1 - last >= 1.0 && n < 12) {
                                printf "%s%.3f", (n ? "," : ""), (last + $1) / 2; n++ }
                              last = $1 }' events.txt)
[[ -n $stills ]] || fail "no still moment of mode 13h in the show"
"$vurmat" --headless --keys 0 --clock "$clock" --frames frames --snapshot-at "$stills" > /dev/null ||
  fail "the headless frames could not be written"
frames=(frames/*.png)
((${#frames[@]} >= 4)) || fail "fewer than four still frames"

# Starts vurmat --terminal in a tmux session NAME of COLUMNS x ROWS with the environment and
# options given; its pid, exit code and stty settings before and after land in NAME.*.
start() {
  local name=$1 columns=$2 rows=$3 environment=$4
  shift 4
  {
    echo "stty -a > $name.before"
    echo "env $environment sh -c 'echo \$\$ > $name.pid; exec \"\$0\" \"\$@\"' $vurmat --terminal \\"
    printf ' %q' --clock "$clock" --key-log "$name.keys" --keys '<at 90s>q' "$@"
    echo " $( [[ $environment == *KEEP_STDERR* ]] || echo "2> $name.err")"
    echo "echo \$? > $name.code"
    echo "stty -a > $name.after"
    echo "exec sleep 1000"
  } > "$name.sh"
  tmx "$name" new-session -d -s "$name" -x "$columns" -y "$rows" "sh $work/$name.sh" || fail "tmux did not start $name"
}

capture() { tmx "$1" capture-pane -t "$1" -e -p -N > "$1.capture"; }
size_of() { tmx "$1" display-message -t "$1" -p '#{pane_width} #{pane_height}'; }
shows_text() {
  capture "$1"
  # shellcheck disable=SC2046
  "$check" text "$1.capture" $(size_of "$1") dialog.txt
}
shows_picture() {
  capture "$1"
  # shellcheck disable=SC2046
  "$check" picture "$1.capture" $(size_of "$1") "$2" "${frames[@]}" > "$1.match"
}
shows_half_blocks() { capture "$1"; grep -q '▀' "$1.capture"; }
ended() { [[ -s $1.code ]]; }
same_settings() {
  # The window size is the terminal's, not a setting of ours.
  diff <(sed -E 's/rows [0-9]+; columns [0-9]+;//' "$1.before") \
    <(sed -E 's/rows [0-9]+; columns [0-9]+;//' "$1.after") > /dev/null
}

# Sanitizer builds: the crash signals are ours to handle here, not the sanitizer's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:handle_abort=0:handle_sigbus=0"

start a 80 25 "COLORTERM=truecolor TERM=xterm SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/a.raw"
start b 100 30 "COLORTERM= TERM=xterm-256color SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/nonexistent/x.raw" \
  --colors 256
start c 60 20 "COLORTERM=24bit TERM=xterm KEEP_STDERR=1 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/nonexistent/x.raw"
signals=(TERM HUP INT QUIT SEGV ABRT)
for s in "${signals[@]}"; do start "sig$s" 80 25 "COLORTERM=truecolor SDL_AUDIODRIVER=dummy"; done

# The dialog, as the headless run shows it, at each size.
for name in a b c; do
  wait_until shows_text "$name" || fail "$name: the dialog is not shown as expected: $(shows_text "$name")"
  echo "$name: dialog: $(shows_text "$name")"
done
# a plays the music on the sound device (SDL's disk device): the GUS at 240h, each answer once its question
# is there (the dialog drops keys typed ahead); the others none.
asks() { tmx a capture-pane -t a -p | grep -q -F -- "$1"; }
tmx a send-keys -t a g
wait_until asks "2x0 HEX [0-9]:" || fail "a: no port question after g"
tmx a send-keys -t a 4
wait_until asks "IRQ [1-x]:" || fail "a: no IRQ question after 4"
tmx a send-keys -t a Enter
for name in b c "${signals[@]/#/sig}"; do tmx "$name" send-keys -t "$name" 0; done

# Each signal while the show draws mode 13h: the terminal is restored and the signal ends it.
for s in "${signals[@]}"; do
  wait_until shows_half_blocks "sig$s" || fail "sig$s: mode 13h was never drawn"
  kill -s "$s" "$(cat "sig$s.pid")"
done
declare -A signal_code=([TERM]=143 [HUP]=129 [INT]=130 [QUIT]=131 [SEGV]=139 [ABRT]=134)
for s in "${signals[@]}"; do
  wait_until ended "sig$s" || fail "SIG$s did not end the program"
  [[ $(cat "sig$s.code") == "${signal_code[$s]}" ]] || fail "SIG$s: exit code $(cat "sig$s.code")"
  same_settings "sig$s" || fail "SIG$s left the terminal's settings changed: $(diff "sig$s.before" "sig$s.after")"
  capture "sig$s"
  grep -q '▀' "sig$s.capture" && fail "SIG$s left the picture on the normal screen"
done
echo "signals ${signals[*]}: terminal restored, exit codes as the signals give"

# Mode 13h at the first size, then resized.
declare -A depth=([a]=24bit [b]=256 [c]=24bit)
declare -A resized=([a]="120 40" [b]="60 20" [c]="80 25")
for name in a b c; do
  wait_until shows_picture "$name" "${depth[$name]}" || fail "$name: no still frame shown as documented: $(cat "$name.match")"
  echo "$name: $(cat "$name.match")"
  read -r columns rows <<< "${resized[$name]}"
  tmx "$name" resize-window -t "$name" -x "$columns" -y "$rows"
done
for name in a b c; do
  wait_until shows_picture "$name" "${depth[$name]}" || fail "$name: after the resize: $(cat "$name.match")"
  read -r columns rows <<< "${resized[$name]}"
  [[ $(size_of "$name") == "$columns $rows" ]] || fail "$name: tmux did not resize"
  echo "$name resized: $(cat "$name.match")"
done
grep -q -E '38;5;|48;5;' b.capture || fail "b: --colors 256 drew no 256-colour cells"
grep -q -E '38;2;|48;2;' b.capture && fail "b: --colors 256 drew 24-bit colours"

# Ctrl+C is a key like any other: the show ends at its next key check, with code 0.
for name in a b c; do tmx "$name" send-keys -t "$name" C-c; done
for name in a b c; do
  wait_until ended "$name" || fail "$name: Ctrl+C did not end the show"
  [[ $(cat "$name.code") == 0 ]] || fail "$name: exit code $(cat "$name.code")"
  same_settings "$name" || fail "$name: the terminal's settings changed: $(diff "$name.before" "$name.after")"
  grep -q '<key 2E03>' "$name.keys" || fail "$name: Ctrl+C did not reach the machine as 2E03: $(cat "$name.keys")"
  # The final screen, as a headless replay of the same keys prints it, on the normal screen.
  "$vurmat" --headless --keys "$(cat "$name.keys")" > "$name.final" 2> /dev/null
  [[ -s $name.final ]] || fail "$name: the replay printed no final screen"
  tmx "$name" capture-pane -t "$name" -p -J > "$name.normal"
  while IFS= read -r line; do
    [[ -z $line ]] || grep -q -F -x -- "$line" "$name.normal" ||
      fail "$name: '$line' of the final screen is not on the normal screen: $(cat "$name.normal")"
  done < "$name.final"
  grep -q '▀' "$name.normal" && fail "$name: the picture stayed on the normal screen"
done
grep -q 'no sound device' a.err && fail "a: the sound device was not taken"
# SDL's disk device wrote what it played: the music, not silence.
sounding=$(tr -d '\000' < a.raw | wc -c)
((sounding > 100000)) || fail "a: the sound device got $sounding non-zero bytes of music"
[[ $(grep -c '' b.err) == 1 && $(grep -c '^vurmat: no sound device (.*); the show goes on silent$' b.err) == 1 ]] ||
  fail "b: without a sound device standard error should have one line: $(cat b.err)"
grep -q '^vurmat: no sound device' c.normal || fail "c: the line about the sound device is not on the screen"
echo "PASS: dialog, mode 13h and resize at three sizes, Ctrl+C, final screens, music ($sounding bytes), ${#signals[@]} signals"
