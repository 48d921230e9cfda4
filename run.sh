#!/usr/bin/env bash
# Sets up what is missing, builds the release configuration and starts the game.
# Extra arguments go to the game: ./run.sh --scene Gameplay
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
exec ./build/release/app/taxi "$@"
