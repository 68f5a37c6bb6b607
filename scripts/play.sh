#!/usr/bin/env bash
# Installs what is missing, builds the game optimised and starts it from the
# repository (its data folder is ./data).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZR_BUILD_TESTS=OFF
cmake --build "$build" --target zandrelo
exec "$build/src/zandrelo" "$@"
