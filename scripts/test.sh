#!/usr/bin/env bash
# Installs what is missing, builds the sanitizer test build and runs every test
# headless: unit tests directly, GL, sound and end-to-end tests under Xvfb, then
# each fuzz target briefly (the build carries them: coverage instrumentation only).
# One unit test runs again in an optimised gcc build of its target alone.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/test
cmake -S . -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-O1" \
  -DZR_SANITIZE=ON -DZR_BUILD_TESTS=ON -DZR_FUZZ=ON
cmake --build "$build"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
source scripts/test-env.sh "$scratch"
jobs=$(nproc)

status=0
ctest --test-dir "$build" -L '^unit$' --output-on-failure -j "$jobs" || status=1
# Glyph loads cut short once more as the play command builds the game (gcc, optimised),
# whose unwinding tables cover a function's calls only, not every instruction as clang's
# do: only that test's target is built. The compilers are named, whatever CC and CXX say:
# clang's tables would hide the fault. Given other compilers than its cache holds, CMake
# empties the cache and configures without the options given, so such a folder starts afresh.
release=build/gcc-release
fresh=()
if [[ -f $release/CMakeCache.txt ]] &&
  ! { grep -Eq '^CMAKE_C_COMPILER:[A-Z]+=(.*/)?gcc$' "$release/CMakeCache.txt" &&
      grep -Eq '^CMAKE_CXX_COMPILER:[A-Z]+=(.*/)?g\+\+$' "$release/CMakeCache.txt"; }; then
  fresh=(--fresh)
fi
cmake "${fresh[@]}" -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZR_BUILD_TESTS=ON \
  -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
cmake --build "$release" --target zrui_unit_tests
ZANDRELO_NO_DIALOG=1 "$release/tests/kits/ui/zrui_unit_tests" \
  --gtest_filter='UiFixture.GlyphLoadsCutShortAnywhereLeaveNoLockNorMemoryBehind' || status=1
# Mesa and dbus leak at exit: leak checking is off here, but for the end-to-end
# runs of the game that turn it on with those libraries' own leaks suppressed.
ASAN_OPTIONS=detect_leaks=0 "${headless[@]}" \
  ctest --test-dir "$build" -L '^(gl|al|e2e)$' --output-on-failure -j "$jobs" || status=1
# A few thousand inputs per reader, at most 20 seconds each.
bash scripts/fuzz.sh "$build" -runs=3000 -max_total_time=20 || status=1
exit $status
