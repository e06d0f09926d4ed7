#!/usr/bin/env bash
# Render speed, whole process, in one run: the median wall time of RUNS runs of each command
# (60 s of data/off2.mod on the SB, the GUS and the port DAC, the whole show with SB music,
# --version, and openmpt123 and xmp rendering the same 60 s at 22050 Hz mono, nearest
# neighbour), and the mixer benchmark's median. Times from bash's microsecond clock around
# each command. Every run writes a new WAV file in a temporary folder: replacing the file
# of the run before would also time the kernel's wait for that file's writeback (a truncate
# waits for it), some 5-10 ms on this disk, which no first render has; OVERWRITE=1 measures
# the SB render that way too.
# Usage: bench/render_speed.sh [BUILD_DIR] (default build/release); RUNS=10 by default.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${RUNS:-10}
vurmat=$build/src/host/vurmat
module=data/off2.mod
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cp "$module" "$out/off2.mod"
mkdir "$out/kept"

# Prints the median wall time in ms of $runs runs of the command.
median_ms() {
  local times=() start end
  for ((i = 0; i < runs; ++i)); do
    rm -f "$out"/*.wav  # untimed: each run writes a new file, as a first render does
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
    times+=("$(((${end/./} - ${start/./})))")
  done
  printf '%s\n' "${times[@]}" | sort -n |
    awk '{t[NR] = $1} END {m = NR % 2 ? t[(NR + 1) / 2] : (t[NR / 2] + t[NR / 2 + 1]) / 2;
                            printf "%.2f\n", m / 1000}'
}

row() {  # name, ms, seconds of music (0: none)
  if [[ $3 == 0 ]]; then
    printf '%-38s %9.2f ms\n' "$1" "$2"
  else
    printf '%-38s %9.2f ms %8.0fx real time\n' "$1" "$2" "$(echo "$3 * 1000 / $2" | bc -l)"
  fi
}

play() {  # device, extra options
  local device=$1
  shift
  "$vurmat" --headless --play "$module" --device "$device" "$@" --seconds 60 \
    --wav "$out/$device.wav"
}

echo "vurmat $("$vurmat" --version | cut -d' ' -f2), $runs runs each, medians; $(nproc) cores," \
  "load $(cut -d' ' -f1-3 /proc/loadavg)"
version=$(median_ms "$vurmat" --version)
sb=$(median_ms play sb)
gus=$(median_ms play gus)
dac=$(median_ms play dac --dac-port 378)
if [[ ${OVERWRITE:-0} == 1 ]]; then
  overwrite=$(runs=$runs median_ms "$vurmat" --headless --play "$module" --device sb \
    --seconds 60 --wav "$out/kept/sb.wav")
fi
show=$(median_ms "$vurmat" --headless --keys 's2<Enter>' --clock '1999-12-31 12:00:00' \
  --wav "$out/show.wav")
show_s=$(soxi -D "$out/show.wav" 2>/dev/null || echo 0)
openmpt=$(cd "$out" && median_ms openmpt123 --render --force --end-time 60 --samplerate 22050 \
  --channels 1 --filter 1 off2.mod)
xmp=$(median_ms xmp -q -t 60 -f 22050 -m -i nearest -o "$out/xmp.wav" "$out/off2.mod")

row "vurmat --version" "$version" 0
row "vurmat --play, SB, 60 s to WAV" "$sb" 60
[[ -n ${overwrite:-} ]] && row "vurmat --play, SB, over the last WAV" "$overwrite" 60
row "vurmat --play, GUS, 60 s to WAV" "$gus" 60
row "vurmat --play, port DAC, 60 s to WAV" "$dac" 60
row "vurmat show, SB (s2), to WAV" "$show" "$show_s"
row "openmpt123, 60 s, 22050 Hz mono" "$openmpt" 60
row "xmp, 60 s, 22050 Hz mono" "$xmp" 60
printf 'SB render against openmpt123: %.2fx as fast; against xmp: %.2fx\n' \
  "$(echo "$openmpt / $sb" | bc -l)" "$(echo "$xmp / $sb" | bc -l)"

bench=$build/bench/mixer_bench
if [[ -x $bench ]]; then
  "$bench" --benchmark_repetitions="$runs" --benchmark_report_aggregates_only=true \
    --benchmark_filter='_median$|BM_' 2>/dev/null | grep '_median' |
    awk '{for (i = 1; i <= NF; ++i) if ($i ~ /^items_per_second=/) {
            split($i, v, "="); printf "%-38s %s output samples/s (median)", $1, v[2]}
          for (i = 1; i <= NF; ++i) if ($i ~ /^Mixer/) printf " %s", $i; print ""}'
fi
