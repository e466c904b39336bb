#!/usr/bin/env bash
# Fails on any #include from a folder of src/ to a folder that stands higher in src/LAYERS, and
# prints each such line. A subfolder (dashboard/edit) belongs to its folder.
#   scripts/check-layers.sh
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t order < <(grep -v '^\s*\(#\|$\)' src/LAYERS)
declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done
bad=0
while IFS= read -r -d '' file; do
  from=${file#src/}; from=${from%%/*}
  [ -n "${rank[$from]+x}" ] || { echo "$file: its folder $from is not in src/LAYERS"; bad=1; continue; }
  while IFS=: read -r line text; do
    to=$(sed -E 's/^\s*#\s*include\s*"([^/"]+)\/.*/\1/' <<<"$text")
    [ -n "${rank[$to]+x}" ] || continue
    if [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
      echo "$file:$line: $from includes $to, which stands above it: $text"
      bad=1
    fi
  done < <(grep -n -E '^\s*#\s*include\s*"[^/"]+/' "$file" || true)
done < <(find src -mindepth 2 -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
if [ "$bad" -ne 0 ]; then
  echo "check-layers: includes against the order of src/LAYERS (above)"
  exit 1
fi
echo "check-layers: every include follows src/LAYERS"
