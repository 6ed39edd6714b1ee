#!/usr/bin/env bash
# Measures the processor time px7cfg takes while it waits at its first screen in a real
# window: starts it in a temporary folder (under a virtual X display when there is none),
# reads its user and system time from /proc over 10 s and fails at 2 % of one core or more.
#
#   scripts/measure-idle.sh [PATH-TO-PX7CFG]      (default build/run/px7cfg)
set -euo pipefail

top="$(cd "$(dirname "$0")/.." && pwd)"
program="${1:-$top/build/run/px7cfg}"
program="$(realpath "$program" 2>/dev/null || echo "$program")"
if [ ! -x "$program" ]; then
  echo "measure-idle: no program at $program (build it first: scripts/run.sh builds build/run)" >&2
  exit 2
fi

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$program"
fi

measureSeconds=10
limitPercent=2

work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

(cd "$work" && exec "$program") >"$work/output.txt" 2>&1 &
pid=$!

# The first screen is up once the window is there; give it a moment to draw and settle.
# (The search is repeated: one search fails when some other window goes away meanwhile.)
found=""
for _ in $(seq 100); do
  if timeout 5 xdotool search --onlyvisible --all --pid "$pid" --name '^PX7CFG$' >/dev/null 2>&1; then
    found=yes
    break
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if [ -z "$found" ]; then
  echo "measure-idle: px7cfg showed no window within 20 s" >&2
  cat "$work/output.txt" >&2
  exit 1
fi
sleep 1

# utime and stime are fields 14 and 15 of /proc/PID/stat; the name in brackets (field 2)
# is cut off first, after which they are the 12th and 13th.
cpuTicks() {
  sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'
}

hz="$(getconf CLK_TCK)"
start="$(date +%s.%N)"
before="$(cpuTicks)"
sleep "$measureSeconds"
after="$(cpuTicks)"
end="$(date +%s.%N)"

if ! kill -0 "$pid" 2>/dev/null; then
  echo "measure-idle: px7cfg ended while it was measured" >&2
  cat "$work/output.txt" >&2
  exit 1
fi

percent="$(awk -v t="$((after - before))" -v hz="$hz" -v a="$start" -v b="$end" \
  'BEGIN { printf "%.2f", 100 * t / hz / (b - a) }')"
echo "px7cfg idle: $percent % of one core over $measureSeconds s"
awk -v p="$percent" -v limit="$limitPercent" 'BEGIN { exit !(p < limit) }'
