#!/usr/bin/env bash
# Checks that every C++ file git tracks is formatted as .clang-format says; names each file
# that is not and the command that formats them. Exit 0 when all are, 1 when one is not, 77
# (a skipped test) when clang-format is not installed.
set -uo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
cd "$top" || exit 1
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed"; exit 77; }
mapfile -t files < <(git ls-files '*.cpp' '*.h')
[ ${#files[@]} -gt 0 ] || mapfile -t files < <(find src tests tools bench fuzz -name '*.cpp' -o -name '*.h' 2>/dev/null)
# Several files at a time, on every core: the check is part of the quick suite.
mapfile -t bad < <(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -n 16 sh -c \
    'for f; do [ ! -f "$f" ] || clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' sh |
  sort)
if [ ${#bad[@]} -gt 0 ]; then
  echo "These files differ from .clang-format:"
  printf '  %s\n' "${bad[@]}"
  echo "Format them with: clang-format -i ${bad[*]}"
  exit 1
fi
echo "check-format: ${#files[@]} files formatted as .clang-format says"
