#!/usr/bin/env bash
# Checks that every include of src/ follows the order of src/LAYERS; builds every target with the
# ci preset (Debug, AddressSanitizer + UndefinedBehaviorSanitizer, warnings as errors) and runs
# every test; builds the fuzz targets with clang and runs each for a few seconds on its seeds; then
# builds the Debian package and checks it unpacked.
# Installs what it needs on a fresh Debian machine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh clang libclang-rt-14-dev
scripts/check-layers.sh
cmake --preset ci
cmake --build --preset ci -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --preset ci -j "$(nproc)" --output-on-failure
cmake --preset fuzz
cmake --build --preset fuzz -j "$(nproc)" --target fuzz_all
fuzz/smoke.sh build/fuzz/fuzz 5
deb=$(./package.sh | tail -n 1)
tests/package/package_test.sh "$deb"
