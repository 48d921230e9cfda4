#!/usr/bin/env bash
# The game on 64-bit ARM: installs what is missing (the cross compiler, the arm64 libraries,
# qemu-user-static), cross-builds the game, its tests and benchmarks (preset arm64), runs the tests
# that draw nothing and the headless game under qemu-aarch64-static, and prints the determinism
# hashes of this machine's build beside the ARM64 ones. Exits non-zero when a test fails or any
# hash differs. Slow (the emulator runs the tests many times slower); not part of ./test.sh.
#   scripts/test-arm64.sh [extra ctest arguments, e.g. -R GoldenHash]
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${TAXI_JOBS:-4}
bash scripts/install-deps.sh --arm64
qemu=$(command -v qemu-aarch64-static)

# Tests that open a window or a GL context: Mesa's software renderer under the emulator would take
# most of the run and says nothing about the game's own code on ARM.
skip='^(ShowcasePicture|GlesRenderTest|RenderSystemTest|CameraTest|OffscreenWindow|Window|SdlInputTest|SdlScancodes)\.'
# A death test that needs a fresh process starts the test program again by its path, which only
# works when the kernel hands ARM programs to qemu itself (binfmt_misc; containers rarely have it).
if [ ! -e /proc/sys/fs/binfmt_misc/qemu-aarch64 ]; then
  skip="$skip|DeathTest\."
fi

echo "== building for x86-64 (test preset) and ARM64 (arm64 preset)"
cmake --preset test >/dev/null
cmake --build --preset test -j "$jobs" --target test_game_world taxi
cmake --preset arm64 >/dev/null
cmake --build --preset arm64 -j "$jobs"

echo "== ARM64 tests under $qemu (all but: $skip)"
tests_ok=0
ctest --preset arm64 -j "$jobs" -E "$skip" "$@" || tests_ok=$?

# The goldens (city layout, scripted drive, traffic run) and the end state of a headless city run.
golden() {  # golden RUNNER... : "Name 0x..." lines
  "$@" --gtest_filter='GoldenHash.*' 2>/dev/null | sed -n 's/^golden-hash //p'
}
city() {  # city RUNNER... : the state hash of 300 frames of the city
  local dir
  dir=$(mktemp -d)
  SDL_VIDEODRIVER=offscreen "$@" --headless --scene Gameplay --frames 300 --fixed-dt 0.02 --seed 7 --no-save \
    --data-dir "$dir" --print-hash --log-level error 2>/dev/null | sed -n 's/^state-hash /GameplayRun 0x/p'
  rm -rf "$dir"
}
native=$( (golden build/test/tests/game/world/test_game_world; city build/test/app/taxi) )
arm=$( (golden "$qemu" build/arm64/tests/game/world/test_game_world; city "$qemu" build/arm64/app/taxi) )

echo "== determinism hashes"
printf '%-14s %-20s %-20s\n' "" "x86-64" "ARM64"
same=1
while read -r name value; do
  other=$(awk -v n="$name" '$1 == n { print $2 }' <<<"$arm")
  mark=equal
  [ "$value" = "$other" ] || { mark=DIFFERENT; same=0; }
  printf '%-14s %-20s %-20s %s\n' "$name" "$value" "${other:-missing}" "$mark"
done <<<"$native"
[ "$(wc -l <<<"$native")" -eq 4 ] && [ "$(wc -l <<<"$arm")" -eq 4 ] || { echo "some hashes are missing"; same=0; }

[ "$tests_ok" -eq 0 ] || { echo "ARM64 tests FAILED"; exit 1; }
[ "$same" -eq 1 ] || { echo "ARM64 hashes DIFFER from x86-64"; exit 1; }
echo "ARM64: tests passed, hashes equal"
