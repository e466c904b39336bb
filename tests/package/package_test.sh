#!/usr/bin/env bash
# Checks a built Debian package the way a user meets it: unpacked into a temporary root with
# dpkg -x, the commands on the PATH point into the program folder, the menu entries name a program
# and an icon that the package holds, and the unpacked programs run: --version and --help of all
# three, a qndiag-cli session against the unpacked qndiag-sim, and the window started on the demo
# ECU (offscreen) that closes cleanly on SIGTERM without saving the demo's port; the car-PC logger's
# unit (checked with systemd-analyze verify where systemd is), options and udev rule.
#   tests/package/package_test.sh build/package/qndiag_<version>_<arch>.deb
set -euo pipefail
deb=$(realpath "$1")
version=$(sed -n 's/^project(qndiag VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
work=$(mktemp -d)
sim_pid=""
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "package test FAILED: $*" >&2; exit 1; }

root="$work/root"
dpkg -x "$deb" "$root"
prog="$root/opt/QN/qndiag"
export HOME="$work/home"   # the programs' data folder goes there, never into the real home
mkdir -p "$HOME"

# Package fields: the library dependencies were computed from the binaries.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6widgets6 libqt6serialport6 qt6-qpa-plugins; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version is not $version"

# Commands on the PATH and the program folder with its resources.
for p in qndiag qndiag-cli qndiag-sim; do
  [ "$(readlink "$root/usr/bin/$p")" = "/opt/QN/qndiag/$p" ] || fail "/usr/bin/$p does not point to /opt/QN/qndiag/$p"
  [ -x "$prog/$p" ] || fail "$p is missing from the program folder"
done
for f in qndiag.dat qndiag.jpg Language/Deutsch.lng Styles/Transparent.style; do
  [ -f "$prog/$f" ] || fail "resource $f is missing"
done
[ -s "$root/usr/share/doc/qndiag/copyright" ] || fail "copyright file missing"

# Menu entries: each starts an installed command, and its icon is in the package.
for entry in qndiag qndiag-demo; do
  desktop="$root/usr/share/applications/$entry.desktop"
  [ -f "$desktop" ] || fail "$entry.desktop missing"
  if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop" || fail "$entry.desktop invalid"; fi
  exec_cmd=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop" | head -n1)
  [ -L "$root/usr/bin/$exec_cmd" ] || fail "$entry.desktop starts $exec_cmd, which is not on the PATH"
  icon=$(sed -n 's/^Icon=//p' "$desktop")
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "icon $icon.svg missing"
  [ -f "$root/usr/share/icons/hicolor/48x48/apps/$icon.png" ] || fail "icon $icon.png (48x48) missing"
done
grep -q '^Name=Demo ECU' "$root/usr/share/applications/qndiag.desktop" || fail "no Demo ECU action"

# The car-PC logger, installed switched off: the template unit runs the logger on the adapter and
# restarts it after a failure, its options are a conffile (an upgrade keeps the operator's), and the
# udev rule that starts it lies outside every rules folder until the operator copies it there.
unit="$root/lib/systemd/system/qndiag-logger@.service"
[ -f "$unit" ] || fail "qndiag-logger@.service missing"
grep -q '^ExecStart=/usr/bin/qndiag-cli --port /dev/%I --log .* \$QNDIAG_LOGGER_OPTIONS$' "$unit" || fail "the logger unit runs something else: $(grep ExecStart "$unit")"
grep -q '^EnvironmentFile=-/etc/default/qndiag-logger$' "$unit" || fail "the logger unit does not read /etc/default/qndiag-logger"
grep -q '^Restart=on-failure$' "$unit" || fail "the logger unit is not restarted after a failure"
grep -q '^QNDIAG_LOGGER_OPTIONS=' "$root/etc/default/qndiag-logger" || fail "/etc/default/qndiag-logger missing"
dpkg-deb -I "$deb" conffiles | grep -qx '/etc/default/qndiag-logger' || fail "/etc/default/qndiag-logger is no conffile"
rule="$root/usr/share/qndiag/udev/60-qndiag-logger.rules"
grep -q 'ENV{SYSTEMD_WANTS}+="qndiag-logger@%k.service"' "$rule" || fail "the udev rule does not start the logger"
[ ! -e "$root/lib/udev/rules.d" ] && [ ! -e "$root/etc/udev" ] || fail "the udev rule is switched on by the package"
if command -v systemd-analyze >/dev/null; then
  # An instance of the template, its command pointed into the unpacked package.
  units="$work/units"
  mkdir -p "$units"
  sed "s|/usr/bin/qndiag-cli|$prog/qndiag-cli|" "$unit" > "$units/qndiag-logger@.service"
  ln -s qndiag-logger@.service "$units/qndiag-logger@ttyUSB0.service"
  said=$(systemd-analyze verify "$units/qndiag-logger@ttyUSB0.service" 2>&1) || fail "systemd-analyze verify: $said"
  [ -z "$said" ] || fail "systemd-analyze verify: $said"
else
  echo "systemd-analyze not found: qndiag-logger@.service is not verified"
fi

# --version and --help of all three, without a display.
for p in qndiag qndiag-cli qndiag-sim; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prog/$p" --version) || fail "$p --version failed"
  grep -q "^$p $version" <<<"$out" || fail "$p --version printed: $out"
  # Captured first: grep -q stops reading at its first match, and the program's next write into
  # the closed pipe would fail the pipeline under pipefail whenever the help is long enough.
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prog/$p" --help) || fail "$p --help failed"
  grep -q -- '--help' <<<"$out" || fail "$p --help printed no help"
done

# A monitor session against the unpacked simulator.
"$prog/qndiag-sim" --no-pacing --link "$work/ecu" < /dev/null > "$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 200); do grep -q '^pty ' "$work/sim.out" && break; sleep 0.05; done
grep -q '^pty ' "$work/sim.out" || fail "qndiag-sim did not start: $(cat "$work/sim.out")"
"$prog/qndiag-cli" --port "$work/ecu" --seconds 3 > "$work/cli.out" 2> "$work/cli.err" || fail "qndiag-cli exited with $?: $(cat "$work/cli.err")"
grep -q '^connected name=' "$work/cli.out" || fail "qndiag-cli did not connect: $(cat "$work/cli.out" "$work/cli.err")"
grep -q '^R.P.M.=[0-9]' "$work/cli.out" || fail "qndiag-cli printed no live values: $(cat "$work/cli.out")"
kill "$sim_pid"; wait "$sim_pid" 2>/dev/null || true; sim_pid=""

# The window on the demo ECU: it starts, writes its default layout, and closes on SIGTERM with the
# user's settings saved and the demo's port left out of them.
data="$HOME/Documents/QN/qndiag"
QT_QPA_PLATFORM=offscreen "$prog/qndiag" --demo > "$work/gui.out" 2>&1 &
gui=$!
for _ in $(seq 600); do [ -f "$data/qndiag.loc" ] && break; kill -0 "$gui" 2>/dev/null || break; sleep 0.05; done
[ -f "$data/qndiag.loc" ] || fail "qndiag --demo wrote no layout: $(cat "$work/gui.out")"
kill -TERM "$gui"
for _ in $(seq 600); do kill -0 "$gui" 2>/dev/null || break; sleep 0.05; done
kill -0 "$gui" 2>/dev/null && { kill -9 "$gui"; fail "qndiag did not close on SIGTERM"; }
wait "$gui" || fail "qndiag exited with $?: $(cat "$work/gui.out")"
[ -f "$data/qndiag.ini" ] || fail "qndiag saved no settings"
grep -q 'demo-ecu' "$data/qndiag.ini" && fail "the demo's port was saved into the user's settings"
echo "package test passed: $(basename "$deb")"
