#!/usr/bin/env bash
# The program quits as a player would after --frames: save.json is written, and the next run loads it.
set -euo pipefail
taxi=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$taxi" --headless --frames 120 --fixed-dt 0.02 --data-dir "$dir/data" > "$dir/first.log" 2>&1 || { cat "$dir/first.log"; exit 1; }
test -s "$dir/data/save.json" || { echo "no save.json"; cat "$dir/first.log"; exit 1; }
grep -q '"playerName": "Player"' "$dir/data/save.json" || { echo "unexpected save.json"; cat "$dir/data/save.json"; exit 1; }
"$taxi" --headless --frames 10 --fixed-dt 0.02 --data-dir "$dir/data" > "$dir/second.log" 2>&1 || { cat "$dir/second.log"; exit 1; }
grep -q "SaveManager: Loaded from $dir/data/save.json" "$dir/second.log" || { echo "second run did not load"; cat "$dir/second.log"; exit 1; }
"$taxi" --frames x > /dev/null 2>&1 && { echo "a bad flag was accepted"; exit 1; }
echo "quit saves and reloads: ok"
