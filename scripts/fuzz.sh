#!/usr/bin/env bash
# Runs every fuzz target of a build configured with -DZR_FUZZ=ON (scripts/test.sh makes one)
# from its seeds in tests/fuzz/corpus/<target>/. Inputs the fuzzer finds go to a scratch
# folder, so the kept seeds stay small. Further arguments go to each libFuzzer run:
#   bash scripts/fuzz.sh build/test -runs=3000 -max_total_time=20   (what CI runs)
#   bash scripts/fuzz.sh build/test -max_total_time=3600            (an hour per target)
# An input that crashes, hangs or draws a sanitizer report is kept as
# fuzz-failures/<target>/crash-* (or leak-*, timeout-*, oom-*), and the script fails; once
# fixed, it belongs in tests/fuzz/regressions/<target>/, which the unit tests read.
#
# A small input that costs far more than its size fails the run too: every target runs with
# these limits (options given to the script come later and win). Measured under ASan+UBSan,
# each run alone as libFuzzer runs a file, the fastest of three, on 8 cores loaded five to
# seven times over: a target's plain start takes 0.5 to 1.2 s of processor time and 65 to
# 81 MB, and every seed and kept input adds at most 0.7 s and 30 MB to it (on the clock a
# run took up to 5.6 s, most of it waiting for a processor), save the repeated full-HD
# pictures kept for the video targets: in video_player they add 1.3 to 1.9 s, as its
# decoding thread works on until the player's 2 s clock ends, and 80 MB (a process of
# 147 MB), in video_clip 0.25 to 0.45 s and 30 to 57 MB, most of it the sanitizer's
# quarantine of freed pictures, not live data; and the kept UI fonts whose glyphs use up the
# second of glyph loads a font may take (ui_font/nested_subroutines.otf and its copy without
# horizontal metrics) add that second each, two when libFuzzer runs the file (it runs an input
# again to look for a leak). In runs of many inputs the quarantine grows
# further (CI's runs of 3000 inputs peaked at 56 to 430 MB).
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 <build folder> [libFuzzer options...]" >&2
  exit 2
fi
build=$(realpath "$1")
shift
cd "$(dirname "$0")/.."

# One input may take 20 seconds on the clock (over three times the 5.6 s that a whole run, its
# start included, took on a loaded machine), one allocation less than 100 MB, the whole
# process 1 GB (the quarantine included).
limits=(-timeout=20 -malloc_limit_mb=100 -rss_limit_mb=1024)

# The outer timeout keeps a stuck run from holding CI: half an hour, or the run's own time
# and ten minutes more, so that longer runs (an hour per target) are not cut short.
outer=1800
for option in "$@"; do
  case "$option" in
    -max_total_time=*) outer=$((${option#-max_total_time=} + 600)) ;;
  esac
done

status=0
for corpus in tests/fuzz/corpus/*/; do
  target=$(basename "$corpus")
  executable="$build/tests/fuzz/zr_fuzz_$target"
  if [ ! -x "$executable" ]; then
    echo "fuzz: $executable missing (configure with -DZR_FUZZ=ON)" >&2
    status=1
    continue
  fi
  found=$(mktemp -d)
  mkdir -p "fuzz-failures/$target"
  echo "fuzz: $target"
  # Absolute folders: the readers change the working folder.
  if ! timeout --kill-after=10 "$outer" "$executable" "$found" "$PWD/$corpus" \
      "${limits[@]}" -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$PWD/fuzz-failures/$target/" "$@"; then
    echo "fuzz: $target FAILED (input kept in fuzz-failures/$target/)" >&2
    status=1
  fi
  rm -rf "$found"
  rmdir "fuzz-failures/$target" 2>/dev/null || true
done
rmdir fuzz-failures 2>/dev/null || true
exit $status
