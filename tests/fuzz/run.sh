#!/usr/bin/env bash
# Runs the request-path fuzz target for a bounded time on the corpus kept in the repository.
# Usage: tests/fuzz/run.sh <fuzz binary> <seconds>
set -euo pipefail
binary="$1"
seconds="${2:-60}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
scratch="$(mktemp -d /tmp/tindra-fuzz-corpus-XXXXXX)"
trap 'rm -rf "$scratch" /tmp/tindra-fuzz-??????' EXIT
# New inputs go to the scratch folder (first); the kept corpus is only read. Crash inputs are
# written beside the scratch corpus and named in the output.
"$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=4096 \
  -dict="$here/bridge.dict" -artifact_prefix="$scratch/" -print_final_stats=1 \
  "$scratch" "$here/corpus" </dev/null 2>&1 | tail -n 12
exit "${PIPESTATUS[0]}"
