#!/usr/bin/env bash
# Installs what is missing, builds, and runs PX730 in a window in the current folder. Without
# a PX730.CFG there, a configuration for the demonstration instrument is written first (run
# build/run/px7cfg to configure a real instrument). Arguments are passed on: adaptor switches
# such as /H, or --script FILE for a scripted run.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build/run" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPX730_TESTS=OFF >/dev/null
cmake --build "$top/build/run" -j"$(nproc)"
if [ ! -e PX730.CFG ]; then
  cp "$top/tests/data/px730/demo.cfg" PX730.CFG
  echo "run.sh: wrote PX730.CFG for the demonstration instrument (data drive C)"
fi
exec "$top/build/run/px730" "$@"
