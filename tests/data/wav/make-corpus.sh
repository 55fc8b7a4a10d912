#!/usr/bin/env bash
# Remakes the WAV reader's corpus of files written by other programs (sox and ffmpeg, the
# Debian packages). The tests read the committed files; this script records how they were
# made and is run by hand only: sudo apt-get install sox ffmpeg, then ./make-corpus.sh.
#
# source16.wav is 256 stereo frames of 16-bit audio that reach both extremes. Every other
# loadable file holds the same audio widened by the tool, which is exact, so each must load
# to the same 16-bit values as source16.wav.
set -euo pipefail
cd "$(dirname "$0")"

sox -D -r 44100 -c 2 -n -r 44100 -c 2 -b 16 -e signed source16.wav \
  synth 256s sine 1000 sine 700 gain +2 2>/dev/null

# sox: extensible "fmt " for 24 and 32 bits, plain tag 3 with a fact chunk for float.
sox -D source16.wav -b 24 sox-pcm24.wav
sox -D source16.wav -b 32 -e signed sox-pcm32.wav
sox -D source16.wav -b 32 -e float sox-float32.wav
sox -D source16.wav -b 64 -e float sox-float64.wav

# ffmpeg: extensible "fmt " for every one; LIST (the title), fact and bext chunks before the
# data.
ff() { ffmpeg -loglevel error -y -i source16.wav -fflags +bitexact -metadata title=corpus "$@"; }
ff -c:a pcm_s24le ffmpeg-pcm24.wav
ff -c:a pcm_s32le ffmpeg-pcm32.wav
ff -c:a pcm_f32le ffmpeg-float32.wav
ff -c:a pcm_f64le ffmpeg-float64.wav
ff -c:a pcm_s24le -write_bext 1 ffmpeg-pcm24-bext.wav
# Written to a pipe: the sizes stay the placeholder 0xFFFFFFFF.
ff -c:a pcm_s24le -f wav pipe:1 >ffmpeg-pcm24-pipe.wav

# Refused: six channels, ADPCM and mu-law.
ff -filter_complex "pan=5.1|c0=c0|c1=c1|c2=c0|c3=c1|c4=c0|c5=c1" -c:a pcm_s16le ffmpeg-six.wav
sox -D source16.wav -e ima-adpcm sox-ima-adpcm.wav
sox -D source16.wav -e u-law sox-ulaw.wav 2>/dev/null

# Not WAV at all.
sox -D source16.wav sox.flac
sox -D source16.wav sox.aiff
ff -c:a libvorbis ffmpeg.ogg
