import JSZip from "jszip";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, removeFakeHost, type FakeHost } from "../test/fakeHost";
import { useDocumentStore, type DocumentRecord } from "../stores/documentStore";
import { registerPendingEdits } from "../stores/pendingEdits";
import { createExportActions } from "./exportActions";

let host: FakeHost;
let errors: string[];
let unregister: (() => void) | undefined;

beforeEach(() => {
  host = installFakeHost();
  errors = [];
  useDocumentStore.setState({ documents: [], activeId: null });
});
afterEach(() => {
  unregister?.();
  unregister = undefined;
  removeFakeHost();
});

function open(name: string, path: string | null, content: string): DocumentRecord {
  const store = useDocumentStore.getState();
  const id = path === null ? store.createDocument(name, content) : store.openDocument(path, name, content);
  return useDocumentStore.getState().documents.find((record) => record.id === id)!;
}

const actions = () => createExportActions((message) => errors.push(message));
const written = () => host.calls.filter((call) => call.command === "fs.write_file");
const decoded = (call: { args: Record<string, unknown> }) => Buffer.from(String(call.args.data), "base64");

describe("the exports' save dialogs", () => {
  it.each([
    ["exportHtml", "notes.md", { title: "Export HTML", defaultPath: "notes.html", filters: [{ name: "HTML", extensions: ["html"] }] }],
    ["exportHtml", "Untitled", { title: "Export HTML", defaultPath: "Untitled.html", filters: [{ name: "HTML", extensions: ["html"] }] }],
    ["exportHtml", ".notes", { title: "Export HTML", defaultPath: ".notes.html", filters: [{ name: "HTML", extensions: ["html"] }] }],
    ["exportDocx", "notes.md", { title: "Export Word document", defaultPath: "notes.docx", filters: [{ name: "DOCX", extensions: ["docx"] }] }],
  ] as const)("%s of %s asks with %j", async (action, name, dialog) => {
    host.respond("dialog.save", () => null);
    await actions()[action](open(name, null, "# Hi"));
    expect(host.calls.find((call) => call.command === "dialog.save")?.args).toEqual(dialog);
    // Cancelled: nothing written and nothing reported.
    expect(written()).toHaveLength(0);
    expect(errors).toEqual([]);
  });
});

describe("exportHtml", () => {
  it("writes the page with the editor's latest text, also what it has not reported yet", async () => {
    const record = open("notes.md", "/w/notes.md", "# Saved");
    unregister = registerPendingEdits(() => useDocumentStore.getState().setContent(record.id, "# Typed just now"));
    host.respond("dialog.save", () => "/out/notes.html");
    await actions().exportHtml(record);
    const [write] = written();
    expect(write.args.path).toBe("/out/notes.html");
    const page = decoded(write).toString("utf8");
    expect(page).toMatch(/^<!doctype html>\n/);
    expect(page).toContain("<title>notes.md</title>");
    expect(page).toContain('<h1 id="user-content-typed-just-now">Typed just now</h1>');
    expect(page).not.toContain('<div class="print-running');
  });

  it.each([
    ["the dialog", "dialog.save"],
    ["the write", "fs.write_file"],
  ])("reports a failure of %s as the toast Export failed.", async (_, command) => {
    host.respond("dialog.save", () => "/out/a.html");
    host.fail(command, "denied");
    await actions().exportHtml(open("a.md", "/w/a.md", "x"));
    expect(errors).toEqual(["Export failed."]);
  });
});

describe("exportPdf", () => {
  it("hands the page, its title and today's date for the running lines to the host's print dialog", async () => {
    host.respond("print.html", () => true);
    await actions().exportPdf(open("a<b>.md", "/w/a.md", "Body text"));
    const call = host.calls.find((entry) => entry.command === "print.html")!;
    expect(call.args.title).toBe("a<b>.md");
    expect(call.args.subtitle).toBe(new Intl.DateTimeFormat(undefined, { year: "numeric", month: "short", day: "numeric" }).format(new Date()));
    const html = String(call.args.html);
    expect(html).toContain("<title>a&lt;b&gt;.md</title>");
    expect(html).toContain("<p>Body text</p>");
    // The host prints the running lines on every page; the page's own would print once more.
    expect(html).not.toContain('<div class="print-running');
    expect(errors).toEqual([]);
  });

  it("reports a failed print as the toast Export failed.", async () => {
    host.fail("print.html", "Printing failed: no printer");
    await actions().exportPdf(open("a.md", null, "x"));
    expect(errors).toEqual(["Export failed."]);
  });

  it("shows nothing when the print dialog was cancelled", async () => {
    host.respond("print.html", () => false);
    await actions().exportPdf(open("a.md", null, "x"));
    expect(errors).toEqual([]);
  });
});

describe("exportDocx", () => {
  it("writes a Word file that takes pictures from the document's folder", async () => {
    host.respond("dialog.save", () => "/out/a.docx");
    host.respond("fs.read_file", (args) => {
      expect(args.path).toBe("/w/docs/img/p.gif");
      return Buffer.from([71, 73, 70, 56, 57, 97, 10, 0, 5, 0, 0, 0, 0]).toString("base64");
    });
    await actions().exportDocx(open("a.md", "/w/docs/a.md", "Text ![p](img/p.gif)"));
    const zip = await JSZip.loadAsync(decoded(written()[0]));
    expect(Object.keys(zip.files).some((name) => name.startsWith("word/media/"))).toBe(true);
    expect(errors).toEqual([]);
  });

  it("reports a failed write as the toast Export failed.", async () => {
    host.respond("dialog.save", () => "/out/a.docx");
    host.fail("fs.write_file", "disk full");
    await actions().exportDocx(open("a.md", null, "x"));
    expect(errors).toEqual(["Export failed."]);
  });
});

describe("without the native host", () => {
  it.each([
    ["exportHtml", "notes.html", "text/html"],
    ["exportDocx", "notes.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"],
  ] as const)("%s offers %s as a download", async (action, fileName, type) => {
    const record = open("notes.md", "/w/notes.md", "# Hi");
    removeFakeHost();
    const blobs: Blob[] = [];
    const created = vi.spyOn(URL, "createObjectURL").mockImplementation((blob) => {
      blobs.push(blob as Blob);
      return "blob:export";
    });
    const downloads: string[] = [];
    const clicked = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
      downloads.push(this.download);
    });
    try {
      await actions()[action](record);
      expect(downloads).toEqual([fileName]);
      expect(blobs[0].type).toBe(type);
      expect(errors).toEqual([]);
    } finally {
      created.mockRestore();
      clicked.mockRestore();
    }
  });

  it("reports a print that cannot start as the toast Export failed.", async () => {
    const record = open("notes.md", null, "x");
    removeFakeHost();
    await actions().exportPdf(record);
    expect(errors).toEqual(["Export failed."]);
    expect(document.querySelector("iframe")).toBeNull();
  });
});
