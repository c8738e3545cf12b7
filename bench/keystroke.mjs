// The measuring half of bench/keystroke.sh (read its header for the method). Run it through
// that script: it expects TINDRA_APP, TINDRA_KEYSTROKES and a private X server in DISPLAY.

import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { freePort, wd } from "./webdriver.mjs";

const app = process.env.TINDRA_APP;
// Fewer keystrokes for the larger documents, whose renders take seconds each.
const override = process.env.TINDRA_KEYSTROKES ? Number(process.env.TINDRA_KEYSTROKES) : null;
const SIZES = [
  { label: "100 KB", bytes: 100 * 1024, keystrokes: override ?? 9 },
  { label: "1 MB", bytes: 1024 * 1024, keystrokes: override ?? 7 },
  { label: "5 MB", bytes: 5 * 1024 * 1024, keystrokes: override ?? 5 },
];
const MARKER = "Qmarker";
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---------------------------------------------------------------------------------------------
// The generated document: headings, paragraphs, bullet and numbered lists and fenced code, in
// sections that differ by their numbers, until the size is reached. The marker sits in the
// first paragraph.

const WORDS = (
  "orbit moon ring planet comet drift signal window harbour lantern meadow river copper " +
  "paper engine garden ledger violet summit thread beacon quartz willow ember canyon"
).split(" ");

function paragraph(seed, words) {
  const out = [];
  for (let i = 0; i < words; i++) out.push(WORDS[(seed * 7 + i * 13 + (i * i) % 11) % WORDS.length]);
  out[0] = out[0][0].toUpperCase() + out[0].slice(1);
  return `${out.join(" ")}.`;
}

function section(n) {
  return [
    `## Section ${n}: ${paragraph(n, 3).slice(0, -1)}`,
    "",
    `${paragraph(n, 42)} The value ${n * 17} is *noted* and **kept** with \`code ${n}\`.`,
    "",
    `- ${paragraph(n + 1, 6)}`,
    `- ${paragraph(n + 2, 8)}`,
    `  - ${paragraph(n + 3, 5)}`,
    "",
    `1. ${paragraph(n + 4, 7)}`,
    `2. ${paragraph(n + 5, 9)}`,
    "",
    "```ts",
    `export function section${n}(values: number[]): number {`,
    `  // Sums what section ${n} measured.`,
    `  return values.reduce((sum, v) => sum + v * ${n % 97}, 0);`,
    "}",
    "```",
    "",
    `${paragraph(n + 6, 30)}`,
    "",
  ].join("\n");
}

function generate(bytes) {
  const parts = [`# Generated notes\n\n${MARKER} ${paragraph(0, 20)}\n\n`];
  let size = Buffer.byteLength(parts[0]);
  for (let n = 1; size < bytes - 200; n++) {
    const next = section(n);
    parts.push(next);
    size += Buffer.byteLength(next);
  }
  parts.push("## The end\n\nLast words.\n");
  return parts.join("");
}

// ---------------------------------------------------------------------------------------------
// Processes, read from /proc so that only our own are ever touched.

function table() {
  const rows = [];
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const close = stat.lastIndexOf(")");
      const fields = stat.slice(close + 2).split(" ");
      rows.push({
        pid: Number(entry),
        parent: Number(fields[1]),
        comm: stat.slice(stat.indexOf("(") + 1, close),
        startTicks: Number(fields[19]),
      });
    } catch {
      // ended while we looked
    }
  }
  return rows;
}

function tree(pid, rows = table()) {
  const out = [];
  for (const row of rows.filter((r) => r.parent === pid)) out.push(...tree(row.pid, rows));
  const self = rows.find((r) => r.pid === pid);
  if (self) out.push(self);
  return out;
}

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
  for (const entry of entries.filter(alive)) {
    try {
      process.kill(entry.pid, name);
    } catch {
      // already gone
    }
  }
}

/** Pss and Rss in KiB of each process of the tree below (and including) `pid`. */
function memoryOf(pid) {
  return tree(pid).map((p) => {
    const rollup = readFileSync(`/proc/${p.pid}/smaps_rollup`, "utf8");
    const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(rollup)?.[1] ?? 0);
    return { comm: p.comm, pid: p.pid, pss: field("Pss"), rss: field("Rss") };
  });
}

function printMemory(what, pid) {
  const rows = memoryOf(pid);
  const mib = (kib) => `${(kib / 1024).toFixed(1)} MiB`;
  const total = rows.reduce((sum, r) => sum + r.pss, 0);
  console.log(`memory ${what}: PSS of the process tree ${mib(total)}`);
  for (const r of rows) console.log(`  ${r.comm.padEnd(22)} pid ${String(r.pid).padEnd(8)} PSS ${mib(r.pss).padStart(11)}   RSS ${mib(r.rss).padStart(11)}`);
}

// ---------------------------------------------------------------------------------------------
// WebDriver, spoken directly.

/** One application with its own folders; `run` gets helpers to script the page. */
async function withApplication(run) {
  const root = mkdtempSync(path.join(tmpdir(), "tindra-keystroke-"));
  const env = { ...process.env, NO_AT_BRIDGE: "1" };
  for (const [name, dir] of [["HOME", "home"], ["XDG_DATA_HOME", "data"], ["XDG_CONFIG_HOME", "config"], ["XDG_CACHE_HOME", "cache"]]) {
    env[name] = path.join(root, dir);
    mkdirSync(env[name]);
  }
  // Autosave off: a background write of megabytes must not land inside a measurement.
  mkdirSync(path.join(env.XDG_DATA_HOME, "org.tindra.markdown"));
  writeFileSync(
    path.join(env.XDG_DATA_HOME, "org.tindra.markdown", "settings.json"),
    JSON.stringify({ settings: { autosaveEnabled: false } }),
  );
  const work = path.join(root, "work");
  mkdirSync(work);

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
    await wd(port, "POST", `/session/${session}/timeouts`, { script: 300_000 });
    const sync = (script, ...args) => wd(port, "POST", `/session/${session}/execute/sync`, { script, args });
    const async = (script, ...args) =>
      wd(port, "POST", `/session/${session}/execute/async`, { script, args }, 310_000);
    for (let i = 0; (await sync("return document.documentElement.dataset.ready ?? null")) !== "true"; i++) {
      if (i > 300) throw new Error("the interface never became ready");
      await sleep(100);
    }
    const appProcess = table().find((r) => r.parent === driver.pid && r.comm.startsWith("tindra-markdown"));
    if (!appProcess) throw new Error("the application process was not found");
    return await run({ sync, async, work, appPid: appProcess.pid });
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

// ---------------------------------------------------------------------------------------------
// Page scripts (WebDriver runs them as function bodies; the last argument of an async one is
// its callback).

const OPEN_FILE = `
  const [file, done] = arguments;
  const started = performance.now();
  window.__TINDRA__.invoke("test.queue_dialog_answers", { answers: [file] }).then(() => {
    const button = [...document.querySelectorAll("header button")].find((b) => b.textContent.includes("Open File"));
    button.click();
    // A long page draws only the blocks near the view, so the whole document is there once the
    // article stops being busy, not once its last heading is drawn.
    const poll = () => {
      const article = document.querySelector("article.markdown-body");
      const complete = article && article.getAttribute("aria-busy") === "false" && article.textContent.length > 0;
      if (complete && document.querySelector(".cm-content")) {
        requestAnimationFrame(() => done({ ms: performance.now() - started, chars: article.textContent.length }));
      } else {
        setTimeout(poll, 20);
      }
    };
    poll();
  }, (error) => done({ error: String(error) }));
`;

// Puts the caret right after the marker word and focuses the editor.
const PLACE_CARET = `
  const [marker] = arguments;
  const content = document.querySelector(".cm-content");
  const view = content && content.cmTile && content.cmTile.root && content.cmTile.root.view;
  if (!view) return { error: "the editor's view is not reachable" };
  const at = view.state.doc.toString().indexOf(marker + " ");
  if (at < 0) return { error: "the marker is not in the editor" };
  view.focus();
  view.dispatch({ selection: { anchor: at + marker.length } });
  return { at };
`;

const KEYSTROKE = `
  const [expected, done] = arguments;
  const article = document.querySelector("article.markdown-body");
  let finished = false;
  const holds = (node) => {
    const text = node.nodeType === Node.TEXT_NODE ? node.data : node.textContent;
    return text !== null && text.includes(expected);
  };
  const observer = new MutationObserver((records) => {
    const at = performance.now();
    if (finished) return;
    for (const record of records) {
      const nodes = record.type === "characterData" ? [record.target] : [...record.addedNodes];
      if (nodes.some(holds)) {
        finished = true;
        observer.disconnect();
        requestAnimationFrame(() => done({ dom: at - t0, frame: performance.now() - t0 }));
        return;
      }
    }
  });
  observer.observe(article, { subtree: true, childList: true, characterData: true });
  const content = document.querySelector(".cm-content");
  const view = content.cmTile.root.view;
  const before = view.state.doc.length;
  const t0 = performance.now();
  const inserted = document.execCommand("insertText", false, "x");
  if (!inserted || view.state.doc.length === before) {
    // The engine refused: make the same edit as typing would, through the editor.
    const head = view.state.selection.main.head;
    view.dispatch({ changes: { from: head, insert: "x" }, selection: { anchor: head + 1 }, userEvent: "input.type" });
  }
  setTimeout(() => {
    if (finished) return;
    finished = true;
    observer.disconnect();
    done({ error: "the preview never showed the keystroke", text: article.textContent.slice(0, 200) });
  }, 240000);
`;

// ---------------------------------------------------------------------------------------------

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const ms = (v) => `${v.toFixed(1)} ms`;

const summary = [];
for (const { label, bytes, keystrokes } of SIZES) {
  const text = generate(bytes);
  await withApplication(async ({ sync, async, work, appPid }) => {
    const file = path.join(work, `generated-${label.replace(" ", "")}.md`);
    writeFileSync(file, text);
    const lines = text.split("\n").length;
    if (bytes >= 5 * 1024 * 1024) printMemory("with an empty window", appPid);

    const opened = await async(OPEN_FILE, file);
    if (opened.error) throw new Error(opened.error);
    console.log(
      `${label}: ${Buffer.byteLength(text)} bytes, ${lines} lines; opened and rendered in ${ms(opened.ms)} ` +
        `(${opened.chars} characters of rendered text)`,
    );
    const caret = await sync(PLACE_CARET, MARKER);
    if (caret.error) throw new Error(caret.error);
    await sleep(500);

    const results = [];
    for (let k = 1; k <= keystrokes; k++) {
      const r = await async(KEYSTROKE, `${MARKER}${"x".repeat(k)} `);
      if (r.error) throw new Error(`${label}, keystroke ${k}: ${r.error} (${r.text ?? ""})`);
      results.push(r);
      await sleep(300);
    }
    const dom = results.map((r) => r.dom);
    const frame = results.map((r) => r.frame);
    console.log(
      `${label}: keystroke to preview DOM   median ${ms(median(dom))}  (min ${ms(Math.min(...dom))}, max ${ms(Math.max(...dom))}, n=${dom.length})`,
    );
    console.log(
      `${label}: keystroke to next frame    median ${ms(median(frame))}  (min ${ms(Math.min(...frame))}, max ${ms(Math.max(...frame))})`,
    );
    summary.push({ label, dom: median(dom), frame: median(frame) });
    if (bytes >= 5 * 1024 * 1024) printMemory(`with the ${label} document open`, appPid);
  });
}
console.log("keystroke: medians  " + summary.map((s) => `${s.label}: ${ms(s.dom)} (frame ${ms(s.frame)})`).join("   "));
