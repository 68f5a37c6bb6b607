#!/usr/bin/env bash
# Makes the game's intro clip data/intro/intro.ogv: four seconds of a drifting
# colour gradient with the title faded in and out, over a soft two-note chord.
# Needs the Debian package ffmpeg (not part of the build) and fonts-dejavu-core (part of it).
set -euo pipefail
cd "$(dirname "$0")/.."

font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
if ! command -v ffmpeg >/dev/null; then
  echo "make-intro-video: ffmpeg not found: install the Debian package 'ffmpeg'" >&2
  exit 1
fi
if [ ! -f "$font" ]; then
  echo "make-intro-video: $font not found: install the Debian package 'fonts-dejavu-core'" >&2
  exit 1
fi

out=data/intro/intro.ogv
mkdir -p "$(dirname "$out")"
seconds=4
size=640x360

title="drawtext=fontfile=$font:text=Zandrelo:fontsize=72:fontcolor=white:borderw=3:bordercolor=0x202040"
title="$title:x=(w-text_w)/2:y=(h-text_h)/2"
title="$title:alpha='if(lt(t,0.5),0,if(lt(t,1.5),t-0.5,if(lt(t,3),1,max(0,(3.8-t)/0.8))))'"

ffmpeg -hide_banner -loglevel error -y \
  -f lavfi -i "gradients=size=$size:rate=25:c0=0x1b3b6f:c1=0x2f8f6f:c2=0x6f2f8f:n=3:speed=0.02:duration=$seconds:seed=7" \
  -f lavfi -i "sine=frequency=220:sample_rate=44100:duration=$seconds" \
  -f lavfi -i "sine=frequency=330:sample_rate=44100:duration=$seconds" \
  -filter_complex "[0:v]$title,fade=t=in:st=0:d=0.5,fade=t=out:st=3.4:d=0.6,format=yuv420p[v];\
[1:a][2:a]amerge=inputs=2,volume=0.25,afade=t=in:st=0:d=0.8,afade=t=out:st=2.8:d=1.2[a]" \
  -map "[v]" -map "[a]" \
  -c:v libtheora -q:v 6 -c:a libvorbis -q:a 2 -ac 2 \
  -map_metadata -1 -fflags +bitexact -flags:v +bitexact -flags:a +bitexact \
  "$out"
echo "make-intro-video: wrote $out ($(stat -c %s "$out") bytes)"
