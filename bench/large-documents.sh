#!/usr/bin/env bash
# Start, memory and typing of the shipped program with large documents, measured from outside as
# a person sees the screen, beside a bare GTK + WebKitGTK window (bench/screen/wkbase.c, the same
# file as plain text in a textarea) measured in the same run: this machine is shared and noisy,
# so the ratio is what counts. Prints one table: measure, program, bare, ratio, goal, ok/over.
# Keystroke-to-preview latency is bench/keystroke.sh's.
#
# Usage: bench/large-documents.sh [build folder]        (default: build)
#   BENCH_RUNS=3         launch runs for the empty window, 2 KB and 1 MB (plus one warm-up)
#   BENCH_LARGE_RUNS=1   launch runs for 5 MB, typing runs for 5 MB and 25 MiB
#   BENCH_TYPING_RUNS=1  typing runs for 1 MB
#   BENCH_KEYS=15        keys timed one by one per typing run (3 for 25 MiB)
#   BENCH_TIMEOUT=45     seconds a start with a document of 1 MB or more may take before it is
#                        cut off and reported as "timeout" (30 for the smaller ones)
#
# How it is measured (bench/screen/bench.py has the details): each run starts the program with
# fresh HOME and XDG folders and its own session bus on a private Xvfb; the document is restored
# as the one tab in split view through the settings file (bench/screen/tindra-open.sh), since the
# program takes no file on its command line. The screen is grabbed every 30 ms; "drawn" is the
# last change of at least 5,000 pixels before the screen stayed still for 3 s with the process
# tree idle. Memory is the PSS summed over the process and all its children once the screen went
# still. A key's echo is the time from the key sent through XTEST, once the window was still and
# the tree idle, to the first pixel change that is not the caret; the burst is 200 characters at
# 30 ms a key, timed from the last key until the screen is still, with autosave off. Results and
# the last screen of each measurement are kept in <build folder>/bench-large/ (look at the shots:
# a page blocked longer than 3 s looks still too).
set -uo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
APP="$BUILD/tindra-markdown"
SCREEN="$ROOT/bench/screen"
RUNS="${BENCH_RUNS:-3}"
LARGE_RUNS="${BENCH_LARGE_RUNS:-1}"
TYPING_RUNS="${BENCH_TYPING_RUNS:-1}"
KEYS="${BENCH_KEYS:-15}"
TIMEOUT="${BENCH_TIMEOUT:-45}"
# The Debian interpreter, which has python3-psutil, whatever python3 comes first on PATH.
PYTHON=/usr/bin/python3

[[ -x "$APP" ]] || { echo "large-documents: $APP is missing; build first" >&2; exit 2; }
for tool in Xvfb xwininfo dbus-daemon import gcc pkg-config "$PYTHON"; do
  command -v "$tool" >/dev/null || { echo "large-documents: $tool is not installed (make deps)" >&2; exit 2; }
done
"$PYTHON" -c "import psutil" 2>/dev/null || { echo "large-documents: python3-psutil is not installed (make deps)" >&2; exit 2; }

# The helpers are build outputs: rebuilt into the build folder when their source changed.
tools="$BUILD/bench-screen"
mkdir -p "$tools"
if [[ ! -x "$tools/xprobe" || "$SCREEN/xprobe.c" -nt "$tools/xprobe" ]]; then
  gcc -O2 -Wall "$SCREEN/xprobe.c" -o "$tools/xprobe" -lX11 -lXext -lXtst || exit 2
fi
if [[ ! -x "$tools/wkbase" || "$SCREEN/wkbase.c" -nt "$tools/wkbase" ]]; then
  # shellcheck disable=SC2046
  gcc -O2 -Wall "$SCREEN/wkbase.c" -o "$tools/wkbase" $(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1) || exit 2
fi
if [[ ! -x "$tools/gtkecho" || "$SCREEN/gtkecho.c" -nt "$tools/gtkecho" ]]; then
  # shellcheck disable=SC2046
  gcc -O2 -Wall "$SCREEN/gtkecho.c" -o "$tools/gtkecho" $(pkg-config --cflags --libs gtk+-3.0) || exit 2
fi

# The editor floor's script is built from bench/screen/editorfloor.ts with the project's own packages.
if [[ ! -f "$tools/editorfloor.js" || "$SCREEN/editorfloor.ts" -nt "$tools/editorfloor.js" ||
      "$SCREEN/editorfloor.config.mjs" -nt "$tools/editorfloor.js" ]]; then
  (cd "$ROOT" && EDITOR_FLOOR_OUT="$tools" npx --no-install vite build --config "$SCREEN/editorfloor.config.mjs") || exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/tindra-large.XXXXXX")"
trap 'rm -rf "$work"' EXIT
out="$BUILD/bench-large"
rm -rf "$out"
mkdir -p "$out/results" "$out/shots" "$work/docs"
# Per-run homes (with their copy of the document) go to the temporary folder.
export BENCH_OUT="$work/runs" BENCH_XPROBE="$tools/xprobe"
unset DISPLAY WAYLAND_DISPLAY

for size in 2K 1M 5M 25M; do
  "$PYTHON" "$SCREEN/genmd.py" "$size" "$work/docs/doc_$size.md"
done
"$PYTHON" "$SCREEN/editorpage.py" "$tools/editorfloor.js" "$work/docs/doc_1M.md" "$work/editorfloor.html"

bare=("$tools/wkbase")
program=("$SCREEN/tindra-open.sh" "$APP")

# measure MODE NAME DOC|- ARGS... -- COMMAND...: one bench.py measurement, its progress lines
# printed, and never fatal: whatever it recorded before failing is still reported.
measure() {
  local mode=$1 name=$2 doc=$3
  shift 3
  local file=()
  [[ "$doc" != "-" ]] && file=(--file "$work/docs/doc_$doc.md")
  "$PYTHON" "$SCREEN/bench.py" "$mode" --name "$name" "${file[@]}" --out "$out/results/$name.jsonl" \
    --shot "$out/shots/$name.png" "$@" 2>>"$out/errors.log" | grep --line-buffered '^\[' ||
    echo "[$name] ended early; see $out/errors.log"
}

# both MODE WHAT DOC ARGS...: the measurement for the bare window, then for the program as
# started by the command in the array named by $app (program unless set).
both() {
  local mode=$1 what=$2 doc=$3
  shift 3
  local -n started_as=${app:-program}
  measure "$mode" "bare_$what" "$doc" "$@" -- "${bare[@]}"
  measure "$mode" "app_$what" "$doc" "$@" -- "${started_as[@]}"
}

started=$(date +%s)
launch=(--quiet 3000 --mem-after 5)
both launch empty - "${launch[@]}" --runs "$RUNS" --warmup 1 --timeout 30
both launch 2K 2K "${launch[@]}" --runs "$RUNS" --warmup 0 --timeout 30
both launch 1M 1M "${launch[@]}" --runs "$RUNS" --warmup 0 --timeout "$TIMEOUT"
both launch 5M 5M "${launch[@]}" --runs "$LARGE_RUNS" --warmup 0 --timeout "$TIMEOUT"
# The click lands in the source editor, the left half of the split view (and in the bare
# window's textarea).
# A program that never goes idle gets each key after 5 s of waiting, as a person would type
# anyway, and the keys stop after 30 s.
typing=("${launch[@]}" --click 0.35,0.5 --idle-wait 5 --keys-budget 30)
# The runs with a burst turn autosave off: its save, 1.5 s after the last key, changes the status
# bar and the tab by design, and the burst would time that instead of the typing.
quiet_program=(env TINDRA_SETTINGS='{"autosaveEnabled": false}' "$SCREEN/tindra-open.sh" "$APP")
# The floor: what typing costs with a document too small for its size to matter.
app=quiet_program both typing type2K 2K "${typing[@]}" --runs "$TYPING_RUNS" --timeout "$TIMEOUT" --keys "$KEYS" \
  --burst 200 --interval 30 --burst-timeout 15000
app=quiet_program both typing type1M 1M "${typing[@]}" --runs "$TYPING_RUNS" --timeout "$TIMEOUT" --keys "$KEYS" \
  --burst 200 --interval 30 --burst-timeout 15000
# The same with the sidebar's Problems tab shown (its tab is the last of the sidebar's row, partly in view).
both typing type1Mlint 1M "${typing[@]}" --runs "$TYPING_RUNS" --timeout "$TIMEOUT" --keys "$KEYS" --burst 0 \
  --first-click 0.199,0.076
both typing type5M 5M "${typing[@]}" --runs "$LARGE_RUNS" --timeout "$TIMEOUT" --keys "$KEYS" --burst 0
both typing type25M 25M "${typing[@]}" --runs "$LARGE_RUNS" --timeout "$TIMEOUT" --keys 3 --burst 0
# What a key costs the engine and the X server whatever the page does: a page that does nothing
# but show the key, in the bare window, and a GTK window without the engine.
measure typing bare_echo - "${typing[@]}" --runs 1 --timeout 30 --keys "$KEYS" --burst 0 -- "${bare[@]}" --echo
# What a key costs the editor library before the program adds anything: the 1 MB document in a
# page with nothing but the editor, in the bare window. The click lands in the same row of the
# same paragraph of the first chapter as the program's.
measure typing bare_editor - "${typing[@]}" --click 0.35,0.366 --runs "$TYPING_RUNS" --timeout "$TIMEOUT" \
  --keys "$KEYS" --burst 0 -- "${bare[@]}" --page "$work/editorfloor.html"
measure typing bare_gtkecho - "${typing[@]}" --runs 1 --timeout 30 --keys "$KEYS" --burst 0 -- "$tools/gtkecho"

echo
echo "Large documents: program $APP against the bare window, $(($(date +%s) - started)) s"
"$PYTHON" "$SCREEN/report.py" "$out/results"
echo "timeout: not drawn and still within $TIMEOUT s (30 s below 1 MB); a key not shown within 3 s;"
echo "the burst not still within 15 s of its last key."
echo "Figures per run: $out/results; last screen of each measurement: $out/shots"
