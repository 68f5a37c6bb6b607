#!/bin/sh
# Makes the progression files (or those of the generator given third, such as maps.py) twice
# into scratch folders: both runs must agree byte for byte, and with the files shipped in data/.
set -eu
python=$1
root=$2
generator=${3:-progression.py}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for run in 1 2; do
  PYTHONDONTWRITEBYTECODE=1 "$python" "$root/scripts/datagen/$generator" "$scratch/$run"
done
status=0
# One name a line, so that names with spaces stay whole.
(cd "$scratch/1" && find . -type f | sed "s|^\./||" | sort) > "$scratch/files"
[ -s "$scratch/files" ] || { echo "the data script wrote nothing"; exit 1; }
while IFS= read -r file; do
  cmp "$scratch/1/$file" "$scratch/2/$file" || { echo "two runs differ: $file"; status=1; }
  cmp "$scratch/1/$file" "$root/data/$file" || { echo "data/$file is stale: run scripts/make-data.sh"; status=1; }
done < "$scratch/files"
exit $status
