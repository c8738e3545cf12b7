#!/usr/bin/env bash
# Start-up time of the application: from the start of the process to the first script of the
# page, median of five cold starts (each with fresh HOME and XDG folders, so no warm WebKit cache).
#
# Usage: bench/startup.sh [build folder]        (default: build)
#
# How it is measured. The program cannot time itself without a seam, so the test build is
# launched by WebKitWebDriver exactly as the end-to-end tests do, and both ends are read as
# wall-clock times in epoch milliseconds:
#   start        the process's start time from /proc/<pid>/stat (clock ticks since boot),
#                placed on the wall clock through /proc/uptime read next to Date.now(); the
#                resolution is one clock tick (10 ms).
#   first script performance.timeOrigin plus the moment the page's first script, its entry
#                module, can run: the later of the document becoming interactive (a module
#                script waits for parsing) and the module's bytes having arrived (its resource
#                timing entry, when the scheme reports one).
# The page is read through WebDriver only after it finished loading, so the driver's polling
# does not delay what is measured. WebKit reports no resource timing for the app's own scheme,
# so in practice "first script" is the document becoming interactive. Also printed per run: when
# the navigation started, and when the entry module had run (DOMContentLoaded fires only after
# module scripts were evaluated).
# Caveat: the automation session makes the web process a little busier than a normal start.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
APP="$BUILD/tindra-markdown-test"
RUNS="${RUNS:-5}"
[[ -x "$APP" ]] || { echo "startup: $APP is missing; build first" >&2; exit 2; }

if [[ -z "${TINDRA_BENCH_XVFB:-}" ]]; then
  # A private X server, whatever display the caller has, so that figures are comparable.
  export TINDRA_BENCH_XVFB=1
  unset DISPLAY WAYLAND_DISPLAY
  exec xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" bash "$0" "$BUILD" </dev/null
fi

export TINDRA_APP="$APP" TINDRA_RUNS="$RUNS"
node --input-type=module - <<'EOF'
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";

const app = process.env.TINDRA_APP;
const runs = Number(process.env.TINDRA_RUNS);
const ticksPerSecond = 100; // CLK_TCK on Linux
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const freePort = () =>
  new Promise((resolve) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });

function table() {
  const rows = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      const fields = stat.slice(close + 2).split(" ");
      rows.push({ pid: Number(entry), parent: Number(fields[1]), comm: stat.slice(stat.indexOf("(") + 1, close), startTicks: Number(fields[19]) });
    } catch {}
  }
  return rows;
}

// pid and every process below it, with their start times to recognise them later.
function tree(pid, rows = table()) {
  const out = [];
  for (const row of rows.filter((r) => r.parent === pid)) out.push(...tree(row.pid, rows));
  const self = rows.find((r) => r.pid === pid);
  if (self) out.push(self);
  return out;
}

// Still the same process and running. Ended orphans may stay unreaped zombies: they count as
// ended.
function alive(known) {
  try {
    const stat = readFileSync(`/proc/${known.pid}/stat`, "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return fields[0] !== "Z" && Number(fields[19]) === known.startTicks;
  } catch {
    return false;
  }
}

function signal(entries, name) {
  for (const entry of entries.filter(alive)) try { process.kill(entry.pid, name); } catch {}
}

function epochOfTicks(ticks) {
  const uptimeSeconds = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  const bootEpoch = Date.now() - uptimeSeconds * 1000;
  return bootEpoch + (ticks / ticksPerSecond) * 1000;
}

async function wd(port, method, url, body) {
  const response = await fetch(`http://127.0.0.1:${port}${url}`, {
    method,
    headers: { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(45_000),
  });
  const json = await response.json();
  if (!response.ok) throw new Error(`${method} ${url}: ${JSON.stringify(json.value)}`);
  return json.value;
}

async function once() {
  const root = mkdtempSync(path.join(tmpdir(), "tindra-bench-"));
  const env = { ...process.env, NO_AT_BRIDGE: "1" };
  for (const [name, dir] of [["HOME", "home"], ["XDG_DATA_HOME", "data"], ["XDG_CONFIG_HOME", "config"], ["XDG_CACHE_HOME", "cache"]]) {
    env[name] = path.join(root, dir);
    mkdirSync(env[name]);
  }
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: "ignore" });
  let session;
  try {
    for (let i = 0; ; i++) {
      try {
        await wd(port, "GET", "/status");
        break;
      } catch (error) {
        if (i > 150) throw error;
        await sleep(100);
      }
    }
    ({ sessionId: session } = await wd(port, "POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary: app, args: [] } } },
    }));
    const appProcess = table().find((r) => r.parent === driver.pid && r.comm.startsWith("tindra-markdown"));
    if (!appProcess) throw new Error("the application process was not found");
    const started = epochOfTicks(appProcess.startTicks);

    let page;
    for (let i = 0; i < 300; i++) {
      page = await wd(port, "POST", `/session/${session}/execute/sync`, {
        script: `
          if (document.readyState !== "complete") return null;
          const nav = performance.getEntriesByType("navigation")[0];
          const module = document.querySelector('script[type="module"][src]');
          const res = module ? performance.getEntriesByName(module.src)[0] : undefined;
          return {
            origin: performance.timeOrigin,
            interactive: nav ? nav.domInteractive : null,
            moduleArrived: res ? res.responseEnd : null,
            scriptsDone: nav ? nav.domContentLoadedEventStart : null,
          };`,
        args: [],
      });
      if (page) break;
      await sleep(50);
    }
    if (!page || page.interactive === null) throw new Error("the page reported no navigation timing");
    const firstScript = page.origin + Math.max(page.interactive, page.moduleArrived ?? 0);
    return {
      firstScript: firstScript - started,
      scriptsDone: page.scriptsDone === null ? null : page.origin + page.scriptsDone - started,
      navigation: page.origin - started,
    };
  } finally {
    // Taken before the session ends: afterwards WebKit's helpers are orphans nobody can name.
    const ours = tree(driver.pid);
    if (session) await wd(port, "DELETE", `/session/${session}`).catch(() => {});
    signal(ours, "SIGTERM");
    for (let i = 0; i < 60 && ours.some(alive); i++) await sleep(50);
    signal(ours, "SIGKILL");
    for (let i = 0; i < 40 && ours.some(alive); i++) await sleep(50);
    rmSync(root, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (v) => (v === null ? "n/a" : `${Math.round(v)} ms`);

const results = [];
for (let i = 1; i <= runs; i++) {
  const r = await once();
  results.push(r);
  console.log(`startup run ${i}: first script ${ms(r.firstScript)}  (navigation start ${ms(r.navigation)}, entry module done ${ms(r.scriptsDone)})`);
}
console.log(`startup: process start to first script, median of ${runs}: ${ms(median(results.map((r) => r.firstScript)))}`);
console.log(`startup: all runs: ${results.map((r) => Math.round(r.firstScript)).join(", ")} ms`);
const done = results.map((r) => r.scriptsDone).filter((v) => v !== null);
if (done.length) console.log(`startup: process start to entry module done, median: ${ms(median(done))}`);
EOF
