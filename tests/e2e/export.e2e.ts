// The three single-document exports on the real program: the file dialogs answered through the
// test seam, the print dialog accepted into a PDF file, and every Word file opened by LibreOffice.

import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import JSZip from "jszip";
import { describe, expect, test } from "vitest";
import { type App, buildDir, endProcessTree, sleep, useApp, xdotool } from "./harness";
import { focusEditorEnd, folderFor, openFromTopBar, put, typeText, waitFor } from "./page";

const EXPORT_BUTTON = 'button[aria-haspopup="menu"]';

/** Opens the document toolbar's export menu and chooses `entry`. */
async function chooseExport(a: App, entry: string, screenshot?: string): Promise<void> {
  await a.browser.$(EXPORT_BUTTON).click();
  const item = a.browser.$(`[role="menuitem"]*=${entry}`);
  await item.waitForClickable({ timeout: 5_000 });
  if (screenshot) await a.screenshot(screenshot);
  await item.click();
}

/** The file once it exists and has stopped growing. */
async function finishedFile(file: string, timeoutMs = 30_000): Promise<Buffer> {
  let last = -1;
  await waitFor(`${path.basename(file)} to be written`, async () => {
    if (!existsSync(file)) return false;
    const size = statSync(file).size;
    const settled = size > 0 && size === last;
    last = size;
    return settled;
  }, timeoutMs);
  return readFileSync(file);
}

async function toastText(a: App): Promise<string | null> {
  return a.browser.execute(() => document.querySelector('[role="status"], [role="alert"]')?.textContent ?? null);
}

/** Runs LibreOffice on `file` (or every file of a list) with a profile of its own; the converted files land in `outDir`. */
function libreOffice(file: string | string[], format: string, outDir: string): void {
  const profile = mkdtempSync(path.join(tmpdir(), "tindra-lo-"));
  try {
    execFileSync(
      "soffice",
      [`-env:UserInstallation=file://${profile}`, "--headless", "--norestore", "--convert-to", format, "--outdir", outDir, ...[file].flat()],
      { timeout: 180_000, stdio: "pipe", env: { ...process.env, HOME: profile } },
    );
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
}

describe("single-document export", () => {
  const app = useApp("export");

  test("HTML holds the unsaved edits and none of the document's hostile HTML", async () => {
    const a = app();
    const folder = folderFor(a, "html");
    const file = put(
      path.join(folder, "notes.md"),
      [
        "# Notes",
        "",
        '<script>document.title = "owned"</script>',
        "",
        '<img src="x.png" onerror="alert(1)"> <a href="javascript:alert(2)" onclick="alert(3)">bad link</a>',
        "",
        "[md link](javascript:alert(4)) <iframe src=\"https://example.com\"></iframe> <style>body{display:none}</style>",
        "",
        "- [x] ticked",
        "",
        "Last line",
      ].join("\n"),
    );
    await openFromTopBar(a, file);
    await focusEditorEnd(a);
    await typeText(a, " zq7");

    const target = path.join(folder, "out", "exported.html");
    put(path.join(folder, "out", ".keep"), "");
    await a.call("test.queue_dialog_answers", { answers: [target] });
    await chooseExport(a, "Export as HTML", "export-menu");
    const page = (await finishedFile(target)).toString("utf8");

    const requests = await a.call<Array<Record<string, unknown>>>("test.dialog_requests");
    expect(requests.at(-1)).toMatchObject({ title: "Export HTML", defaultPath: "notes.html" });
    expect(page.startsWith("<!doctype html>\n")).toBe(true);
    expect(page).toContain("<title>notes.md</title>");
    expect(page).toContain("Last line zq7");
    expect(page).toContain("bad link");
    expect(page).toMatch(/<input type="checkbox" disabled="" checked=""\/>/);
    expect(page).not.toMatch(/<script|<iframe|<object|<embed|<link|javascript:|\son[a-z]+=/i);
    // The export's own stylesheet is the only one.
    expect(page.match(/<style/g)).toHaveLength(1);
    expect(await toastText(a)).toBeFalsy();
  });

  test("PDF prints only the document, with its title and the date on every page", async () => {
    const a = app();
    const folder = folderFor(a, "pdf");
    const paragraphs = Array.from({ length: 90 }, (_, i) => `Paragraph ${i + 1} of the long report, written to fill several pages.`);
    const file = put(path.join(folder, "long report.md"), `# Long report\n\n${paragraphs.join("\n\n")}\n`);
    await openFromTopBar(a, file);

    const pdf = path.join(folder, "printed.pdf");
    await a.call("test.set_print_output", { path: pdf });
    await chooseExport(a, "Export as PDF");
    await finishedFile(pdf, 60_000);

    const date = await a.browser.execute(() =>
      new Intl.DateTimeFormat(undefined, { year: "numeric", month: "short", day: "numeric" }).format(new Date()),
    );
    const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [pdf], { encoding: "utf8" }))![1]);
    expect(pages).toBeGreaterThan(1);
    for (let page = 1; page <= pages; page++) {
      const text = execFileSync("pdftotext", ["-layout", "-f", String(page), "-l", String(page), pdf, "-"], { encoding: "utf8" });
      // Once in the header and once in the footer.
      expect(text.split("long report.md").length - 1, `titles on page ${page}`).toBe(2);
      expect(text.split(date).length - 1, `dates on page ${page}`).toBe(2);
    }
    const all = execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" });
    expect(all).toContain("Paragraph 1 of the long report");
    expect(all).toContain("Paragraph 90 of the long report");
    // The interface itself is not printed.
    expect(all).not.toContain("Export as HTML");
    expect(all).not.toContain("Open Folder");
    expect(await toastText(a)).toBeFalsy();
  });

  test("the view that prints runs no script and fetches nothing, whatever the page holds", async () => {
    const a = app();
    const requests: string[] = [];
    const server = createServer((request, response) => {
      requests.push(request.url ?? "");
      response.end("x");
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    const origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
    try {
      const pdf = path.join(folderFor(a, "hostile-print"), "hostile.pdf");
      await a.call("test.set_print_output", { path: pdf });
      const html = [
        "<!doctype html><html><head>",
        `<link rel="stylesheet" href="${origin}/style.css">`,
        `<meta http-equiv="refresh" content="0; url=${origin}/refresh">`,
        "</head><body>",
        `<script>fetch("${origin}/script"); document.body.append("SCRIPT RAN")</script>`,
        `<img src="${origin}/picture.png" onerror="this.after('HANDLER RAN')">`,
        `<iframe src="${origin}/frame"></iframe>`,
        "<p>Printed text</p>",
        "</body></html>",
      ].join("\n");
      expect(await a.call("print.html", { html, title: "hostile.md", subtitle: "today" })).toBe(true);
      const text = execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" });
      expect(text).toContain("Printed text");
      expect(text).not.toMatch(/SCRIPT RAN|HANDLER RAN/);
      // A request in flight would have arrived by now.
      await new Promise((resolve) => setTimeout(resolve, 1_000));
      expect(requests).toEqual([]);
    } finally {
      server.close();
    }
  });

  test("Word takes the picture beside the document, and LibreOffice opens the file", async () => {
    const a = app();
    const folder = folderFor(a, "docx");
    execFileSync("convert", ["-size", "1200x800", "xc:#3366cc", path.join(folder, "chart.png")]);
    const file = put(
      path.join(folder, "report.md"),
      [
        "# Quarterly report",
        "",
        "Intro with **bold** and `code`.",
        "",
        "![the chart](chart.png)",
        "",
        "![missing picture](gone.png)",
        "",
        "| Region | Sales |",
        "|---|---|",
        "| North | 12 |",
        "",
        "1. first step",
        "2. second step",
        "",
        "- [x] checked task",
        "",
        "> quoted remark",
      ].join("\n"),
    );
    await openFromTopBar(a, file);

    const out = path.join(folder, "out");
    const target = path.join(out, "report.docx");
    put(path.join(out, ".keep"), "");
    await a.call("test.queue_dialog_answers", { answers: [target] });
    await chooseExport(a, "Export as Word (.docx)");
    const bytes = await finishedFile(target, 60_000);

    const requests = await a.call<Array<Record<string, unknown>>>("test.dialog_requests");
    expect(requests.at(-1)).toMatchObject({ title: "Export Word document", defaultPath: "report.docx" });
    const zip = await JSZip.loadAsync(bytes);
    expect(Object.keys(zip.files).filter((name) => name.startsWith("word/media/"))).toHaveLength(1);
    const body = await zip.file("word/document.xml")!.async("string");
    expect(body).toContain(`<wp:extent cx="${600 * 9525}" cy="${400 * 9525}"/>`);

    libreOffice(target, "txt:Text", out);
    const text = readFileSync(path.join(out, "report.txt"), "utf8");
    for (const expected of ["Quarterly report", "Intro with bold and code.", "missing picture", "Region", "North", "first step", "second step", "☑ checked task", "quoted remark"]) {
      expect(text).toContain(expected);
    }
    libreOffice(target, "pdf", out);
    const images = execFileSync("pdfimages", ["-list", path.join(out, "report.pdf")], { encoding: "utf8" });
    expect(images.trim().split("\n").length - 2, "pictures in LibreOffice's rendering").toBe(1);
    expect(readdirSync(out)).toEqual(expect.arrayContaining(["report.docx", "report.txt", "report.pdf"]));
  });
});

describe("batch export", () => {
  const app = useApp("batch-export");

  test("a folder with two files of the same name goes to Word, flat, with both outputs kept", async () => {
    const a = app();
    const folder = folderFor(a, "vault");
    put(path.join(folder, "a", "notes.md"), "# Notes of A\n\nFirst folder's notes.\n");
    put(path.join(folder, "b", "notes.md"), "# Notes of B\n\nSecond folder's notes.\n");
    const filler = Array.from({ length: 40 }, (_, i) => `Paragraph ${i + 1} with **bold** and a [link](https://example.com).`).join("\n\n");
    for (let i = 1; i <= 20; i++) put(path.join(folder, "c", "deep", `chapter ${String(i).padStart(2, "0")}.md`), `# Chapter ${i}\n\n${filler}\n`);
    const out = folderFor(a, "exports");

    await a.call("test.queue_dialog_answers", { answers: [folder] });
    await a.browser.$("header").$("button*=Open Folder").click();
    await waitFor("the folder's tree", () => a.browser.$(`aside [role="tree"][aria-label="vault"]`).isExisting());

    await a.browser.keys(["\uE009", "k"]);
    await typeText(a, "batch");
    await a.browser.keys(["\uE007"]);
    const dialog = a.browser.$('[role="dialog"]*=Batch Export');
    await dialog.waitForExist({ timeout: 5_000 });
    await dialog.$('[role="radiogroup"][aria-label="What to export"] [title="Current folder"]').click();
    await dialog.$('[role="radiogroup"][aria-label="Format"] [title="Word (.docx)"]').click();

    // Every label the button shows during the run, however quickly it passes.
    await a.browser.execute(() => {
      const seen: string[] = [];
      (window as unknown as { batchLabels: string[] }).batchLabels = seen;
      new MutationObserver(() => {
        const button = [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent?.startsWith("Export"));
        const label = button?.textContent ?? "";
        if (label !== seen.at(-1)) seen.push(label);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    });
    await a.call("test.queue_dialog_answers", { answers: [`${out}/`] });
    await dialog.$("button=Export").click();
    const busy = await waitFor("the busy button", async () => {
      const label = await a.browser.execute(
        () => [...document.querySelectorAll('[role="dialog"] button')].find((b) => b.textContent?.startsWith("Exporting"))?.textContent ?? "",
      );
      return /^Exporting… \d+ \/ 22$/.test(label) ? label : null;
    }, 30_000).catch(() => null);
    // A run that outpaces the polling leaves no picture of it; the labels below still tell.
    if (busy) await a.screenshot("batch-export-busy");
    await waitFor("the result", async () => (await dialog.$('[role="status"]').getText().catch(() => "")) === "Exported 22 files.", 120_000);
    await a.screenshot("batch-export-done");

    const labels = await a.browser.execute(() => (window as unknown as { batchLabels: string[] }).batchLabels);
    expect(labels).toContain("Exporting… 1 / 22");
    expect(labels.at(-1)).toBe("Export");
    const written = readdirSync(out).sort();
    expect(written).toHaveLength(22);
    expect(written).toEqual(expect.arrayContaining(["notes.docx", "notes (2).docx", "chapter 01.docx", "chapter 20.docx"]));
    const bodyOf = async (name: string) =>
      (await JSZip.loadAsync(readFileSync(path.join(out, name)))).file("word/document.xml")!.async("string");
    expect(await bodyOf("notes.docx")).toContain("First folder");
    expect(await bodyOf("notes (2).docx")).toContain("Second folder");

    // Every file written must open in a real word processor.
    const converted = folderFor(a, "converted");
    libreOffice(written.map((name) => path.join(out, name)), "txt:Text", converted);
    expect(readdirSync(converted)).toHaveLength(22);
    expect(readFileSync(path.join(converted, "notes (2).txt"), "utf8")).toContain("Second folder's notes.");
    expect(readFileSync(path.join(converted, "chapter 20.txt"), "utf8")).toContain("Paragraph 40 with bold and a link.");
  });
});

/** The first visible window that matches all of `args`, or null while there is none. */
function visibleWindow(...args: string[]): string | null {
  try {
    return xdotool("search", "--all", "--onlyvisible", ...args).split("\n")[0] || null;
  } catch {
    return null;
  }
}

describe("the shipped program's print dialog", () => {
  test("a person prints a new document to a PDF file with its title on every page", async () => {
    const scratch = mkdtempSync(path.join(tmpdir(), "tindra-shipped-print-"));
    const home = path.join(scratch, "home");
    const work = path.join(scratch, "work");
    mkdirSync(home);
    mkdirSync(work);
    // The print-to-file destination proposes the working folder.
    const child = spawn(path.join(buildDir, "tindra-markdown"), [], {
      cwd: work,
      env: { ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, "data"), XDG_CACHE_HOME: path.join(home, "cache"), XDG_CONFIG_HOME: path.join(home, "config") },
      stdio: "ignore",
    });
    try {
      const window = await waitFor("the window", async () => visibleWindow("--pid", String(child.pid), "--name", "^Tindra Markdown$"), 30_000);
      // Places in the 1280 × 820 window: New File in the top bar, then the document toolbar's
      // export button and the menu's second entry. The interface may still be loading when the
      // window shows, so the person tries again when no dialog comes.
      const click = async (x: number, y: number) => {
        xdotool("mousemove", "--window", window, String(x), String(y), "click", "1");
        await sleep(1_000);
      };
      let dialog = "";
      for (let attempt = 0; attempt < 3 && !dialog; attempt++) {
        await sleep(2_000);
        await click(762, 21);
        await click(1257, 100);
        await click(1153, 174);
        dialog = await waitFor("the print dialog", async () => visibleWindow("--pid", String(child.pid), "--name", "^Print$"), 10_000).catch(() => "");
      }
      expect(dialog, "the print dialog").not.toBe("");
      await sleep(1_000);
      xdotool("windowfocus", "--sync", dialog);
      // The only printer here is "Print to File": choose it and print.
      xdotool("key", "--clearmodifiers", "Down");
      await sleep(500);
      xdotool("key", "--clearmodifiers", "Return");

      const pdf = path.join(work, "Untitled.pdf");
      await finishedFile(pdf, 30_000);
      const text = execFileSync("pdftotext", [pdf, "-"], { encoding: "utf8" });
      // The header, the document's heading and the footer.
      expect(text.split("Untitled").length - 1).toBe(3);
      expect(text).toContain("Start writing your Markdown here…");
      expect(text).not.toContain("Open Folder");
    } finally {
      if (child.pid !== undefined) await endProcessTree(child.pid);
      rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    }
  });
});
