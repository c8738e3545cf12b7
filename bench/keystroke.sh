#!/usr/bin/env bash
# Keystroke-to-preview latency of the split view for generated documents of about 100 KB, 1 MB
# and 5 MB, and the memory of the whole process tree with the 5 MB document open. Prints
# figures; it checks nothing.
#
# Usage: bench/keystroke.sh [build folder]        (default: build)
#        KEYSTROKES=3 bench/keystroke.sh           (keystrokes per size; default 9, 7 and 5)
#
# How it is measured. The test build runs under WebKitWebDriver on a private X server, as in the
# end-to-end tests, one fresh application (own HOME and XDG folders) per document size, with
# autosave switched off in its settings file so that no background write of a multi-megabyte
# file lands inside a measurement. The document is opened through the top bar's Open File button
# with the test build's dialog answer, in the default split view, and the run waits until the
# preview has rendered the whole document (its article is no longer busy).
#
# A keystroke is made in the page as the editing engine makes one: the caret is placed after a
# marker word near the top, and document.execCommand("insertText") inserts one character into
# the editor's editable element. That goes through the same path as a typed key: the browser
# edits the DOM, the editor reads the change back, hands the whole text to the document store,
# and React renders the editor at once and the preview as a deferred update.
#   t0     performance.now() just before the insertion.
#   dom    a MutationObserver on the preview's article fires for the commit whose changed nodes
#          hold the marker followed by exactly the typed characters; its callback runs right
#          after React wrote the DOM, before layout and paint. Only the changed nodes are
#          searched, never the whole article, so the check costs nothing worth counting.
#   frame  the first requestAnimationFrame callback after that: the start of the frame that
#          paints the new text (layout and paint of that frame are not included).
# Each keystroke is measured alone: the next one starts only after the previous one reached the
# preview and the page was idle for a moment, so React's deferred rendering never drops a render
# inside a measurement. Printed: the median, minimum and maximum over the keystrokes.
#
# Memory: the proportional set size (Pss in /proc/<pid>/smaps_rollup) of the application and
# every process below it (WebKit's web and network processes), summed: shared pages are split
# among the processes that map them, so the sum is what the tree costs. Read with an empty
# window, then with the 5 MB document open after its keystrokes.
# Caveats: software rendering under Xvfb; the automation session makes the web process a little
# busier than a normal start; generated text is not a real person's document.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
APP="$BUILD/tindra-markdown-test"
[[ -x "$APP" ]] || { echo "keystroke: $APP is missing; build first" >&2; exit 2; }
for tool in WebKitWebDriver xvfb-run node; do
  command -v "$tool" >/dev/null || { echo "keystroke: $tool is not installed" >&2; exit 2; }
done

if [[ -z "${TINDRA_BENCH_XVFB:-}" ]]; then
  # A private X server, whatever display the caller has, so that figures are comparable.
  export TINDRA_BENCH_XVFB=1
  unset DISPLAY WAYLAND_DISPLAY
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" bash "$0" "$BUILD" </dev/null
fi

TINDRA_APP="$APP" TINDRA_KEYSTROKES="${KEYSTROKES:-}" exec node "$ROOT/bench/keystroke.mjs"
