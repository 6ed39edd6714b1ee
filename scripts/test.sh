#!/usr/bin/env bash
# Installs what is missing, builds with the sanitizers, and runs every test (CI runs this).
# The tests that open a real window run against a virtual X display (Xvfb).
#   --quick   only the tests that take no real time (CTest labels unit and scripted), not
#             those on the real clock (label realtime)
# Further arguments go to ctest (for example -R Lidtool).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
select=()
if [ "${1:-}" = "--quick" ]; then
  select=(-LE realtime)
  shift
fi
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build/test" -DCMAKE_BUILD_TYPE=Debug -DPX730_SANITIZE=ON >/dev/null
cmake --build "$top/build/test" -j"$(nproc)"
cd "$top/build/test"
export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$(nproc)" ${select[@]+"${select[@]}"} "$@"
