#!/usr/bin/env bash
# Compares the CPU time of mofu-render on the benchmark project with two other module players
# as Debian packages them, xmp and Schism Tracker's disk writer, rendering an equivalent
# module this script writes itself: an 8-channel MOD ("8CHN") with one looped 8-bit mono saw
# (loop on the whole sample) holding a note on all eight channels. Every program renders the
# same number of seconds to a 44100 Hz stereo 16-bit WAV, with linear interpolation; each is
# run several times and its user+sys CPU time measured. Run on demand; not part of the tests.
#   tools/peer-comparison.sh [SECONDS] [RUNS]
# SECONDS (default 300, at most 900) is the length of every render: the benchmark project's
# song loops as it plays, so start-up is a small part of the figure. Missing packages are
# installed with apt-get when run as root; a peer that cannot be installed or cannot render
# headless is reported and left out of the table.
set -uo pipefail
seconds=${1:-300}
runs=${2:-5}
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ] || [ "$seconds" -gt 900 ] ||
   ! [[ $runs =~ ^[0-9]+$ ]] || [ "$runs" -lt 1 ]; then
  echo "usage: $0 [SECONDS (1-900)] [RUNS]" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
render=${MOFU_RENDER:-$top/build/tools/mofu-render/mofu-render}
benchproject=${MOFU_BENCHPROJECT:-$top/build/tools/mofu-benchproject/mofu-benchproject}
work=$(mktemp -d)
[ -n "${KEEP_WORK:-}" ] || trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

for tool in "$render" "$benchproject"; do
  if [ ! -x "$tool" ]; then
    echo "$tool is missing: build the tree first (cmake --build build)" >&2
    exit 1
  fi
done

# Installs the Debian packages that are missing (xmp, Schism Tracker as "schism", GNU time).
missing=()
for p in xmp schism time python3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" >/dev/null 2>&1 ||
      { apt-get update >/dev/null 2>&1 &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}" >/dev/null 2>&1; } ||
      echo "Could not install all of: ${missing[*]} (the programs missing are left out)"
  else
    echo "Missing Debian packages (left out unless installed): ${missing[*]}"
    echo "  sudo apt-get install -y ${missing[*]}"
  fi
fi
if [ ! -x /usr/bin/time ] || ! command -v python3 >/dev/null; then
  echo "/usr/bin/time and python3 are needed" >&2
  exit 1
fi

# The module: speed 6 at 125 BPM gives 0.12 s per row; pattern 0 starts the notes, pattern 1
# is empty and repeats, and the last order's pattern breaks after the rows that are left, so
# the song ends after SECONDS.
python3 - "$work/peer.mod" "$seconds" <<'EOF'
import math, struct, sys
path, seconds = sys.argv[1], int(sys.argv[2])
rows = round(seconds / 0.12)
full, rest = divmod(rows, 64)
frames = 4096  # sample frames, one saw cycle of 256 frames repeated, looped whole
sample = bytes(((i % 256) - 128) & 0xFF for i in range(frames))
periods = [428, 381, 339, 320, 285, 254, 226, 214]  # C-2 D-2 E-2 F-2 G-2 A-2 B-2 C-3

def cell(period=0, instrument=0, effect=0, param=0):
    return struct.pack(">BBBB", (instrument & 0xF0) | (period >> 8), period & 0xFF,
                       ((instrument & 0x0F) << 4) | effect, param)

def pattern(first_row=None, break_after=None):
    out = bytearray()
    for row in range(64):
        for channel in range(8):
            if row == 0 and first_row:
                out += cell(periods[channel], 1)
            elif break_after is not None and row == break_after - 1 and channel == 0:
                out += cell(0, 0, 0xD, 0)
            else:
                out += cell()
    return out

patterns = [pattern(first_row=True), pattern()]
if rest:
    patterns.append(pattern(break_after=rest))
orders = [0] + [1] * (full - 1) + ([2] if rest else [])
if full == 0:
    orders = [2]
    patterns[2] = pattern(first_row=True, break_after=rest)
if len(orders) > 128:
    sys.exit("too long for one module")
head = bytearray(b"peer comparison".ljust(20, b"\0"))
head += b"saw".ljust(22, b"\0") + struct.pack(">HBBHH", frames // 2, 0, 32, 0, frames // 2)
for _ in range(30):
    head += bytes(22) + struct.pack(">HBBHH", 0, 0, 0, 0, 1)
head += bytes([len(orders), 127]) + bytes(orders).ljust(128, b"\0") + b"8CHN"
with open(path, "wb") as f:
    f.write(head + b"".join(patterns) + sample)
EOF
[ -s "$work/peer.mod" ] || { echo "could not write the module" >&2; exit 1; }

# Schism Tracker reads its settings from $HOME/.schism/config: 44100 Hz, 16-bit stereo,
# linear interpolation.
mkdir -p "$work/home/.schism"
cat >"$work/home/.schism/config" <<'EOF'
[Audio]
sample_rate=44100
bits=16
channels=2
[Diskwriter]
rate=44100
bits=16
channels=2
[Mixer Settings]
interpolation_mode=1
EOF

"$benchproject" "$work/project" >/dev/null 2>&1 || { echo "could not write the benchmark project" >&2; exit 1; }

# measure NAME OUTPUT COMMAND...: runs COMMAND RUNS times, checks that OUTPUT is a WAV of about
# SECONDS, and records "NAME min median" of user+sys seconds in $work/table.
measure() {
  local name=$1 out=$2
  shift 2
  local times=() i
  for ((i = 0; i < runs; i++)); do
    rm -f "$out"
    if ! HOME="$work/home" /usr/bin/time -f "%U %S" -o "$work/time" "$@" >"$work/log" 2>&1 </dev/null; then
      echo "$name failed: $(tail -n 3 "$work/log" | tr '\n' ' ')"
      return
    fi
    local bytes
    bytes=$(stat -c %s "$out" 2>/dev/null || echo 0)
    local got=$(((bytes - 44) / 4 / 44100))
    if [ "$got" -lt $((seconds * 9 / 10)) ] || [ "$got" -gt $((seconds * 11 / 10 + 1)) ]; then
      echo "$name wrote ${got} s of audio instead of ${seconds} s: left out"
      return
    fi
    times+=("$(awk '{printf "%.3f", $1 + $2}' "$work/time")")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk -v name="$name" '
    {a[NR] = $1} END {print name, a[1], a[int((NR + 1) / 2)]}' >>"$work/table"
  echo "$name: ${times[*]}"
}

: >"$work/table"
echo "Rendering ${seconds} s, ${runs} runs each (user+sys CPU seconds):"
measure mofu-render "$work/mofu.wav" "$render" "$work/project" --seconds="$seconds" \
  --out "$work/mofu.wav" --quiet
if command -v xmp >/dev/null; then
  measure xmp "$work/xmp.wav" xmp --norc --nocmd -q -i linear -f 44100 -b 16 \
    -o "$work/xmp.wav" "$work/peer.mod"
else
  echo "xmp is not installed: left out"
fi
if command -v schismtracker >/dev/null; then
  measure schismtracker "$work/schism.wav" schismtracker -a dummy -v dummy \
    --diskwrite="$work/schism.wav" "$work/peer.mod"
else
  echo "schismtracker is not installed: left out"
fi

echo
awk '
  NR == 1 && $1 == "mofu-render" {base = $3}
  {rows[NR] = $0}
  END {
    printf "%-15s %10s %10s %12s\n", "program", "min s", "median s", "vs mofu-render"
    for (i = 1; i <= NR; i++) {
      split(rows[i], f, " ")
      ratio = base > 0 ? sprintf("%.2fx", f[3] / base) : "-"
      printf "%-15s %10.3f %10.3f %12s\n", f[1], f[2], f[3], ratio
    }
  }' "$work/table"
