#!/usr/bin/env bash
# Takes a screenshot of every PX7CFG screen, on the default adaptor and on the Hercules
# one (/H):  make_screens.sh BUILD_DIR [OUT_DIR]   (OUT_DIR defaults to ./px7cfg-screens)
# Each script runs in a folder of its own, which keeps the pictures and the file written.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: make_screens.sh BUILD_DIR [OUT_DIR]}" && pwd)"
out="${2:-px7cfg-screens}"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
for script in "$here"/*.script; do
  name="$(basename "$script" .script)"
  for adaptor in default H; do
    dir="$out/$name-$adaptor"
    rm -rf "$dir"
    mkdir -p "$dir"
    switches=()
    [ "$adaptor" = H ] && switches=(/H)
    (cd "$dir" && "$build/px7cfg" "${switches[@]}" --script "$script" --log run.log >console.txt)
    echo "$dir: $(ls "$dir" | grep -c '\.png$') screens"
  done
done
