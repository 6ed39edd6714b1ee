#!/usr/bin/env bash
# Installs what is missing, builds the programs it runs (px730, px7cfg and lidtool; not the
# tests or the benchmarks), and runs PX730 in a window in the current folder. Without a
# PX730.CFG there, a configuration for the demonstration instrument is written first (run
# build/run/px7cfg to configure a real instrument). Arguments are passed on: adaptor switches
# such as /H, or --script FILE for a scripted run.
#
# On a machine without a display (neither DISPLAY nor WAYLAND_DISPLAY set) and without
# arguments, it plays a scripted demonstration instead, in the folder px730-demo of the
# current folder (made if missing): a scan of the demonstration instrument, stored as
# DEMO.lid, exported to DEMO.csv with lidtool, and pictures of the scan, the store dialogue
# and the recalled plot.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
# Ninja keeps every core busy across the libraries; a build folder made before keeps its
# own generator.
generator=()
if [ ! -e "$top/build/run/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake "${generator[@]}" -S "$top" -B "$top/build/run" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPX730_TESTS=OFF >/dev/null
cmake --build "$top/build/run" -j"$(nproc)" --target px730 px7cfg lidtool
demo_config="$top/tests/data/px730/demo.cfg"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
  # The demonstration has a folder of its own, so that it never mixes its files with the
  # current folder's (a repository stays clean, a real instrument's PX730.CFG stays as it is).
  mkdir -p px730-demo
  cd px730-demo
  cp "$demo_config" PX730.CFG
  echo "run.sh: no display here, so PX730 plays a scripted demonstration in $(pwd)"
  "$top/build/run/px730" --script "$top/scripts/demo.script" --log px730-demo.log
  "$top/build/run/lidtool" csv DEMO.lid -o DEMO.csv
  echo "run.sh: wrote, in $(pwd):"
  echo "  DEMO.lid                  the scan, stored with Store/Recall (F4, F3)"
  echo "  DEMO.csv                  the same samples for other tools (lidtool csv)"
  echo "  px730-demo-scan.png       the screen after the scan"
  echo "  px730-demo-store.png      the store dialogue"
  echo "  px730-demo-recalled.png   the plot recalled from DEMO.lid after Reset Scan"
  echo "  px730-demo.log            every key, sample and exchange of the run"
  exit 0
fi

if [ ! -e PX730.CFG ]; then
  cp "$demo_config" PX730.CFG
  echo "run.sh: wrote PX730.CFG for the demonstration instrument (data drive C)"
fi
exec "$top/build/run/px730" "$@"
