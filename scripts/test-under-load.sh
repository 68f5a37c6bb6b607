#!/usr/bin/env bash
# Runs the tests of a build that a CTest pattern picks 10 times in a row on two
# processor cores that a stress load shares (processor, memory and cache
# pressure): a test that asserts a time or a ratio has to hold there, in the
# sanitizer build and in an optimised one, before it lands.
#   bash scripts/test-under-load.sh <build folder> <ctest -R pattern> [cores]
# cores: a taskset list of two cores, 0,1 by default. Needs the Debian package
# stress-ng, which the build does not install.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: $0 <build folder> <ctest -R pattern> [cores]" >&2
  exit 2
fi
build=$1
pattern=$2
cores=${3:-0,1}
if ! command -v stress-ng > /dev/null; then
  echo "$0: needs stress-ng (apt-get install stress-ng)" >&2
  exit 2
fi

scratch=$(mktemp -d)
stress-ng --taskset "$cores" --cpu 8 --vm 4 --vm-bytes 1G --cache 4 -q &
stress=$!
trap 'kill $stress 2> /dev/null; wait $stress 2> /dev/null; rm -rf "$scratch"' EXIT

source scripts/test-env.sh "$scratch"
# As in scripts/test.sh: the GL stack leaks at exit.
export ASAN_OPTIONS=detect_leaks=0
taskset -c "$cores" "${headless[@]}" \
  ctest --test-dir "$build" -R "$pattern" --repeat until-fail:10 --no-tests=error \
  --output-on-failure
