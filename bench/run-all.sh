#!/usr/bin/env bash
# Runs every benchmark script in bench/ against one build folder and prints their figures.
# Usage: bench/run-all.sh [build folder]        (default: build)
set -uo pipefail

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
BUILD="$(cd "${1:-$HERE/../build}" && pwd)"
status=0
for bench in "$HERE"/*.sh; do
  [[ "$(basename "$bench")" == "run-all.sh" ]] && continue
  echo "== $(basename "$bench" .sh)"
  if ! bash "$bench" "$BUILD"; then
    echo "== $(basename "$bench" .sh) failed" >&2
    status=1
  fi
done
exit $status
