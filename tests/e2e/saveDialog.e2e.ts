// The real save dialog of the system, not the test's queued answers: a name typed without an
// extension is saved under the filter's extension.

import { existsSync, readFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, test } from "vitest";
import { sleep, useApp, xdotool } from "./harness";
import { focusEditorEnd, folderFor, tabs, typeText, waitFor } from "./page";

/** The visible window titled `title`, or "" while there is none. */
function windowTitled(title: string): string {
  try {
    return xdotool("search", "--onlyvisible", "--name", `^${title}$`).split("\n")[0] ?? "";
  } catch {
    return "";
  }
}

describe("the system's save dialog", () => {
  const app = useApp("save-dialog");

  test("a name typed without an extension is saved with the filter's extension", async () => {
    const a = app();
    const folder = folderFor(a, "typed-name");
    await a.browser.$("header").$("button*=New File").click();
    await waitFor("the Untitled tab", async () => (await tabs(a)).length === 1);
    await focusEditorEnd(a);
    await typeText(a, "kept");
    // No answer is queued, so the real dialog opens.
    await a.browser.execute(() => (document.querySelector('button[aria-label^="Save"]') as HTMLElement).click());
    const dialog = await waitFor("the save dialog", async () => windowTitled("Save Markdown file"), 15_000);
    await sleep(500);
    xdotool("windowfocus", "--sync", dialog);
    // The name field takes a whole path; select what it proposes and type over it.
    xdotool("key", "--clearmodifiers", "ctrl+a");
    xdotool("type", "--delay", "20", path.join(folder, "field notes"));
    xdotool("key", "--clearmodifiers", "Return");

    const file = path.join(folder, "field notes.md");
    await waitFor("the file under the completed name", async () => existsSync(file), 10_000);
    expect(readFileSync(file, "utf8")).toBe("# Untitled\n\nStart writing your Markdown here…\nkept");
    await waitFor("the renamed tab", async () => (await tabs(a))[0]?.name === "field notes.md");
  });
});
