#!/usr/bin/env bash
# Runs a command on a fresh X server of its own (Xvfb, 1920 x 1080) with Qt's X11 platform, so that
# window tests see what a user's X desktop shows. The display number is the server's own choice
# (-displayfd), so that runs side by side never meet.
#   tests/support/xvfb-run.sh COMMAND [ARGS...]
set -euo pipefail
work=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/server.log" 2>&1 &
server=$!
read -r -t 30 number < "$work/display" || { echo "Xvfb did not start:"; cat "$work/server.log"; exit 1; }
export DISPLAY=":$number" QT_QPA_PLATFORM=xcb
# The X11 platform brings the system's D-Bus library, whose lasting allocations are not ours.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
"$@"
