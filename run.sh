#!/usr/bin/env bash
# Sets up what is missing, builds the release configuration and starts the game.
# Extra arguments go to the game: ./run.sh --scene Gameplay
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target taxi
exec ./build/release/app/taxi "$@"
