#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program in a window (arguments are passed
# on: adaptor switches such as /H, or --script FILE for a scripted run).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build/run" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPX730_TESTS=OFF >/dev/null
cmake --build "$top/build/run" -j"$(nproc)"
exec "$top/build/run/px7cfg" "$@"
