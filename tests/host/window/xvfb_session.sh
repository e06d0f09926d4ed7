# Sourced by the window tests: a work folder of the test's own, a virtual X server (Xvfb) on a
# free display, and the cleanup of both and of everything the test started, however it ends.
#
#   fail_label="FAIL (disk)"        # optional, before sourcing: how a failure starts
#   source xvfb_session.sh          # makes $work, cds into it, sets HOME to it and the
#                                   # sanitizers' options; Xvfb and xdotool must be there
#   require TOOL...                 # fails unless each tool is installed
#   fail_files+=(err.txt)           # files of $work shown when the test fails
#   start_xvfb [-noreset] [WxH]     # DISPLAY set (default 1280x1024, 24 bits)
#   start_window_manager            # openbox, once it manages windows
#   app_pid=$!                      # the program under test: killed by the cleanup
#   helpers+=($!)                   # anything else started: killed by the cleanup
#   wait_for_exit PID SECONDS       # true once PID ended within SECONDS; its code in $exit_code
#
# For the window of vurmat, $wid, whose standard error goes to $pause_log (window-err.txt):
#   freeze                          # Pause; $frozen_at is the virtual time it printed
#   grab NAME                       # NAME.png of the window; "<frozen_at> NAME" to shots.txt
#   thaw                            # Pause again: the machine goes on

fail_label=${fail_label:-FAIL}
fail_files=()
helpers=()
app_pid=""
xvfb_pid=""
here=$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")

fail() {
  echo "$fail_label: $*"
  for f in "${fail_files[@]}"; do [[ -s $work/$f ]] && { echo "--- $f"; cat "$work/$f"; }; done
  exit 1
}

require() {
  for tool in "$@"; do
    command -v "$tool" > /dev/null || { echo "$fail_label: $tool is not installed"; exit 1; }
  done
}
require Xvfb xdotool

work=$(mktemp -d)
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2> /dev/null
  for pid in "${helpers[@]}"; do kill "$pid" 2> /dev/null; done
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2> /dev/null
  wait 2> /dev/null
  if [[ -n ${VURMAT_KEEP_TEST_FILES:-} ]]; then echo "files kept in $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
cd "$work" || exit 1
# Screenshots go to ./capture. Sanitizer builds: the libraries under SDL keep a few blocks.
export HOME=$work
unset XDG_PICTURES_DIR XDG_CONFIG_HOME
export LSAN_OPTIONS="suppressions=$here/third_party_leaks.supp:print_suppressions=0"

# A server of our own on a free display number, which Xvfb writes to fd 3 when ready.
start_xvfb() {
  local reset=() size=1280x1024
  [[ ${1:-} == -noreset ]] && { reset=(-noreset); shift; }
  [[ -n ${1:-} ]] && size=$1
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp "${reset[@]}" 3> display.txt 2> xvfb-err.txt &
  xvfb_pid=$!
  for _ in $(seq 100); do [[ -s display.txt ]] && break; sleep 0.1; done
  [[ -s display.txt ]] || fail "Xvfb did not start: $(cat xvfb-err.txt)"
  export DISPLAY=":$(head -1 display.txt)"
}

# A small window manager that keeps the EWMH states (fullscreen among them) and frames windows;
# ready once it has named its own window on the root.
start_window_manager() {
  openbox --sm-disable > openbox.txt 2>&1 &
  helpers+=($!)
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  fail "the window manager did not start: $(cat openbox.txt)"
}

wait_for_exit() {
  local pid=$1 tries=$(($2 * 10))
  for _ in $(seq "$tries"); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  kill -0 "$pid" 2> /dev/null && return 1
  wait "$pid"
  exit_code=$?
  return 0
}

pause_log=window-err.txt
shots=0
freeze() {
  local before
  before=$(grep -c 'paused at' "$pause_log")
  xdotool key Pause
  for _ in $(seq 200); do
    (($(grep -c 'paused at' "$pause_log") > before)) && break
    sleep 0.05
  done
  (($(grep -c 'paused at' "$pause_log") > before)) || fail "Pause did not freeze the machine"
  frozen_at=$(grep 'paused at' "$pause_log" | tail -1 | sed -E 's/.*paused at ([0-9.]+) s.*/\1/')
}

grab() {
  import -window "$wid" "$1.png" || fail "import could not grab the window"
  echo "$frozen_at $1" >> shots.txt
  shots=$((shots + 1))
}

thaw() {
  xdotool key Pause
}
