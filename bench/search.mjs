// The measuring half of bench/search.sh (read its header for the method). Run it through that
// script: it expects TINDRA_APP and a private X server in DISPLAY.

import { spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startApplication } from "./webdriver.mjs";

const app = process.env.TINDRA_APP;
const RUNS = 5;
const DELAY_MS = 300;
const QUERY = "quasar";
// What the panel is asked, each finding exactly the lines grep finds: the plain text (the
// default), an expression with a literal part (the host sends only the documents holding
// "quas"), one with none (the host tests the expression itself and sends only the documents it
// matches), and one with a lookahead and no literal, the one kind the host cannot test for the
// page, for which every document's text goes to the page.
const QUERIES = [
  { label: `text "${QUERY}"`, query: QUERY, regex: false },
  { label: "expression /quas.r/", query: "quas.r", regex: true },
  { label: `expression /${QUERY}|${QUERY.toUpperCase()}/`, query: `${QUERY}|${QUERY.toUpperCase()}`, regex: true },
  { label: "expression /(?=q)[q][u][a][s][a][r]/", query: "(?=q)[q][u][a][s][a][r]", regex: true },
];
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// ---------------------------------------------------------------------------------------------
// The workspace: 200 top folders, each with 3 sub-folders of 2 folders each, 2,000 folders in
// all, with 10 documents in every one of them (as bench/workspace.sh lays it out). Each document
// has about 1 KB of note-like text; every 97th holds the query once or twice, each time on a line
// of its own, so grep's lines and the panel's matches count alike and the caps are never
// reached: every file is searched.

const WORDS = (
  "orbit moon ring planet comet drift signal window harbour lantern meadow river copper " +
  "paper engine garden ledger violet summit thread beacon quartz willow ember canyon"
).split(" ");

function line(seed, words) {
  const out = [];
  for (let i = 0; i < words; i++) out.push(WORDS[(seed * 7 + i * 13 + ((i * i) % 11)) % WORDS.length]);
  return out.join(" ");
}

function documentText(n) {
  const lines = [`# Note ${n}`, ""];
  for (let i = 0; i < 14; i++) lines.push(i % 5 === 4 ? "" : `${line(n + i, 9)}.`);
  if (n % 97 === 0) lines.splice(5, 0, `A ${QUERY} appears here.`);
  if (n % 194 === 0) lines.push(`- the ${QUERY} again`);
  return `${lines.join("\n")}\n`;
}

function generate(root) {
  const folders = [];
  for (let top = 0; top < 200; top++) {
    folders.push(path.join(root, `top${top}`));
    for (let sub = 0; sub < 3; sub++) {
      folders.push(path.join(root, `top${top}`, `sub${sub}`));
      for (let deep = 0; deep < 2; deep++) folders.push(path.join(root, `top${top}`, `sub${sub}`, `deep${deep}`));
    }
  }
  let n = 0;
  for (const folder of folders) {
    mkdirSync(folder, { recursive: true });
    for (let k = 0; k < 10; k++) writeFileSync(path.join(folder, `Note ${k}.md`), documentText(n++));
  }
  return n;
}

// ---------------------------------------------------------------------------------------------
// grep

// One run of grep over the tree: its time, and the lines and files it found.
function grepOnce(tree) {
  const start = process.hrtime.bigint();
  const run = spawnSync("grep", ["-rn", QUERY, tree], { encoding: "utf8", maxBuffer: 1 << 26 });
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  const lines = run.stdout.split("\n").filter(Boolean);
  const files = new Set(lines.map((l) => l.slice(0, l.indexOf(":"))));
  return { ms, lines: lines.length, files: files.size };
}

// ---------------------------------------------------------------------------------------------
// The application

async function timeApplication(root, tree, expectedCount) {
  const { sync, async, until, end } = await startApplication(app, root);
  try {
    await async(
      `const [folder, done] = arguments;
       window.__TINDRA__.invoke("test.queue_dialog_answers", { answers: [folder] }).then(() => {
         [...document.querySelectorAll("header button")].find((b) => b.textContent.includes("Open Folder")).click();
         done();
       });`,
      tree,
    );
    await until("the tree", "return document.querySelector('aside [role=tree]') !== null");
    await sync(`[...document.querySelectorAll('aside [role=tab]')].find((t) => t.textContent.includes('Search')).click();`);
    await until("the search field", "return document.querySelector('aside input') !== null");

    // Puts `value` into the field as typing does, then resolves with the ms until the count
    // shows `expected`.
    const measure = (value, expected) =>
      async(
        `const [value, expected, done] = arguments;
         const input = document.querySelector('aside input');
         const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
         const shown = () => [...document.querySelectorAll('aside span')].some((s) => s.textContent === expected)
           && !document.querySelector('aside p')?.textContent.startsWith("Searching");
         const observer = new MutationObserver(() => {
           if (!shown()) return;
           observer.disconnect();
           done(performance.now() - start);
         });
         observer.observe(document.querySelector('aside'), { subtree: true, childList: true, characterData: true });
         const start = performance.now();
         setter.call(input, value);
         input.dispatchEvent(new Event("input", { bubbles: true }));`,
        value,
        expected,
      );

    // The host's share: every document read in batches, as the panel asks for them, and nothing
    // else. Printed to show where the time goes.
    const hostRead = (batch, contains) =>
      async(
        `const [folder, batch, contains, done] = arguments;
         const invoke = (command, args) => window.__TINDRA__.invoke(command, args);
         invoke("read_dir_tree", { path: folder }).then(async (root) => {
           const paths = [];
           const visit = (node) => node.children.forEach((child) => (child.isDir ? visit(child) : paths.push(child.path)));
           visit(root);
           const start = performance.now();
           for (let i = 0; i < paths.length; i += batch) {
             const args = { paths: paths.slice(i, i + batch) };
             if (contains) Object.assign(args, { contains, ignoreCase: true });
             await invoke("fs.read_documents", args);
           }
           done(performance.now() - start);
         });`,
        tree,
        batch,
        contains,
      );
    const reads = {};
    for (const contains of [QUERY, null]) {
      const times = [];
      for (let i = 0; i < RUNS; i++) times.push(await hostRead(256, contains));
      reads[contains ? "text required" : "all text sent"] = median(times);
    }

    // Each run of the panel right after a run of grep, so that both meet the same load of a
    // shared machine; the first round only warms up.
    const figures = {};
    for (const { label, query, regex } of QUERIES) {
      if (regex) await sync(`document.querySelector('aside button[aria-label="Regular expression"][aria-pressed="false"]')?.click();`);
      const panel = [];
      const grep = [];
      for (let i = 0; i < RUNS + 1; i++) {
        // A different query in between, so that each run is a new search of the whole tree.
        await measure(`${QUERY}zz${i}`, "No matches found.");
        grep.push(grepOnce(tree).ms);
        panel.push((await measure(query, expectedCount)) - DELAY_MS);
      }
      figures[label] = { panel: median(panel.slice(1)), grep: median(grep.slice(1)) };
    }
    return { figures, reads };
  } finally {
    await end();
  }
}

const root = mkdtempSync(path.join(tmpdir(), "tindra-search-bench-"));
try {
  const tree = path.join(root, "vault");
  const documents = generate(tree);
  grepOnce(tree); // warms the cache
  const grep = grepOnce(tree);
  const expected = `${grep.lines} ${grep.lines === 1 ? "match" : "matches"} in ${grep.files} ${grep.files === 1 ? "file" : "files"}`;
  console.log(`workspace: ${documents} documents; "${QUERY}" on ${grep.lines} lines of ${grep.files} files`);
  const { figures, reads } = await timeApplication(path.join(root, "app"), tree, expected);
  for (const [label, { panel, grep: grepMs }] of Object.entries(figures)) {
    console.log(`${label.padEnd(26)} search panel median ${panel.toFixed(1).padStart(7)} ms, grep -rn ${QUERY} median ${grepMs.toFixed(1).padStart(7)} ms; ratio ${(panel / grepMs).toFixed(2)} (goal <= 2)`);
  }
  console.log(`(medians over ${RUNS} runs; the panel showed "${expected}" each time, as grep found)`);
  for (const [label, ms] of Object.entries(reads)) console.log(`  of which the host's reads alone, ${label.padEnd(14)} median ${ms.toFixed(1).padStart(7)} ms`);
} finally {
  rmSync(root, { recursive: true, force: true });
}
