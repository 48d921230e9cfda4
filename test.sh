#!/usr/bin/env bash
# Sets up what is missing, builds the test configuration (AddressSanitizer + UndefinedBehaviorSanitizer,
# warnings as errors) and runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/install-deps.sh
cmake --preset test >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
cmake --build --preset test -j "$jobs"
ctest --preset test -j "$jobs" "$@"
