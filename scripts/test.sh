#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers, and runs every test. The tests that
# open a real window run against a virtual X display (Xvfb).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build/test" -DCMAKE_BUILD_TYPE=Debug -DPX730_SANITIZE=ON >/dev/null
cmake --build "$top/build/test" -j"$(nproc)"
cd "$top/build/test"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)" "$@"
