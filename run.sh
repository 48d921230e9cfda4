#!/usr/bin/env bash
# Sets up what is missing, builds the release configuration and starts the game.
# Extra arguments go to the game: ./run.sh --scene Gameplay
# Without a display (and without arguments) the bot plays a 90-second demo headless.
# ./run.sh --server [flags] starts the leaderboard server instead (./run.sh --server --help).
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake --preset release >/dev/null
if [ "${1:-}" = "--server" ]; then
  shift
  cmake --build --preset release --target taxi-leaderboard
  exec ./build/release/server/taxi-leaderboard "$@"
fi
cmake --build --preset release --target taxi
# No display to open a window on: show the game anyway, as a short demo the bot plays headless
# in the city, in the garage's first car (what happened is printed, three pictures are written).
# A minute and a half: long enough to fetch a passenger and drive them to their destination.
if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  demo=build/demo
  rm -rf "$demo" && mkdir -p "$demo/data"
  printf '{"SelectedCarName": "Pride"}\n' >"$demo/data/prefs.json"
  echo "taxi: no display here; the bot plays a 90-second demo headless instead (pictures in $demo/)"
  set +e
  SDL_VIDEODRIVER=offscreen ./build/release/app/taxi --autopilot --headless --scene Gameplay --seconds 90 \
    --data-dir "$demo/data" --screenshot "$demo/demo.png" --screenshots 3 2>&1 |
    grep --line-buffered -E '^\[(info|warn|error)\] +(Autopilot|taxi): |^\[error\]'
  status=${PIPESTATUS[0]}
  exit "$status"
fi
exec ./build/release/app/taxi "$@"
