// The shipped program: it carries the whole interface inside itself, so a copy alone in an empty
// folder starts and shows its window, and it contains none of the test build's seams.

import { spawn } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { buildDir, endProcessTree, sleep, xdotool } from "./harness";

const shipped = path.join(buildDir, "tindra-markdown");
const scratch = mkdtempSync(path.join(tmpdir(), "tindra-shipped-"));

// The program may still be writing its last files as it ends: removing is retried.
afterAll(() => rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }));

describe("the shipped program", () => {
  it("contains no test seam", () => {
    const bytes = readFileSync(shipped).toString("latin1");
    for (const seam of ["test.queue_dialog_answers", "test.dialog_requests", "test.opened", "test.set_print_output"]) {
      expect(bytes.includes(seam), seam).toBe(false);
    }
    // The same names are in the test build, so the search itself works.
    expect(readFileSync(path.join(buildDir, "tindra-markdown-test")).toString("latin1")).toContain(
      "test.queue_dialog_answers",
    );
  });

  it("starts from an empty folder with nothing beside it and opens its window", async () => {
    const folder = path.join(scratch, "alone");
    const home = path.join(scratch, "home");
    mkdirSync(folder, { recursive: true });
    mkdirSync(home, { recursive: true });
    const copy = path.join(folder, "tindra-markdown");
    copyFileSync(shipped, copy);
    const child = spawn(copy, [], {
      cwd: "/",
      env: { ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, "data"), XDG_CACHE_HOME: path.join(home, "cache"), XDG_CONFIG_HOME: path.join(home, "config") },
      stdio: "ignore",
    });
    let exited: number | null = null;
    child.on("exit", (code) => (exited = code ?? -1));
    try {
      let found = "";
      for (let attempt = 0; attempt < 60 && !found; attempt++) {
        await sleep(250);
        try {
          found = xdotool("search", "--onlyvisible", "--pid", String(child.pid), "--name", "^Tindra Markdown$").trim();
        } catch {
          found = "";
        }
      }
      expect(exited).toBeNull();
      expect(found).not.toBe("");
    } finally {
      // WebKit's helpers write their caches into the scratch home as they end: the folder is
      // removed only once every one of them has gone.
      if (child.pid !== undefined) await endProcessTree(child.pid);
    }
  });
});
