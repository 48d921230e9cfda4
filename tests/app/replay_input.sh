#!/usr/bin/env bash
# --record-input writes the run's input as text; --replay-input plays it back instead of the bot:
# with the same seed and frame time the world ends in the same state hash. A damaged recording
# still plays, with a line naming what was skipped.
set -euo pipefail
taxi=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
run() {
  rm -rf "$dir/data"; mkdir -p "$dir/data"
  echo '{"SelectedCarName":"Pride"}' > "$dir/data/prefs.json"
  "$taxi" --headless --scene Gameplay --seconds 25 --fixed-dt 0.02 --seed 3 --data-dir "$dir/data" \
    --print-hash "$@" > "$dir/out.log" 2>&1 || { cat "$dir/out.log"; exit 1; }
  grep -E '^state-hash [0-9a-f]{16}$' "$dir/out.log"
}
recorded=$(run --autopilot --record-input "$dir/run.input")
[ -s "$dir/run.input" ] || { echo "no recording written"; exit 1; }
grep -qE '^[0-9]+ axis Vertical ' "$dir/run.input" || { echo "the bot's throttle is not in the recording"; head "$dir/run.input"; exit 1; }
replayed=$(run --replay-input "$dir/run.input")
[ "$recorded" = "$replayed" ] || { echo "replay ended elsewhere: $recorded / $replayed"; exit 1; }
# Without the input the bot gave, the run ends elsewhere.
idle=$(run)
[ "$idle" != "$recorded" ] || { echo "the recording changed nothing"; exit 1; }
printf '12 key NoSuchKey down\n' >> "$dir/run.input"
run --replay-input "$dir/run.input" > /dev/null
grep -q "InputReplay: $dir/run.input:.*not an input event, skipped" "$dir/out.log" || { echo "bad line not reported"; exit 1; }
"$taxi" --headless --scene Gameplay --frames 1 --no-save --data-dir "$dir/data" --replay-input "$dir/missing.input" \
  > "$dir/out.log" 2>&1 && { echo "a missing recording was accepted"; exit 1; }
grep -q "cannot read" "$dir/out.log" || { cat "$dir/out.log"; exit 1; }
echo "replay input: ok ($recorded)"
