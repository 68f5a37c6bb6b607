#!/usr/bin/env bash
# Prints how long the game takes to end after a SIGTERM and after the window
# manager's close that come 5 s into another program's flood without a pause
# (resizes of the game's window, or changes of a root window's property),
# beside `stress-ng --cpu 8`, and its processor time in it.
# Figures for the README, not a test: nothing here fails on a slow machine.
# Fails only when a run does not end, ends with a status other than 0, or
# leaves the per-user files unwritten.
#   bash scripts/flood-quit-figures.sh [build folder] [runs of each quit] [resizes|root-properties]
# The build folder is build/opt by default (the optimised build); its targets
# zandrelo and zandrelo_flood_quit_figures are built first. Needs stress-ng
# (Debian package), which the build does not install; NO_STRESS=1 measures on
# a quiet machine instead.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/opt}
runs=${2:-5}
flood=${3:-resizes}
cmake --build "$build" --target zandrelo zandrelo_flood_quit_figures

scratch=$(mktemp -d)
stress=
trap '[ -z "$stress" ] || { kill $stress 2> /dev/null; wait $stress 2> /dev/null; }; rm -rf "$scratch"' EXIT
if [ "${NO_STRESS:-0}" != 1 ]; then
  if ! command -v stress-ng > /dev/null; then
    echo "$0: needs stress-ng (apt-get install stress-ng), or NO_STRESS=1" >&2
    exit 2
  fi
  stress-ng --cpu 8 -q &
  stress=$!
fi

source scripts/test-env.sh "$scratch"
"${headless[@]}" "$build/tests/src/zandrelo_flood_quit_figures" "$runs" "$flood"
