#!/usr/bin/env bash
# Measures the steady-state cost of the headless renderer on a project: runs mofu-render under
# callgrind twice, for a short and a long number of ticks, and prints the instructions per
# output frame of the difference (which cancels the start-up and the project loading), then
# the median speed of several plain runs as multiples of real time.
#   tools/mofu-render-speed.sh PROJECT_FOLDER [SHORT_TICKS] [LONG_TICKS] [RUNS]
set -euo pipefail
project=${1:?usage: $0 PROJECT_FOLDER [SHORT_TICKS] [LONG_TICKS] [RUNS]}
short=${2:-200}
long=${3:-2200}
runs=${4:-5}
top=$(cd "$(dirname "$0")/.." && pwd)
render=${MOFU_RENDER:-$top/build/tools/mofu-render/mofu-render}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

instructions() { # ticks -> "instructions frames"
  local out="$work/$1.wav"
  valgrind --tool=callgrind --callgrind-out-file="$work/cg.$1" "$render" "$project" \
    --ticks "$1" --out "$out" --quiet >/dev/null 2>"$work/vg.$1"
  local ir
  ir=$(grep -E '^summary:|^totals:' "$work/cg.$1" | head -1 | awk '{print $2}')
  local bytes
  bytes=$(stat -c %s "$out")
  echo "$ir $(((bytes - 44) / 4))"
}

read -r ir1 frames1 < <(instructions "$short")
read -r ir2 frames2 < <(instructions "$long")
echo "instructions per output frame (steady state): $(( (ir2 - ir1) / (frames2 - frames1) ))" \
     "($((ir2 - ir1)) instructions over $((frames2 - frames1)) frames)"

speeds=()
for _ in $(seq "$runs"); do
  line=$("$render" "$project" --out "$work/speed.wav" --quiet)
  speeds+=("$(echo "$line" | sed -E 's/.* ([0-9.]+)x real time.*/\1/')")
done
median=$(printf '%s\n' "${speeds[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
echo "render speed, median of $runs runs: ${median}x real time (${speeds[*]})"
