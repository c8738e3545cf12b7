#!/usr/bin/env bash
# Folder search over a generated workspace of 20,000 documents: the application's Search panel
# beside `grep -rn` over the same tree. Prints both times, their ratio and the goal (<= 2); it
# checks nothing but that both found the same lines.
#
# Usage: bench/search.sh [build folder]        (default: build)
#
# How it is measured. The test build runs under WebKitWebDriver on a private X server, with its
# own HOME and XDG folders, and opens the generated folder through the top bar. The query is put
# into the Search panel's field as typing does (an input event); a MutationObserver sees the
# count of the finished result. The panel waits 300 ms after the last change before it starts,
# by design, so that delay is taken off: "search" is the time from the field's change to the
# result on screen, less 300 ms. It covers reading every document through the host, matching
# each line in the page and rendering the result. grep runs as a separate process each time on
# a warm cache, right before each run of the panel, so that both meet the same load of a shared
# machine. Printed, for a text query (the host then sends only the documents that hold it), an
# expression with a literal part (likewise), an expression without one (the host runs the
# expression itself and sends only the documents it matches) and one with a lookahead and no
# literal (every document's text is sent to the page): medians over the runs, their ratio, and
# the host's reads alone. The tree listing itself (read_dir_tree) is timed
# by bench/workspace.sh and is not part of either figure.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
APP="$BUILD/tindra-markdown-test"
[[ -x "$APP" ]] || { echo "search: $APP is missing; build first" >&2; exit 2; }
for tool in WebKitWebDriver xvfb-run node grep; do
  command -v "$tool" >/dev/null || { echo "search: $tool is not installed" >&2; exit 2; }
done

if [[ -z "${TINDRA_BENCH_XVFB:-}" ]]; then
  export TINDRA_BENCH_XVFB=1
  unset DISPLAY WAYLAND_DISPLAY
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" bash "$0" "$BUILD" </dev/null
fi

TINDRA_APP="$APP" exec node "$ROOT/bench/search.mjs"
