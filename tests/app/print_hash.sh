#!/usr/bin/env bash
# --print-hash ends a run with one line "state-hash <16 hex digits>", the same for the same seed and
# frame time; a debug view changes nothing in the world, the car view seats the player.
set -euo pipefail
taxi=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
run() {
  "$taxi" --headless --scene Gameplay --frames 60 --fixed-dt 0.02 --seed 5 --no-save --data-dir "$dir/data" \
    --print-hash "$@" > "$dir/out.log" 2>&1 || { cat "$dir/out.log"; exit 1; }
  [ "$(grep -c '^state-hash ' "$dir/out.log")" -eq 1 ] || { echo "not one hash line"; cat "$dir/out.log"; exit 1; }
  grep -E '^state-hash [0-9a-f]{16}$' "$dir/out.log"
}
mkdir -p "$dir/data"
first=$(run)
second=$(run --debug traffic)
[ "$first" = "$second" ] || { echo "same seed, different hashes: $first / $second"; exit 1; }
# The car view seats the player in the nearest car, so the world ends elsewhere.
seated=$(run --camera car)
[ "$seated" != "$first" ] || { echo "--camera car left the player on foot"; exit 1; }
echo "print hash: ok ($first)"
