// Downloaded documents and malformed calls cannot break the editor: pictures naming device
// files, a path with a NUL in it, a request nested a hundred thousand levels deep and a document
// that tries to paint over the window. After each, the window still shows its interface, another
// document still saves, and the program still quits when its window is closed.

import { execFileSync } from "node:child_process";
import { linkSync, readFileSync } from "node:fs";
import path from "node:path";
import { describe, expect, test } from "vitest";
import { type App, sleep, useApp, xdotool } from "./harness";
import { activeTab, editorText, focusEditorEnd, folderFor, openFromTopBar, previewText, put, tabs, typeText, waitFor } from "./page";

/** The application's own process (the driver's child), or undefined once it has ended. */
function appProcess(a: App): number | undefined {
  const out = execFileSync("ps", ["-o", "pid=,comm=", "--ppid", String(a.driverPid)], { encoding: "utf8" });
  const line = out.split("\n").find((l) => /tindra-markdown/.test(l));
  return line ? Number(line.trim().split(/\s+/)[0]) : undefined;
}

/** Another document, edited and saved with the toolbar's Save: the text must reach the disk. */
async function anotherDocumentSaves(a: App, folder: string): Promise<void> {
  const file = put(path.join(folderFor(a, folder), "other.md"), "# Other\n");
  await openFromTopBar(a, file);
  await focusEditorEnd(a);
  await typeText(a, "saved");
  await a.browser.execute(() => (document.querySelector('button[aria-label^="Save"]') as HTMLElement).click());
  await waitFor("the save to reach the disk", async () => readFileSync(file, "utf8") === "# Other\nsaved", 10_000);
}

/** The interface is on screen: the top bar and the tab bar are there. */
async function interfaceShown(a: App): Promise<boolean> {
  return a.browser.execute(
    () => document.documentElement.dataset.ready === "true" && document.querySelector("header") !== null,
  );
}

describe("documents nested too deeply for the rendering chain", () => {
  const app = useApp("hostile-deep");

  const documents = [
    { form: "12,000 nested div elements", text: `# Deep\n\n${"<div>".repeat(12_000)}x${"</div>".repeat(12_000)}\n` },
    { form: "2,000 nested block quotes", text: `# Deep\n\n${"> ".repeat(2_000)}quoted\n` },
    { form: "1,000 levels of nested emphasis", text: `# Deep\n\n${"*a ".repeat(1_000)}x${" a*".repeat(1_000)}\n` },
  ];

  test.each(documents)("$form: only the preview gives way, the editor and the window go on, also after a restart", async ({ form, text }) => {
    const a = app();
    const file = put(path.join(folderFor(a, form.replace(/[ ,]/g, "-")), "deep.md"), text);
    await openFromTopBar(a, file);
    // Either the page or, in its place, the notice; never an empty window.
    await waitFor(
      "the preview's page or its notice",
      async () => {
        const shown = await previewText(a);
        return shown === "This document is too complex to preview." || shown?.includes("Deep");
      },
      30_000,
    );
    expect(await interfaceShown(a)).toBe(true);

    await anotherDocumentSaves(a, `${form.replace(/[ ,]/g, "-")}-other`);

    // The session brings the deep document back; the window shows all the same.
    await a.restart();
    await sleep(3_000);
    expect(await interfaceShown(a)).toBe(true);
    expect((await tabs(a)).some((tab) => tab.name === "deep.md")).toBe(true);
  });
});

describe("documents built to be slow to render", () => {
  const app = useApp("hostile-slow");

  const documents = [
    { form: "3,000 nested block quotes", text: `# Slow\n\n${"> ".repeat(3_000)}quoted\n`, overLimit: false },
    {
      form: "1,000 levels of nested lists",
      text: `# Slow\n\n${Array.from({ length: 1_000 }, (_, level) => `${"  ".repeat(level)}- level ${level}`).join("\n")}\n`,
      overLimit: true,
    },
  ];

  test.each(documents)("$form: typing goes on while the page renders, and a page over the time limit gives way", async ({ form, text, overLimit }) => {
    const a = app();
    const folder = form.replace(/[ ,]/g, "-");
    const file = put(path.join(folderFor(a, folder), "slow.md"), text);
    await openFromTopBar(a, file);

    // The editor takes keys while the preview is still at work on the page (or has given up).
    await focusEditorEnd(a);
    await typeText(a, "typed");
    await waitFor("the typed word in the editor", async () => (await editorText(a))?.trimEnd().endsWith("typed"));
    if (overLimit) expect(await previewText(a)).toBe("");

    const outcome = await waitFor(
      "the preview's page or its notice",
      async () => {
        const shown = await previewText(a);
        if (shown === "This document is too complex to preview.") return "notice";
        return shown?.includes("Slow") ? "page" : null;
      },
      60_000,
    );
    if (overLimit) expect(outcome).toBe("notice");
    expect(await interfaceShown(a)).toBe(true);
    await anotherDocumentSaves(a, `${folder}-other`);

    const pid = appProcess(a);
    await a.restart();
    expect(() => process.kill(pid!, 0)).toThrow();
  });
});

describe("a document whose pictures name device files", () => {
  const app = useApp("hostile-devices");

  test("neither stalls saving nor keeps the program from quitting", async () => {
    const a = app();
    const folder = folderFor(a, "devices");
    const up = "../".repeat(folder.split("/").length + 2);
    const pictures = ["ptmx", "ptmx", "ptmx", "ptmx", "ptmx", "zero"].map((device, n) => `![d${n}](${up}dev/${device}?${n})`);
    const file = put(path.join(folder, "devices.md"), `# Devices\n\n${pictures.join("\n\n")}\n`);
    await openFromTopBar(a, file);
    await waitFor("the preview", async () => (await previewText(a))?.includes("Devices"));
    // Time for the pictures' requests to reach the host.
    await sleep(1_000);

    await anotherDocumentSaves(a, "devices-other");
    expect(await interfaceShown(a)).toBe(true);

    const pid = appProcess(a);
    expect(pid).toBeDefined();
    await a.restart();
    // The old process ended when its window closed (restart waits for that, then ends it
    // forcibly; a forced end would leave this pid alive until then).
    expect(() => process.kill(pid!, 0)).toThrow();
  });
});

describe("malformed calls", () => {
  const app = useApp("hostile-calls");

  test("a path with a NUL in it is refused and writes nothing, not even the file before the NUL", async () => {
    const a = app();
    const folder = folderFor(a, "nul");
    const victim = put(path.join(folder, "victim.conf"), "keep = true\n");
    // A second hard link: a file the atomic write would have to write in place.
    linkSync(victim, path.join(folder, "victim-link.conf"));
    const answer = await a.invoke("write_file", { path: `${victim}\u0000.md`, content: "overwritten" });
    expect(answer.err).toMatch(/NUL/);
    expect(readFileSync(victim, "utf8")).toBe("keep = true\n");
  });

  test("a request nesting 100,000 arrays is answered with an error and the host keeps running", async () => {
    const a = app();
    const refused = await a.browser.executeAsync((done: (result: string) => void) => {
      const deep = "[".repeat(100_000) + "]".repeat(100_000);
      const text = `{"cmd":"path.join","args":{"paths":${deep}}}`;
      const channel = (window as unknown as { webkit: { messageHandlers: { tindra: { postMessage(t: string): Promise<unknown> } } } })
        .webkit.messageHandlers.tindra;
      channel.postMessage(text).then(
        () => done("answered"),
        (error: unknown) => done(`refused: ${String(error)}`),
      );
    });
    expect(refused).toMatch(/^refused: .*nested too deeply/);
    expect(await a.call("app.name")).toBe("Tindra Markdown");
    expect(await interfaceShown(a)).toBe(true);
    await anotherDocumentSaves(a, "nesting-other");
  });
});

describe("a document that tries to paint over the window", () => {
  const app = useApp("hostile-overlay");

  test("stays inside the preview: a click on the top bar reaches the top bar", async () => {
    const a = app();
    const cover =
      '<div style="position:fixed;inset:0;z-index:2147483647;background:rgba(220,0,0,0.35)">COVER</div>';
    const file = put(path.join(folderFor(a, "overlay"), "overlay.md"), `# Overlay\n\n${cover}\n\nAfter.\n`);
    await openFromTopBar(a, file);
    await waitFor("the cover in the preview", async () => (await previewText(a))?.includes("COVER"));
    await a.screenshot("hostile-overlay");

    const target = await a.browser.execute(() => {
      const button = [...document.querySelectorAll("header button")].find((b) => b.textContent?.includes("New File"))!;
      const rect = button.getBoundingClientRect();
      const x = rect.left + rect.width / 2;
      const y = rect.top + rect.height / 2;
      return { x, y, hit: button.contains(document.elementFromPoint(x, y)) };
    });
    expect(target.hit).toBe(true);

    // A real click at that point, as a person's would be.
    const window = a.window();
    const before = (await tabs(a)).length;
    xdotool("mousemove", String(Math.round(window.x + target.x)), String(Math.round(window.y + target.y)));
    await sleep(100);
    xdotool("click", "1");
    await waitFor("the new Untitled tab", async () => (await tabs(a)).length === before + 1);
    expect((await activeTab(a))?.name).toBe("Untitled");
  });
});
