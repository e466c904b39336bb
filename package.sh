#!/usr/bin/env bash
# Builds the Debian package from a release build of the programs (the package preset) and prints
# its path. Installs what it needs on a fresh Debian machine.
#   ./package.sh && sudo apt install ./build/package/qndiag_*.deb
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake --preset package >/dev/null
cmake --build --preset package -j "$(nproc)" --target package >/dev/null
ls "$PWD"/build/package/qndiag_*.deb
