#!/usr/bin/env bash
# Builds the release preset and runs every benchmark, printing the figures.
#   ./bench.sh            # decode micro-benchmark + 30 s end-to-end run
#   QN_BENCH_SECONDS=60 ./bench.sh
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
echo "== validate + decode one live-data answer (target < 2 us)"
build/release/bench/bench_decode --benchmark_min_time=1
echo "== qndiag-cli against qndiag-sim at 9600 baud"
bench/e2e_throughput.sh build/release "${QN_BENCH_SECONDS:-30}"
echo "== qndiag-cli --mqtt: CPU per live answer with and without telemetry in one run (target < 10 % more), memory with the broker away"
bench/mqtt_e2e.sh build/release "${QN_BENCH_SECONDS:-30}" "${QN_MQTT_AWAY_SECONDS:-60}"
build/release/bench/bench_mqtt
echo "== dashboard: build from the default layout and one refresh"
build/release/bench/bench_dashboard
echo "== layout of 40,000 objects read as at start-up and parsed whole (target < 100 ms, linear in the objects)"
build/release/bench/bench_layout
echo "== oscilloscope: diagram redraw, per-sample path, a 24-hour recording shown, exported, measured and reported; a vehicle's month exported and reported"
build/release/bench/bench_scope
echo "== dashboard editor: a drag step (target < 4 ms), an object saved and the dashboard rebuilt (target < 50 ms)"
build/release/bench/bench_editor
echo "== settings forms: menu and longest list (targets < 50 ms), language change (target < 100 ms)"
build/release/bench/bench_settings
echo "== qndiag window with the default dashboard: start-up and CPU while polling (targets < 1 % without, < 3 % with a dashboard)"
build/release/bench/bench_window "${QN_WINDOW_SECONDS:-60}"
echo "== vehicle: data log step (target < 2 us with no record due), a due record, panel refresh (target < 0.1 ms)"
build/release/bench/bench_vehicle --benchmark_min_time=1
echo "== qndiag window without an ECU: CPU while the remote-control panel's running light animates (target < 1 %)"
build/release/bench/bench_remote_idle "${QN_WINDOW_SECONDS:-60}"
echo "== configuration form: each page and the range list shown (targets < 50 ms), the open page after a live-data answer (target < 1 ms)"
build/release/bench/bench_config
