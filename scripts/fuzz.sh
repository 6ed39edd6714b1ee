#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (installing clang and libFuzzer's runtime when missing), then
# fuzzes each target for SECONDS (default 60), starting from its corpus in tests/data/fuzz/,
# and prints for each the executions, the size of its corpus and what it found.
#
#   scripts/fuzz.sh [SECONDS]
#
# Settings:
#   FUZZ_JOBS             cores to use in all (default: every core)
#   FUZZ_JOBS_PER_TARGET  cores for one target (default: FUZZ_JOBS); with fewer than
#                         FUZZ_JOBS, several targets run side by side
#   FUZZ_TARGETS          the targets to run, by name (default: all of fuzz/targets.cmake)
#   FUZZ_WORK             the scratch folder (default: $TMPDIR or /tmp, px730-fuzz): for each
#                         target, the corpus entries found (corpus/), the inputs that failed
#                         (findings/) and the fuzzer's log; nothing is written into the
#                         repository
# A finding is an input that crashed, broke the target's property, ran out of time or of
# memory, or leaked. To keep one: mend the fault, then copy the input to
# tests/data/fuzz/TARGET/regress-WHAT, where the replay test of the suite runs it for good.
# The exit status is 1 when anything was found.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS]" >&2; exit 2 ;;
esac
jobs="${FUZZ_JOBS:-$(nproc)}"
per_target="${FUZZ_JOBS_PER_TARGET:-$jobs}"
[ "$per_target" -gt "$jobs" ] && per_target="$jobs"
side_by_side=$((jobs / per_target))
[ "$side_by_side" -lt 1 ] && side_by_side=1
work="${FUZZ_WORK:-${TMPDIR:-/tmp}/px730-fuzz}"
build="$top/build/fuzz"

"$top/scripts/install-deps.sh"

# --- clang with libFuzzer ------------------------------------------------------------------
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
fuzzer_links() {
  local probe
  probe="$(mktemp -d)"
  printf '%s\n' '#include <cstdint>' '#include <cstddef>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' >"$probe/p.cpp"
  clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1
  local ok=$?
  rm -rf "$probe"
  return $ok
}
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz.sh: installing clang"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq clang >/dev/null
fi
if ! fuzzer_links; then
  # libFuzzer's runtime (libclang_rt.fuzzer) comes with the compiler-rt package of the
  # installed clang's major version: libclang-rt-N-dev from clang 14 on, before that
  # libclang-common-N-dev.
  major="$(clang++ --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -1)"
  echo "fuzz.sh: installing libFuzzer's runtime for clang $major"
  as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "libclang-rt-$major-dev" >/dev/null 2>&1 ||
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "libclang-common-$major-dev" >/dev/null
  fuzzer_links || { echo "fuzz.sh: clang++ -fsanitize=fuzzer still does not link" >&2; exit 1; }
fi

# --- the targets ---------------------------------------------------------------------------
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPX730_FUZZ=ON -DPX730_TESTS=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --target fuzz_targets -j"$jobs" >/dev/null

all_targets="$(sed -n '/^set(px_fuzz_targets/,/)/p' "$top/fuzz/targets.cmake" |
  sed 's/set(px_fuzz_targets//; s/)//' | tr -s ' \n' ' ')"
all_targets="$(echo $all_targets)"
targets="$(echo ${FUZZ_TARGETS:-$all_targets})"
for t in $targets; do
  [ -x "$build/fuzz/fuzz_$t" ] || { echo "fuzz.sh: no target \"$t\" (targets: $all_targets)" >&2; exit 2; }
done

export LSAN_OPTIONS="suppressions=$top/tests/lsan.supp:print_suppressions=0"
fuzz_one() {
  local t="$1" dir="$work/$1"
  mkdir -p "$dir/corpus" "$dir/findings"
  # The first folder takes the new entries; the repository's corpus is only read.
  "$build/fuzz/fuzz_$t" -fork="$per_target" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$dir/findings/" "$dir/corpus" "$top/tests/data/fuzz/$t" >"$dir/log" 2>&1 || true
}

echo "fuzz.sh: $seconds s for each of: $targets ($per_target of $jobs cores each; work in $work)"
running=0
for t in $targets; do
  if [ "$running" -ge "$side_by_side" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  running=$((running + 1))
done
wait

# --- what came of it -----------------------------------------------------------------------
found=0
printf '%-16s %14s %8s  %s\n' target executions corpus findings
for t in $targets; do
  dir="$work/$t"
  # The fork mode's status lines: "#12345: cov: 310 ft: 902 corp: 88 exec/s: 4096 ...".
  status="$(grep '^#[0-9]*:' "$dir/log" | tail -1)"
  execs="$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$status")"
  corpus="$(sed -n 's/.* corp: \([0-9]*\).*/\1/p' <<<"$status")"
  findings="$(find "$dir/findings" -type f | wc -l)"
  if [ "$findings" -gt 0 ]; then
    found=1
    printf '%-16s %14s %8s  %s\n' "$t" "${execs:-?}" "${corpus:-?}" "$findings in $dir/findings:"
    find "$dir/findings" -type f -printf '                   %f\n'
  else
    printf '%-16s %14s %8s  %s\n' "$t" "${execs:-?}" "${corpus:-?}" none
  fi
done
exit $found
