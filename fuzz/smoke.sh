#!/usr/bin/env bash
# Runs every fuzz target for a few seconds, starting from its seed inputs in fuzz/seeds/<name>/,
# so that a reader of outside bytes never loses its target unnoticed: a target that no longer
# builds, starts or survives its seeds fails the run.
#   fuzz/smoke.sh BUILD_DIR [SECONDS]     (BUILD_DIR holds the fuzz_* programs, e.g. build/fuzz/fuzz)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin="$(cd "${1:?usage: fuzz/smoke.sh BUILD_DIR [SECONDS]}" && pwd)"
seconds="${2:-5}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
count=0
for src in "$here"/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  seeds="$here/seeds/${name#fuzz_}"
  if [ ! -x "$bin/$name" ]; then
    echo "fuzz: $name was not built"; failed=1; continue
  fi
  if [ ! -d "$seeds" ]; then
    echo "fuzz: $name has no seeds in $seeds"; failed=1; continue
  fi
  # New inputs go to a scratch corpus; the committed seeds stay as they are.
  mkdir -p "$work/$name"
  if (cd "$work" && "$bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$work/$name" "$seeds" > "$work/$name.log" 2>&1); then
    echo "fuzz: $name ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name.log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz: $name FAILED"; tail -n 40 "$work/$name.log"; failed=1
  fi
  count=$((count + 1))
done
[ "$count" -gt 0 ] || { echo "fuzz: no targets found"; exit 1; }
exit "$failed"
