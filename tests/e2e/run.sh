#!/usr/bin/env bash
# Runs the end-to-end suite against build/tindra-markdown-test on a private X server, so that it
# works the same from a terminal, over ssh without a display, and from CI (as root, no stdin).
# Usage: tests/e2e/run.sh [extra vitest arguments, e.g. a file filter]
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cd "$ROOT"

BUILD="${TINDRA_BUILD_DIR:-$ROOT/build}"
APP="$BUILD/tindra-markdown-test"
if [[ ! -x "$APP" ]]; then
  echo "e2e: $APP is missing; build first (make native)" >&2
  exit 2
fi
for tool in WebKitWebDriver xvfb-run xdotool; do
  if ! command -v "$tool" >/dev/null; then
    echo "e2e: $tool is not installed (make deps)" >&2
    exit 2
  fi
done

mkdir -p "$BUILD/e2e-screenshots"
export TINDRA_BUILD_DIR="$BUILD"
export TINDRA_SCREENSHOT_DIR="$BUILD/e2e-screenshots"
# Whatever display the caller has (or lacks) is never used: the application, the drag source and
# xdotool all meet on the private server.
unset DISPLAY WAYLAND_DISPLAY
# Two starts on one session bus make one window: the caller's bus must not join the programs of
# different test files. A test that needs a bus starts one of its own.
export DBUS_SESSION_BUS_ADDRESS="disabled:"

# -a picks a free display number; the screen is larger than the window so that it can be centred
# and the drag source fits beside it.
exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  npx vitest run --config vitest.e2e.config.ts "$@" </dev/null
