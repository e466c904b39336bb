#!/usr/bin/env bash
# What: the cost of qndiag-cli's MQTT telemetry in the real program, in one run.
#  1. CPU per live-data answer: three qndiag-cli polling three qndiag-sim at 9600 baud side by side
#     for SECONDS, all writing the CSV, one of them also publishing every answer to a mosquitto
#     broker on a loopback port (a subscriber takes every message), one the latest values once a
#     second (--mqtt-every 1). Target: under 10 % more CPU per answer. On loopback the broker's
#     side of each TCP send is booked to the sender as well; a broker across a network costs less.
#  2. Memory while the broker is away for a minute: qndiag-cli --mqtt pointed at a loopback port
#     where no broker listens; its resident memory every 10 s. The queue holds at most 10 000
#     messages; at 8 answers a second a minute fills 500 of them (bench_mqtt shows the plateau at
#     the bound itself).
# Usage: bench/mqtt_e2e.sh BUILD_DIR [SECONDS] [AWAY_SECONDS]
set -euo pipefail
bin="${1:?build folder}"
seconds="${2:-30}"
away="${3:-60}"
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'; }

# A simulator on a pseudo-terminal; its path in $pty.
start_sim() {
  "$bin/qndiag-sim" < /dev/null > "$work/$1.out" 2>/dev/null &
  pids+=($!)
  for _ in $(seq 100); do grep -q '^pty ' "$work/$1.out" 2>/dev/null && break; sleep 0.05; done
  pty=$(sed -n 's/^pty //p' "$work/$1.out")
}

port=$(free_port)
conf="$work/mosquitto.conf"
printf 'listener %s 127.0.0.1\nallow_anonymous true\n' "$port" > "$conf"
[ "$(id -u)" -ne 0 ] || echo "user root" >> "$conf"
mosquitto -c "$conf" > "$work/broker.log" 2>&1 &
broker=$!; pids+=($broker)
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.05; done
if command -v mosquitto_sub >/dev/null; then
  mosquitto_sub -h 127.0.0.1 -p "$port" -t 'bench/#' > /dev/null &
  pids+=($!)
fi

start_sim plain; pty_plain=$pty
start_sim mqtt; pty_mqtt=$pty
start_sim every; pty_every=$pty
"$bin/qndiag-cli" --port "$pty_plain" --seconds "$seconds" --csv "$work/plain.csv" > /dev/null 2>&1 &
plain=$!; pids+=($plain)
"$bin/qndiag-cli" --port "$pty_mqtt" --seconds "$seconds" --csv "$work/mqtt.csv" \
  --mqtt "mqtt://127.0.0.1:$port/bench" > /dev/null 2> "$work/mqtt.err" &
mqtt=$!; pids+=($mqtt)
"$bin/qndiag-cli" --port "$pty_every" --seconds "$seconds" --csv "$work/every.csv" \
  --mqtt "mqtt://127.0.0.1:$port/bench" --mqtt-every 1 > /dev/null 2>&1 &
every=$!; pids+=($every)

rows() { if [ -f "$1" ]; then echo $(( $(wc -l < "$1") - 1 )); else echo 0; fi; }
for _ in $(seq 200); do
  [ "$(rows "$work/plain.csv")" -ge 3 ] && [ "$(rows "$work/mqtt.csv")" -ge 3 ] && [ "$(rows "$work/every.csv")" -ge 3 ] && break
  sleep 0.05
done
# CPU time of every thread of the process (the network thread included), in nanoseconds.
cpu() { cat /proc/"$1"/task/*/schedstat | awk '{ t += $1 } END { print t }'; }
p0=$(cpu $plain); m0=$(cpu $mqtt); e0=$(cpu $every)
pr0=$(rows "$work/plain.csv"); mr0=$(rows "$work/mqtt.csv"); er0=$(rows "$work/every.csv")
sleep $((seconds - 3))
p1=$(cpu $plain); m1=$(cpu $mqtt); e1=$(cpu $every)
pr1=$(rows "$work/plain.csv"); mr1=$(rows "$work/mqtt.csv"); er1=$(rows "$work/every.csv")
wait $plain $mqtt $every || true
awk -v p="$((p1 - p0))" -v pr="$((pr1 - pr0))" -v m="$((m1 - m0))" -v mr="$((mr1 - mr0))" \
    -v e="$((e1 - e0))" -v er="$((er1 - er0))" 'BEGIN {
  a = p / 1e6 / pr; b = m / 1e6 / mr; c = e / 1e6 / er;
  printf "without --mqtt:             %d answers, %.3f ms CPU per answer\n", pr, a;
  printf "--mqtt, a message per answer: %d answers, %.3f ms CPU per answer: %+.1f %% (target < 10 %%)\n", mr, b, (b / a - 1) * 100;
  printf "--mqtt --mqtt-every 1:        %d answers, %.3f ms CPU per answer: %+.1f %%\n", er, c, (c / a - 1) * 100;
}'
grep -v '^qndiag-cli: publishing to' "$work/mqtt.err" || true

# The broker away: nothing listens on the port.
kill "$broker" 2>/dev/null || true
nobody=$(free_port)
start_sim away; pty_away=$pty
"$bin/qndiag-cli" --port "$pty_away" --seconds $((away + 5)) --mqtt "mqtt://127.0.0.1:$nobody/bench" > /dev/null 2> "$work/away.err" &
cli=$!; pids+=($cli)
sleep 2
line="resident memory with the broker away:"
for t in $(seq 0 10 "$away"); do
  line+=" $(awk '/VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$cli/status") MB@${t}s"
  [ "$t" -lt "$away" ] && sleep 10
done
echo "$line"
wait $cli || true
grep -m1 'cannot reach' "$work/away.err" || true
