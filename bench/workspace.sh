#!/usr/bin/env bash
# Times read_dir_tree against `find` over a generated workspace of 20,000 documents in 2,000
# folders, and reading and writing a 25 MiB document. Prints figures; it checks nothing.
#
#   bench/workspace.sh [build-folder]     (default: build)
set -euo pipefail

build="${1:-build}"
tool="$build/workspace-bench"
runs=5
if [[ ! -x "$tool" ]]; then
    echo "workspace.sh: $tool not found; build the workspace-bench target first" >&2
    exit 1
fi

tree="$(mktemp -d "${TMPDIR:-/tmp}/tindra-ws-bench.XXXXXX")"
trap 'rm -rf "$tree"' EXIT

# 200 folders at the top, each with 3 sub-folders that hold 2 folders each: 2,000 folders,
# with 10 documents in every one of them.
for top in $(seq -w 0 199); do
    for sub in 0 1 2; do
        mkdir -p "$tree/top$top/sub$sub/deep0" "$tree/top$top/sub$sub/deep1"
    done
done
while IFS= read -r -d '' folder; do
    for n in 0 1 2 3 4 5 6 7 8 9; do
        printf '# Note %s\n\nSome text.\n' "$n" >"$folder/Note $n.md"
    done
done < <(find "$tree" -mindepth 1 -type d -print0)
folders=$(find "$tree" -mindepth 1 -type d | wc -l)
documents=$(find "$tree" -name '*.md' | wc -l)
echo "workspace: $documents documents in $folders folders ($tree)"

median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }

find "$tree" -name '*.md' >/dev/null  # warm the cache
find_ns=$(for _ in $(seq "$runs"); do
    start=$(date +%s%N)
    find "$tree" -name '*.md' >/dev/null
    end=$(date +%s%N)
    echo $((end - start))
done | median)
find_ms=$(awk -v ns="$find_ns" 'BEGIN { printf "%.2f", ns / 1e6 }')

report=$("$tool" "$tree" "$runs")
echo "$report"
tree_ms=$(awk '/^read_dir_tree/ { print $3 }' <<<"$report")

printf 'find -name *.md median %8.2f ms over %d runs (a separate process each time)\n' "$find_ms" "$runs"
awk -v t="$tree_ms" -v f="$find_ms" 'BEGIN { printf "ratio read_dir_tree / find: %.2f\n", t / f }'
