#!/usr/bin/env bash
# Makes the game's own pictures, skeletons, effects, sounds, creature kinds and progression data
# in data/: the window icon, resources.xml with the creature atlas and the particle sprites as
# WebP in 1024/, 2048/ and 4096/, spine/*.json, particles/data.xml, sfx/, xml/quenviks/, the pack
# list and pack files in xml/maps/, xml/entities/trophies.xml, xml/persistence/config.xml and the
# settings group files in zr_persistence/.
# Running it again writes the same bytes.
#
# Needs these Debian packages (not part of the build):
#   python3 python3-pil webp sox vorbis-tools
# and uses Debian's own /usr/bin/python3 (PIL is installed for it, not for another python3).
set -euo pipefail
cd "$(dirname "$0")/.."

python=/usr/bin/python3
missing=()
"$python" -c 'import PIL' 2>/dev/null || missing+=(python3-pil)
command -v cwebp >/dev/null || missing+=(webp)
command -v sox >/dev/null || missing+=(sox)
command -v oggenc >/dev/null || missing+=(vorbis-tools)
if [ ${#missing[@]} -gt 0 ]; then
  echo "make-data: missing tools: install the Debian packages: ${missing[*]}" >&2
  exit 1
fi

PYTHONDONTWRITEBYTECODE=1 "$python" scripts/datagen/main.py data
echo "make-data: wrote the generated data ($(du -sh --exclude=intro --exclude=font data | cut -f1))"
