#!/usr/bin/env bash
# Speed of scanning, against the demonstration instrument:
#
#  1. A scripted scan of 4000 samples at the fastest rate (about 220 s of program time) must
#     run in under 2 s of wall time; the log must hold all 4000 samples, one a tick.
#  2. With --cpu as well: a real-time scan at the fastest rate in a real window (under a
#     virtual X display when there is none), whose processor time over 10 s must stay under
#     2 % of one core; and the same against la320sim --pace on a pseudo-terminal, recording
#     three quantities (output, frequency, X1) at the fastest rate, headless and in a window,
#     each over 60 s with the bare exchange loop (bench/exchange_loop.c: the same exchanges a
#     tick, on its own paced line, nothing else) running over the same period: px730's
#     processor time must stay within 1.5 x the loop's, no tick may be missed, a tick's first
#     command must leave within 1 ms of the tick at the 99th percentile by the log's stamps and
#     within 0.5 ms by the same stamps to the microsecond (PX730_LOG_MICROSECONDS=1), and an
#     exchange must take no more than 5 % over its time on the wire (the command and the reply
#     with their CRs, 11 bits a character at 19200 baud).
#
#   scripts/bench-scan.sh [--cpu] [PATH-TO-PX730]      (default build/run/px730)
#
# Build the program without the sanitizers first:
#   cmake -S . -B build/run -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build build/run
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
cpu=0
if [ "${1:-}" = "--cpu" ]; then
  cpu=1
  shift
fi
program="${1:-$top/build/run/px730}"
program="$(realpath "$program" 2>/dev/null || echo "$program")"
if [ ! -x "$program" ]; then
  echo "bench-scan: no program at $program (build it first, see the top of this script)" >&2
  exit 2
fi

if [ "$cpu" -eq 1 ] && [ -z "${DISPLAY:-}" ]; then
  # The window needs an X display.
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --cpu "$program"
fi

wallLimitSeconds=2
cpuLimitPercent=2
cpuMeasureSeconds=10
serialMeasureSeconds=60
exchangeLimitPercent=5

work="$(mktemp -d)"
pid=""
# Stops px730 with SIGTERM. A window that was stopped with unsaved samples shows its ending
# (the rescue file's line) until a key or another stop signal: the second signal ends it.
stopProgram() {
  kill "$1" 2>/dev/null || true
  for _ in $(seq 30); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    stopProgram "$pid"
  fi
  rm -rf "$work"
}
trap cleanup EXIT

cp "$top/tests/data/px730/demo.cfg" "$work/PX730.CFG"

# --- 1: the scripted scan ------------------------------------------------------------------
# Past the title and the demonstration notice; Scale X: keep the window, rate up to 20 Hz;
# Run; 225 s fill the memory (4000 ticks are 219.7 s).
cat >"$work/full.script" <<'EOF'
wait 4
key Enter
wait 1
key F5
key Enter
key Up
key Enter
wait 1
key F1
wait 225
quit
EOF

start="$(date +%s.%N)"
(cd "$work" && "$program" --script full.script --log full.log >/dev/null)
end="$(date +%s.%N)"
wall="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')"

samples="$(grep -c ' sample ' "$work/full.log" || true)"
# Every sample on its tick: sample i stamped i + 1.
gaps="$(awk '$2 == "sample" && $4 != $3 + 1 { n++ } END { print n + 0 }' "$work/full.log")"
echo "scripted scan: $samples samples (the last stamped $(awk '$2 == "sample" { t = $4 } END { print t }' "$work/full.log")), $wall s of wall time"
status=0
if [ "$samples" -ne 4000 ] || [ "$gaps" -ne 0 ]; then
  echo "bench-scan: expected 4000 samples one tick apart, got $samples with $gaps off their tick" >&2
  status=1
fi
if ! awk -v w="$wall" -v limit="$wallLimitSeconds" 'BEGIN { exit !(w < limit) }'; then
  echo "bench-scan: the scripted scan took $wall s, the limit is $wallLimitSeconds s" >&2
  status=1
fi
[ "$cpu" -eq 1 ] || exit "$status"

# --- 2: a real-time scan in a window -------------------------------------------------------
(cd "$work" && exec "$program" --log window.log) >"$work/output.txt" 2>&1 &
pid=$!
if ! window="$(timeout 20 xdotool search --sync --all --pid "$pid" --name '^PX730( |$)' | head -n 1)"; then
  echo "bench-scan: px730 showed no window within 20 s" >&2
  cat "$work/output.txt" >&2
  exit 1
fi
# The title (2.5 s), then the notice; then Scale X to 20 Hz and Run.
sleep 4
for k in Return F5 Return Up Return F1; do
  xdotool key --window "$window" "$k"
  sleep 0.3
done
sleep 2

countSamples() {
  grep -c ' sample ' "$work/window.log" || true
}
cpuTicks() {
  sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'
}
hz="$(getconf CLK_TCK)"
start="$(date +%s.%N)"
before="$(cpuTicks)"
samplesBefore="$(countSamples)"
sleep "$cpuMeasureSeconds"
after="$(cpuTicks)"
samplesAfter="$(countSamples)"
end="$(date +%s.%N)"
if ! kill -0 "$pid" 2>/dev/null; then
  echo "bench-scan: px730 ended while it was measured" >&2
  cat "$work/output.txt" >&2
  exit 1
fi
percent="$(awk -v t="$((after - before))" -v hz="$hz" -v a="$start" -v b="$end" \
  'BEGIN { printf "%.2f", 100 * t / hz / (b - a) }')"
taken=$((samplesAfter - samplesBefore))
echo "real-time scan at 20 Hz in a window: $percent % of one core over $cpuMeasureSeconds s ($taken samples)"
# 10 s at 18.2 samples a second: the scan must really have run.
if [ "$taken" -lt 170 ]; then
  echo "bench-scan: the scan in the window took only $taken samples" >&2
  status=1
fi
if ! awk -v p="$percent" -v limit="$cpuLimitPercent" 'BEGIN { exit !(p < limit) }'; then
  status=1
fi
# --- 3: three quantities against la320sim on a paced line -----------------------------------
# px730 and the bare exchange loop run side by side over the same period, each with its own
# la320sim --pace on its own pseudo-terminal, headless and then in a window.
sim="$(dirname "$program")/la320sim"
loop="$(dirname "$program")/exchange_loop"
for tool in "$sim" "$loop"; do
  if [ ! -x "$tool" ]; then
    echo "bench-scan: no $(basename "$tool") beside $program" >&2
    exit 1
  fi
done
stopProgram "$pid"
pid=""
simPids=()
loopPid=""
trap 'for s in "${simPids[@]}" $loopPid; do kill "$s" 2>/dev/null || true; done; cleanup' EXIT
startSim() {  # startSim LINK: la320sim --pace on a new pseudo-terminal behind LINK
  "$sim" --link "$1" --pace >/dev/null &
  simPids+=($!)
  for _ in $(seq 50); do [ -e "$1" ] && break; sleep 0.1; done
}
mkdir -p "$work/com1"
printf '    1    0    0    0C\r\n49152  696    0    0\r\n    0   15   10   11   14\r\n' >"$work/com1/PX730.CFG"
startSim "$work/com1/lockin"
startSim "$work/loopline"

cpuOf() {  # user and system clock ticks of a process
  sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}
# measure PID LOG: over the measuring time, with the bare exchange loop running beside it,
# prints px730's share of one core, the loop's, and the samples taken; the loop's own line
# goes to $work/loop.txt.
measure() {
  local p="$1" log="$2" hzTicks a b t0 t1 l0 l1 n0 n1
  hzTicks="$(getconf CLK_TCK)"
  "$loop" --line "$work/loopline" --seconds "$((serialMeasureSeconds + 2))" >"$work/loop.txt" &
  loopPid=$!
  sleep 1
  t0="$(cpuOf "$p")"; l0="$(cpuOf "$loopPid")"; a="$(date +%s.%N)"
  n0="$(grep -c ' sample ' "$log" || true)"
  sleep "$serialMeasureSeconds"
  t1="$(cpuOf "$p")"; l1="$(cpuOf "$loopPid")"; b="$(date +%s.%N)"
  n1="$(grep -c ' sample ' "$log" || true)"
  wait "$loopPid" || { echo "bench-scan: the exchange loop failed" >&2; cat "$work/loop.txt" >&2; }
  loopPid=""
  awk -v t="$((t1 - t0))" -v l="$((l1 - l0))" -v hz="$hzTicks" -v a="$a" -v b="$b" -v n="$((n1 - n0))" \
    'BEGIN { printf "%.2f %.2f %d", 100 * t / hz / (b - a), 100 * l / hz / (b - a), n }'
}
# lateness LOG DECIMALS: the median and the 99th percentile, in ms, of the time from a tick
# to the first command sent after it, over the scan's ticks after its first 20 samples; the
# log's stamps taken to DECIMALS places (the log writes 3, or 6 with PX730_LOG_MICROSECONDS=1).
lateness() {
  awk -v d="$2" '
    $2 == "sample" { samples++; next }
    $2 == "send" && samples >= 20 {
      t = sprintf("%." d "f", $1) + 0
      # A stamp is rounded to the nearest step: one half a step before a tick is of that tick.
      k = int((t + 0.5 / 10 ^ d) * 18.2065 + 1e-7)
      if (k != last) { print 1000 * (t - k / 18.2065); last = k }
    }' "$1" | sort -g | awk '{ v[NR] = $1 } END {
      if (NR == 0) { print "0 0"; exit }
      p = int(NR * 0.99); if (p < 1) p = 1
      printf "%.3f %.3f", v[int((NR + 1) / 2)], v[p] }'
}
missedTicks() {  # every tick of the scan has its sample: each stamp one tick after the last
  awk '$2 == "sample" { if (seen && $4 != last + 1) n += $4 - last - 1; last = $4; seen = 1 }
    END { print n + 0 }' "$1"
}
# report MODE LOG PX730 LOOP SAMPLES: the figures of one run, and their checks
report() {
  local mode="$1" log="$2" px="$3" bare="$4" taken="$5" ratio missed coarse fine
  ratio="$(awk -v p="$px" -v l="$bare" 'BEGIN { if (l > 0) printf "%.2f", p / l; else print "inf" }')"
  missed="$(missedTicks "$log")"
  coarse="$(lateness "$log" 3)"
  fine="$(lateness "$log" 6)"
  echo "three quantities against la320sim --pace, $mode: px730 $px % of one core, the bare exchange loop $bare % over the same $serialMeasureSeconds s: $ratio x ($taken samples, $missed ticks without their sample)"
  echo "  $(cat "$work/loop.txt")"
  echo "  a tick's first command after the tick (median, 99th percentile): ${coarse/ / ms, } ms from the log's stamps, ${fine/ / ms, } ms to the microsecond"
  if [ "$taken" -lt $((serialMeasureSeconds * 18 - 10)) ]; then
    echo "bench-scan: the scan against la320sim took only $taken samples" >&2
    status=1
  fi
  [ "$missed" -eq 0 ] || status=1
  read -r _ coarse99 <<<"$coarse"
  read -r _ fine99 <<<"$fine"
  if ! awk -v c="$coarse99" -v f="$fine99" -v cl="$latenessLogLimitMs" -v fl="$latenessFineLimitMs" \
      'BEGIN { exit !(c <= cl && f <= fl) }'; then
    echo "bench-scan: $mode, a tick's first command leaves $coarse99 ms (log) / $fine99 ms (fine) late at the 99th percentile" >&2
    status=1
  fi
  if ! awk -v r="$ratio" -v limit="$ratioLimit" 'BEGIN { exit !(r != "inf" && r <= limit) }'; then
    echo "bench-scan: $mode, px730 takes $ratio x the bare exchange loop's processor time" >&2
    status=1
  fi
}
ratioLimit=1.5
latenessLogLimitMs=1
latenessFineLimitMs=0.5

# Past the title; Select Y: the output, frequency and X1; Scale X: 20 Hz; Run.
selectKeys=(F3 Right Right Right Up Right Up Return)
rateKeys=(F5 Return Up Return F1)

{
  echo "wait 3.5"
  for k in "${selectKeys[@]}"; do echo "key ${k/Return/Enter}"; done
  echo "wait 0.5"
  for k in "${rateKeys[@]}"; do echo "key ${k/Return/Enter}"; done
  echo "wait $((serialMeasureSeconds + 8))"
} >"$work/com1/scan.script"
(cd "$work/com1" && PX730_COM1="$work/com1/lockin" PX730_LOG_MICROSECONDS=1 exec "$program" \
  --script scan.script --clock real --log headless.log) >/dev/null 2>&1 &
pid=$!
sleep 4
read -r headless bare taken <<<"$(measure "$pid" "$work/com1/headless.log")"
wait "$pid" 2>/dev/null || true
pid=""
report headless "$work/com1/headless.log" "$headless" "$bare" "$taken"

(cd "$work/com1" && PX730_COM1="$work/com1/lockin" PX730_LOG_MICROSECONDS=1 exec "$program" \
  --log window.log) >"$work/output.txt" 2>&1 &
pid=$!
if ! window="$(timeout 20 xdotool search --sync --all --pid "$pid" --name '^PX730( |$)' | head -n 1)"; then
  echo "bench-scan: px730 showed no window within 20 s" >&2
  exit 1
fi
sleep 4
for k in "${selectKeys[@]}"; do xdotool key --window "$window" "$k"; sleep 0.2; done
sleep 0.5
for k in "${rateKeys[@]}"; do xdotool key --window "$window" "$k"; sleep 0.3; done
sleep 3
read -r windowed bare taken <<<"$(measure "$pid" "$work/com1/window.log")"
report "in a window" "$work/com1/window.log" "$windowed" "$bare" "$taken"

# An exchange from the command's send to its reply, against the wire time of both lines.
read -r exchangeMs wireMs exchanges <<<"$(awk '
  function unquote(s) { sub(/^[^"]*"/, "", s); sub(/"$/, "", s); gsub(/\\x[0-9A-Fa-f][0-9A-Fa-f]/, "x", s); return s }
  $2 == "send" { t = $1; c = length(unquote($0)); open = 1; next }
  $2 == "reply" && open { took += $1 - t; wire += (c + 1 + length(unquote($0)) + 1) * 11 / 19200; n++; open = 0; next }
  { open = 0 }
  END { if (n) printf "%.3f %.3f %d", 1000 * took / n, 1000 * wire / n, n; else print "0 0 0" }' "$work/com1/window.log")"
echo "one exchange against la320sim --pace: $exchangeMs ms on average, $wireMs ms on the wire ($exchanges exchanges)"
if [ "$exchanges" -eq 0 ] || ! awk -v e="$exchangeMs" -v w="$wireMs" -v limit="$exchangeLimitPercent" \
    'BEGIN { exit !(e <= w * (1 + limit / 100)) }'; then
  echo "bench-scan: an exchange takes $exchangeMs ms against $wireMs ms on the wire" >&2
  status=1
fi
exit "$status"
