#!/usr/bin/env bash
# Writes the sound files and intro clips that once stopped the game or cost it far more than
# their size, each made anew from its description, into the folder given:
#   bash scripts/make-sound-cases.sh <folder>           the small ones (kept as fuzz regressions)
#   bash scripts/make-sound-cases.sh <folder> --large   also the large ones (tens of MB, minutes)
# Needs sox, ffmpeg and python3 (Debian packages sox, libsox-fmt-all or its Ogg part, ffmpeg).
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 <folder> [--large]" >&2
  exit 2
fi
out=$1
large=${2:-}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
ff() { ffmpeg -hide_banner -loglevel error -y "$@"; }

# Rewrites Ogg pages: every page of link i of a file repeated gets serial i + 1 (a chain);
# the last page's granule position becomes 1 (a file that claims fewer frames than it holds);
# or after the header pages all sound pages come before all picture pages (sound first).
ogg_pages() {
  /usr/bin/python3 - "$@" <<'PY'
import struct, sys
def crc(data):
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else r << 1
        table.append(r & 0xFFFFFFFF)
    c = 0
    for b in data:
        c = ((c << 8) & 0xFFFFFFFF) ^ table[((c >> 24) ^ b) & 0xFF]
    return c
def pages(data):
    at = 0
    while at < len(data):
        assert data[at:at + 4] == b"OggS"
        count = data[at + 26]
        length = 27 + count + sum(data[at + 27:at + 27 + count])
        yield bytearray(data[at:at + length])
        at += length
def sealed(page):
    page[22:26] = b"\0\0\0\0"
    page[22:26] = struct.pack("<I", crc(bytes(page)))
    return bytes(page)
mode, source, target = sys.argv[1:4]
data = open(source, "rb").read()
with open(target, "wb") as out:
    if mode == "chain":
        for link in range(int(sys.argv[4])):
            for page in pages(data):
                page[14:18] = struct.pack("<I", link + 1)
                out.write(sealed(page))
    elif mode == "claim":
        every = list(pages(data))
        every[-1][6:14] = struct.pack("<q", 1)
        for page in every:
            out.write(sealed(page))
    else:
        every = list(pages(data))
        header = 0
        while struct.unpack("<q", bytes(every[header][6:14]))[0] == 0:
            header += 1
        def is_picture(page):
            serial = bytes(page[14:18])
            return any(bytes(p[14:18]) == serial and b"\x80theora" in bytes(p) for p in every[:header])
        rest = every[header:]
        for page in every[:header] + [p for p in rest if not is_picture(p)] + [p for p in rest if is_picture(p)]:
            out.write(bytes(page))
PY
}

# Sounds (the game's effects and music): a 6-channel bark, each channel its own tone.
sox -n -r 48000 -c 6 "$out/bark_6ch.ogg" synth 0.4 sine 440 sine 660 sine 550 sine 330 sine 220 sine 60 vol 0.5
# 9 channels, which have no defined order: refused, naming the file.
sox -n -r 48000 -c 9 "$out/nine_channels.ogg" synth 0.2 sine 440 vol 0.5
# Three minutes of silence (no dither: silence indeed), 13 KB decoding to 35 MB: refused.
sox -D -n -r 48000 -c 2 -C -1 "$out/silence_3min.ogg" trim 0 180
# A chain of 17 short links, one beyond the bound.
sox -n -r 44100 -c 2 "$tmp/link.ogg" synth 0.01 sine 440
ogg_pages chain "$tmp/link.ogg" "$out/chained_17.ogg" 17
# A file whose last page claims one frame: it still decodes in full.
sox -n -r 44100 -c 2 "$tmp/tone.ogg" synth 2 sine 440 vol 0.5
ogg_pages claim "$tmp/tone.ogg" "$out/claims_one_frame.ogg"

# Intro clips: pictures with a 6-channel sound (front left sounding), and a clip whose 20
# seconds of sound all come before its first picture.
ff -f lavfi -i "testsrc=size=64x48:rate=25:duration=1" \
   -f lavfi -i "aevalsrc=0.5*sin(440*2*PI*t)|0|0|0|0|0:c=5.1:s=48000:d=1" \
   -c:v libtheora -q:v 5 -c:a libvorbis -ac 6 "$out/intro_6ch.ogv"
ff -f lavfi -i "color=c=blue:size=64x48:rate=25:duration=0.2" \
   -f lavfi -i "anullsrc=r=22050:cl=stereo" -t 20 \
   -c:v libtheora -c:a libvorbis -q:a 0 "$tmp/interleaved.ogv"
ogg_pages sound_first "$tmp/interleaved.ogv" "$out/intro_sound_first.ogv"
# Two pictures and a minute of silent stereo.
ff -f lavfi -i "color=c=green:size=64x48:rate=25:duration=0.08" \
   -f lavfi -i "anullsrc=r=44100:cl=stereo" -t 60 \
   -c:v libtheora -c:a libvorbis -q:a 0 "$out/intro_2_pictures_1min.ogv"
# Two pictures and 20 minutes of silent 6-channel sound (some 210 KB).
ff -f lavfi -i "color=c=green:size=64x48:rate=25:duration=0.08" \
   -f lavfi -i "anullsrc=r=48000:cl=5.1" -t 1200 \
   -c:v libtheora -c:a libvorbis -q:a 0 -ac 6 "$out/intro_2_pictures_20min_6ch.ogv"

if [ "$large" = "--large" ]; then
  # 5 min 30 s of 44.1 kHz stereo menu music at a low rate (some 460 KB).
  sox -n -r 44100 -c 2 -C -1 "$out/menu_5min30.ogg" synth 330 sine 220-880 sine 330-660 vol 0.3 tremolo 3 60
  # 20 minutes of 44.1 kHz stereo at 48 kbit/s or more (pink noise under a sweep).
  sox -n -r 44100 -c 2 -C 0 "$out/music_20min.ogg" synth 1200 pinknoise synth 1200 sine mix 200-2000 vol 0.3
  # Ten minutes of silence.
  sox -D -n -r 48000 -c 2 -C -1 "$out/silence_10min.ogg" trim 0 600
  # Chains of 1,000 (some 4 MB) and 5,000 (some 21 MB) links.
  sox -n -r 44100 -c 2 "$tmp/link4k.ogg" synth 0.05 sine 440
  ogg_pages chain "$tmp/link4k.ogg" "$out/chained_1000.ogg" 1000
  ogg_pages chain "$tmp/link4k.ogg" "$out/chained_5000.ogg" 5000
  # The intro clip of 2 pictures and 20 minutes of silent stereo (some 150 KB).
  ff -f lavfi -i "color=c=green:size=64x48:rate=25:duration=0.08" \
     -f lavfi -i "anullsrc=r=44100:cl=stereo" -t 1200 \
     -c:v libtheora -c:a libvorbis -q:a 0 "$out/intro_2_pictures_20min.ogv"
fi
ls -l "$out"
