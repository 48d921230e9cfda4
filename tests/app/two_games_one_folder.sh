#!/usr/bin/env bash
# Two games on one data folder: the second says in one line that the folder is in use and exits
# non-zero, or with --no-save plays without writing anything; once the first is gone the folder is
# free again. Every wait reads the first game's output and is bounded by a deadline.
set -euo pipefail
taxi=$1
dir=$(mktemp -d)
first=
drain=
cleanup() {
  [ -n "$first" ] && kill "$first" 2>/dev/null
  [ -n "$drain" ] && kill "$drain" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "$1"; for f in "$dir"/*.log; do echo "--- $f"; cat "$f"; done; exit 1; }
run() { set +e; "$taxi" --headless --frames 5 --fixed-dt 0.02 --data-dir "$dir/data" "$@" > "$dir/run.log" 2>&1; code=$?; set -e; }

mkfifo "$dir/first.out"
"$taxi" --headless --fixed-dt 0.02 --data-dir "$dir/data" > "$dir/first.out" 2>&1 &
first=$!
exec 3< "$dir/first.out"
# The first game holds the lock before it loads its save.
ready=
while IFS= read -r -t 60 line <&3; do
  case $line in *"SaveManager: No save file"* | *"SaveManager: Loaded from"*) ready=1; break ;; esac
done
[ -n "$ready" ] || fail "the first game did not start"
cat <&3 > "$dir/first.log" &  # keeps the first game's output flowing
drain=$!

run
cp "$dir/run.log" "$dir/second.log"
[ "$code" -ne 0 ] || fail "a second game on the same folder was let in"
[ "$(wc -l < "$dir/second.log")" -eq 1 ] || fail "the refusal is not one line"
grep -q "is in use by another game" "$dir/second.log" || fail "the refusal does not say why"
# The first game may write its own save meanwhile (new daily missions), so what the others write
# is judged by their own logs.

run --no-save
cp "$dir/run.log" "$dir/no-save.log"
[ "$code" -eq 0 ] || fail "--no-save did not run (exit $code)"
grep -q "SaveManager: Saving is off; nothing written." "$dir/no-save.log" || fail "--no-save still saved"
! grep -q "SaveManager: Saved to" "$dir/no-save.log" || fail "--no-save wrote a save"

kill "$first"
wait "$drain" || true  # the output ends when the first game is gone
first=
drain=
run
cp "$dir/run.log" "$dir/third.log"
[ "$code" -eq 0 ] || fail "the folder stayed locked after the first game ended (exit $code)"
[ -s "$dir/data/save.json" ] || fail "the game after the first did not save"
echo "two games on one folder: ok"
