#!/bin/sh
# Installed as bin/zandrelo: the game reads its data from ./data, so it starts
# in its own folder beside the installed data.
cd "$(dirname "$(readlink -f "$0")")/../share/zandrelo" || exit 1
exec ./zandrelo "$@"
