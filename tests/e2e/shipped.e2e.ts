// The shipped program: it carries the whole interface inside itself, so a copy alone in an empty
// folder starts and shows its window, and it contains none of the test build's seams.

import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, describe, expect, it } from "vitest";
import { buildDir, withProgramAlone } from "./harness";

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
    const copy = path.join(folder, "tindra-markdown");
    copyFileSync(shipped, copy);
    await withProgramAlone(copy, home, (window, ended) => {
      expect(ended()).toBeNull();
      expect(window).not.toBe("");
    });
  });
});
