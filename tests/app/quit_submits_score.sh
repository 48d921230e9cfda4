#!/usr/bin/env bash
# The program sends the player's career coins to the leaderboard server when it quits, and the
# transfer finishes before the program ends.
set -euo pipefail
taxi=$1
server=$2
dir=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
fail() { echo "$1"; for f in "$dir"/*.log; do echo "--- $f"; cat "$f"; done; exit 1; }

mkfifo "$dir/server.out"
"$server" --port 0 --db "$dir/lb.db" > "$dir/server.out" 2> "$dir/server.log" &
pid=$!
exec 3< "$dir/server.out"
url=
while IFS= read -r -t 20 line <&3; do
  case $line in *"listening on "*) url=$(echo "$line" | sed -n 's/.*listening on \(http:[^ ]*\).*/\1/p'); break ;; esac
done
[ -n "$url" ] || fail "the server did not start"

"$taxi" --headless --frames 3 --fixed-dt 0.02 --data-dir "$dir/data" > "$dir/first.log" 2>&1 || fail "first run failed"
sed -i 's/"totalCoinsEarned": 0/"totalCoinsEarned": 4321/' "$dir/data/save.json"
grep -q '"totalCoinsEarned": 4321' "$dir/data/save.json" || fail "could not prepare the save"
"$taxi" --headless --frames 3 --fixed-dt 0.02 --data-dir "$dir/data" --leaderboard-url "$url" > "$dir/second.log" 2>&1 ||
  fail "second run failed"
port=${url##*:}
# Plain bash is the HTTP client here, so the test needs nothing beyond the build.
exec 4<>"/dev/tcp/127.0.0.1/$port"
printf 'GET /leaderboard/top?limit=10 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&4
top=$(timeout 5 cat <&4)
echo "$top" | grep -q '"score":4321' || fail "the score did not arrive: $top"
echo "quit submits score: ok"
