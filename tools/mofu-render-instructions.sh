#!/usr/bin/env bash
# Counts the guest instructions that mofu-render executes per output frame on one architecture,
# under qemu-user, so that the builds of every architecture are measured the same way: qemu logs
# each translated block with its instructions and every execution of a block (chaining off), and
# the executions are weighed by their blocks' sizes. Two renders, of a short and a long number
# of ticks, are counted and the difference taken, which cancels the start-up and the project
# loading.
#   tools/mofu-render-instructions.sh ARCH PROJECT_FOLDER [SHORT_TICKS] [LONG_TICKS]
# ARCH is amd64 (the tree in build, run under qemu-x86_64) or armhf, arm64, mipsel (the tree
# that ./run cross ARCH builds in build-ARCH); MOFU_RENDER names another build of mofu-render
# for that architecture.
set -euo pipefail
arch=${1:?usage: $0 ARCH PROJECT_FOLDER [SHORT_TICKS] [LONG_TICKS]}
project=${2:?usage: $0 ARCH PROJECT_FOLDER [SHORT_TICKS] [LONG_TICKS]}
short=${3:-20}
long=${4:-120}
top=$(cd "$(dirname "$0")/.." && pwd)
case "$arch" in
  amd64) qemu=qemu-x86_64-static tree=build ;;
  armhf) qemu=qemu-arm-static tree=build-armhf ;;
  arm64) qemu=qemu-aarch64-static tree=build-arm64 ;;
  mipsel) qemu=qemu-mipsel-static tree=build-mipsel ;;
  *) echo "unknown architecture $arch (amd64, armhf, arm64, mipsel)" >&2; exit 2 ;;
esac
render=${MOFU_RENDER:-$top/$tree/tools/mofu-render/mofu-render}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkfifo "$work/log"

# Reads qemu's log: an "IN:" block lists a translated block's instructions, one line each,
# starting at the block's address; "Trace" lines name the address of each block executed.
count() {
  awk '
    /^IN:/ { inblock = 1; start = ""; n = 0; next }
    inblock && /^0x[0-9a-f]+:/ {
      if (start == "") { start = substr($1, 3, length($1) - 3); sub(/^0+/, "", start) }
      n++
      next
    }
    inblock { if (start != "") size[start] = n; inblock = 0 }
    /^Trace / {
      split($0, f, "/"); pc = f[2]; sub(/^0+/, "", pc)
      total += size[pc]
    }
    END { printf "%.0f\n", total }
  ' "$work/log"
}

instructions() { # ticks -> "instructions frames"
  local out="$work/$1.wav"
  count >"$work/count" &
  "$qemu" -d in_asm,exec,nochain -D "$work/log" "$render" "$project" --ticks "$1" --out "$out" \
    --quiet >/dev/null 2>&1
  wait
  local bytes
  bytes=$(stat -c %s "$out")
  echo "$(cat "$work/count") $(((bytes - 44) / 4))"
}

read -r ir1 frames1 < <(instructions "$short")
read -r ir2 frames2 < <(instructions "$long")
echo "$arch: instructions per output frame (steady state): $(((ir2 - ir1) / (frames2 - frames1)))" \
     "($((ir2 - ir1)) instructions over $((frames2 - frames1)) frames)"
