#!/usr/bin/env bash
# Random-key ("monkey") runs: plays scripts of random keys, typed text and waits into the
# sanitizer build of PX730 (build/test, built or brought up to date here as scripts/test.sh
# builds it), spread over the set-ups: the demonstration instrument and the three emulated
# GPIB cards on the virtual clock, la320sim on the real clock with each of its faults and
# none, and the demonstration with a data drive on a tiny file system that fills during the
# run or a read-only one (both a small tmpfs: as root; as another user the full drive is
# skipped and a folder without write permission is the read-only drive); the adaptor
# switch, a drive that is not ready and the printer sink vary with the seed. Each run has a
# temporary folder of its own and leaves nothing behind.
#
#   scripts/monkey.sh [options] [RUNS] [KEYS]       (default: 10 runs of 2000 keys)
#     --seed N          the first run's seed (run i has seed N + i); by default from the clock
#     --setup A,B,...   only these set-ups (demo gpib2 gpib3 gpib5 serial serial-silent
#                       serial-late serial-garble serial-no-cr serial-long-reply full-drive
#                       read-only-drive, or all)
#     --real-keys K     keys of the real-clock runs against la320sim (default: KEYS)
#     --jobs J          runs at a time (at most 6, the default)
#     --keep DIR        where failing runs are kept (default build/monkey-failures)
#     --peak-mb MB      the limit of a run's peak resident size (default 512)
#
# Every run must end by itself (the end of its script, Exit to DOS, a lost link) within its
# bound (60 s, and 30 ms a key on the virtual clock; 60 ms a key and its waits on the real
# clock), with no sanitizer report, under the memory limit, with every rescue file it names
# there and whole, no journal left, and every sample it logged for the memory it ended with
# in a rescue file or a saved file. A run still working with the instrument at its
# bound (its log grew in the last 5 s: a long time constant keeps it waiting for the
# lock-in to settle) is sent SIGTERM and must then end by itself within 15 s; a run whose
# log stands still at its bound is hung. Each run's line names its seed; a failing run's
# script, log (work/run.log) and console output (work/console.txt) are kept, and its line
# says how to replay it:
#
#   scripts/monkey.sh --setup serial-garble --seed 1234 1 5000
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"

options=()
counts=()
while [ $# -gt 0 ]; do
  case "$1" in
    --seed | --setup | --real-keys | --jobs | --keep | --peak-mb)
      [ $# -ge 2 ] || { echo "monkey.sh: $1 needs a value" >&2; exit 2; }
      options+=("$1" "$2")
      shift 2
      ;;
    -h | --help)
      sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'
      exit 0
      ;;
    -*)
      echo "monkey.sh: unknown option $1 (see --help)" >&2
      exit 2
      ;;
    *)
      counts+=("$1")
      shift
      ;;
  esac
done
[ ${#counts[@]} -le 2 ] || { echo "monkey.sh: at most RUNS and KEYS (see --help)" >&2; exit 2; }
runs="${counts[0]:-10}"
keys="${counts[1]:-2000}"

# The programs are brought up to date first (quick when they are), so a replay runs the
# code as it is now.
build="$top/build/test"
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DPX730_SANITIZE=ON >/dev/null
cmake --build "$build" -j6 --target px730 la320sim lidtool monkey >/dev/null
command -v gdb >/dev/null || echo "monkey.sh: without gdb a hung run is stopped without its backtrace" >&2

exec "$build/monkey" --bin "$build" --suppressions "$top/tests/lsan.supp" \
  --keep "$top/build/monkey-failures" --runs "$runs" --keys "$keys" "${options[@]}"
