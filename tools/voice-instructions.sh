#!/usr/bin/env bash
# Instructions per output frame of every voice render path, counted by callgrind inside the
# voice's render alone: runs each benchmark of PlayerBenchmarks whose name matches the filter
# (default: every Voice/ benchmark) under callgrind, collecting only within
# SampleVoice::Render, and divides by the frames of its calls (919 each). For machines whose
# instruction counter the benchmark cannot read itself. Run on demand; needs valgrind.
#   tools/voice-instructions.sh [FILTER]
set -euo pipefail
filter=${1:-Voice/}
top=$(cd "$(dirname "$0")/.." && pwd)
bench=${PLAYER_BENCHMARKS:-$top/build/benchmarks/Player/PlayerBenchmarks}
frames_per_call=919
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" --benchmark_list_tests=true --benchmark_filter="$filter" >"$work/names"
printf '%-44s %s\n' "benchmark" "instructions/frame"
while read -r name; do
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect='SampleVoice::Render(*' \
    --callgrind-out-file="$work/cg" "$bench" --benchmark_filter="^${name}\$" \
    --benchmark_min_time=0.2 >/dev/null 2>"$work/vg" || { cat "$work/vg"; exit 1; }
  ir=$(grep -E '^summary:|^totals:' "$work/cg" | head -1 | awk '{print $2}')
  # The calls of the render: the "calls=" lines after each call to it in the profile, whose
  # function names are given once with their number and then by the number alone.
  calls=$(awk '
    /^c?fn=\(/ {
      id = substr($0, index($0, "(") + 1)
      id = substr(id, 1, index(id, ")") - 1)
      rest = substr($0, index($0, ")") + 2)
      if (rest != "") names[id] = rest
      if (substr($0, 1, 3) == "cfn") callee = names[id]
      next
    }
    /^calls=/ {
      if (callee ~ /^SampleVoice::Render\(/) { split(substr($0, 7), f, " "); total += f[1] }
    }
    END { print total + 0 }' "$work/cg")
  if [ "$calls" -eq 0 ]; then
    echo "$name: no render calls counted" >&2
    exit 1
  fi
  awk -v n="$name" -v ir="$ir" -v calls="$calls" -v f="$frames_per_call" \
    'BEGIN { printf "%-44s %.1f\n", n, ir / (calls * f) }'
done <"$work/names"
