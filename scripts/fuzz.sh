#!/usr/bin/env bash
# Runs every fuzz target of a build configured with -DZR_FUZZ=ON (scripts/test.sh makes one)
# from its seeds in tests/fuzz/corpus/<target>/. Inputs the fuzzer finds go to a scratch
# folder, so the kept seeds stay small. Further arguments go to each libFuzzer run:
#   bash scripts/fuzz.sh build/test -runs=3000 -max_total_time=20   (what CI runs)
#   bash scripts/fuzz.sh build/test -max_total_time=3600            (an hour per target)
# An input that crashes, hangs or draws a sanitizer report is kept as
# fuzz-failures/<target>/crash-* (or leak-*, timeout-*), and the script fails; once fixed,
# it belongs in tests/fuzz/regressions/<target>/, which the unit tests read.
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 <build folder> [libFuzzer options...]" >&2
  exit 2
fi
build=$(realpath "$1")
shift
cd "$(dirname "$0")/.."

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
  # -timeout ends an input that hangs; the outer timeout keeps a stuck run from holding CI.
  # Absolute folders: the readers change the working folder.
  if ! timeout --kill-after=10 1800 "$executable" "$found" "$PWD/$corpus" \
      -timeout=30 -rss_limit_mb=4096 -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$PWD/fuzz-failures/$target/" "$@"; then
    echo "fuzz: $target FAILED (input kept in fuzz-failures/$target/)" >&2
    status=1
  fi
  rm -rf "$found"
  rmdir "fuzz-failures/$target" 2>/dev/null || true
done
rmdir fuzz-failures 2>/dev/null || true
exit $status
