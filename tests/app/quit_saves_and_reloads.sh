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
# Bad command lines are refused with one line (and the usage) and exit 2.
for bad in "--frames x" "--data-dir=" "--scene=" "--screenshot=" "--seconds=+5" "--fixed-dt=1e-45"; do
  flag=${bad%%[ =]*}; value=${bad#*[ =]}
  set +e; "$taxi" "$flag" "$value" > "$dir/bad.log" 2>&1; code=$?; set -e
  [ "$code" -eq 2 ] || { echo "$flag '$value' gave exit $code"; cat "$dir/bad.log"; exit 1; }
done
# A quit-time save that fails is the program's failure: a folder stands where save.json goes.
mkdir -p "$dir/blocked/save.json/inside"
set +e
"$taxi" --headless --frames 3 --fixed-dt 0.02 --data-dir "$dir/blocked" > "$dir/blocked.log" 2>&1; code=$?
set -e
[ "$code" -eq 1 ] || { echo "a failed quit-time save gave exit $code"; cat "$dir/blocked.log"; exit 1; }
grep -q "SaveManager: Save failed! " "$dir/blocked.log" || { echo "no save failure logged"; cat "$dir/blocked.log"; exit 1; }
# --frames 0 loads the first scene and quits without a frame.
"$taxi" --headless --frames 0 --data-dir "$dir/data" > "$dir/zero.log" 2>&1 || { cat "$dir/zero.log"; exit 1; }
grep -q "taxi: quit after 0 frames" "$dir/zero.log" || { echo "--frames 0 ran frames"; cat "$dir/zero.log"; exit 1; }
echo "quit saves and reloads: ok"
