import JSZip from "jszip";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { TreeNode } from "../../bridge/commands";
import { useDocumentStore } from "../../stores/documentStore";
import { useExplorerStore } from "../../stores/explorerStore";
import { registerPendingEdits } from "../../stores/pendingEdits";
import { installFakeHost, removeFakeHost, type FakeHost } from "../../test/fakeHost";
import { useBatchExportStore } from "./batchStore";
import { runBatchExport } from "./runBatchExport";

let host: FakeHost;
let errors: string[];
let unregister: (() => void) | undefined;

beforeEach(() => {
  host = installFakeHost();
  errors = [];
  useDocumentStore.setState({ documents: [], activeId: null });
  useExplorerStore.setState({ root: null });
  useBatchExportStore.setState({ scope: "tabs", format: "html", progress: null, result: null });
  host.respond("dialog.open", () => "/out/");
  host.respond("fs.write_file", () => null);
});
afterEach(() => {
  unregister?.();
  unregister = undefined;
  removeFakeHost();
});

const run = () => runBatchExport((message) => errors.push(message));
const writes = () =>
  host.calls
    .filter((call) => call.command === "fs.write_file")
    .map((call) => ({ path: String(call.args.path), bytes: Buffer.from(String(call.args.data), "base64") }));
const file = (path: string): TreeNode => ({ path, name: path.slice(path.lastIndexOf("/") + 1), isDir: false, children: [] });
const folder = (path: string, children: TreeNode[]): TreeNode => ({ path, name: path, isDir: true, children });

describe("a batch export of the open tabs", () => {
  it("writes every tab with its latest text flat into the folder and reports the count", async () => {
    const store = useDocumentStore.getState();
    const id = store.openDocument("/w/notes.md", "notes.md", "# Saved");
    store.createDocument("Untitled", "# First");
    store.createDocument("Untitled", "# Second");
    unregister = registerPendingEdits(() => useDocumentStore.getState().setContent(id, "# Typed just now"));
    await run();
    const out = writes();
    // The chooser's trailing separator is not doubled; equal names are kept apart by numbers.
    expect(out.map((entry) => entry.path)).toEqual(["/out/notes.html", "/out/Untitled.html", "/out/Untitled (2).html"]);
    expect(out[0].bytes.toString()).toContain("Typed just now");
    expect(out[0].bytes.toString()).toContain("<title>notes.md</title>");
    expect(out[2].bytes.toString()).toContain("Second");
    expect(useBatchExportStore.getState()).toMatchObject({ result: "Exported 3 files.", progress: null });
    expect(errors).toEqual([]);
  });

  it("writes one tab as a Word document and says file in the singular", async () => {
    useDocumentStore.getState().openDocument("/w/a.md", "a.md", "# Title\n\nBody");
    useBatchExportStore.setState({ format: "docx" });
    await run();
    const [out] = writes();
    expect(out.path).toBe("/out/a.docx");
    const xml = await (await JSZip.loadAsync(out.bytes)).file("word/document.xml")!.async("string");
    expect(xml).toContain("Body");
    expect(useBatchExportStore.getState().result).toBe("Exported 1 file.");
  });
});

describe("a batch export of the open folder", () => {
  beforeEach(() => useBatchExportStore.setState({ scope: "folder" }));

  it("exports the saved files of nested folders in tree order, flat, the same names numbered", async () => {
    useExplorerStore.setState({
      root: folder("/w", [folder("/w/a", [file("/w/a/notes.md")]), folder("/w/b", [file("/w/b/notes.md"), file("/w/b/gone.md")]), file("/w/top.md")]),
    });
    // Open with unsaved edits: the folder scope still exports what is on disk.
    useDocumentStore.getState().openDocument("/w/top.md", "top.md", "# Unsaved edit");
    const disk: Record<string, string> = { "/w/a/notes.md": "A notes", "/w/b/notes.md": "B notes", "/w/top.md": "Top on disk" };
    host.respond("fs.read_documents", (args) =>
      (args.paths as string[]).map((path) => (path in disk ? disk[path] : { error: "No such file" })),
    );
    await run();
    const out = writes();
    expect(out.map((entry) => entry.path)).toEqual(["/out/notes.html", "/out/notes (2).html", "/out/top.html"]);
    expect(out.map((entry) => /<p>(.*)<\/p>/.exec(entry.bytes.toString())?.[1])).toEqual(["A notes", "B notes", "Top on disk"]);
    expect(useBatchExportStore.getState().result).toBe("Exported 3 files.");
  });

  it("reads on where the host's answer stopped", async () => {
    useExplorerStore.setState({ root: folder("/w", [file("/w/1.md"), file("/w/2.md"), file("/w/3.md")]) });
    // Answers only the first path of each request, as a host whose reply is full does.
    host.respond("fs.read_documents", (args) => (args.paths as string[]).map((path, i) => (i === 0 ? `text of ${path}` : null)));
    await run();
    expect(writes().map((entry) => entry.path)).toEqual(["/out/1.html", "/out/2.html", "/out/3.html"]);
  });
});

describe("a batch export that stops", () => {
  it.each([
    { name: "the folder scope with no folder open", scope: "folder" as const, toast: ["Open a folder first to export it."] },
    { name: "no open tabs", scope: "tabs" as const, toast: ["Nothing to export."] },
  ])("$name tells why and asks for no folder", async ({ scope, toast }) => {
    useBatchExportStore.setState({ scope });
    await run();
    expect(errors).toEqual(toast);
    expect(host.calls.some((call) => call.command === "dialog.open")).toBe(false);
    expect(useBatchExportStore.getState()).toMatchObject({ result: null, progress: null });
  });

  it("a cancelled folder chooser writes nothing and says nothing", async () => {
    useDocumentStore.getState().createDocument("Untitled", "x");
    host.respond("dialog.open", () => null);
    await run();
    expect(writes()).toEqual([]);
    expect(errors).toEqual([]);
  });

  it("a failed write stops the run with Export failed., keeps what was written and clears the last result", async () => {
    useBatchExportStore.setState({ result: "Exported 9 files." });
    for (const name of ["a.md", "b.md", "c.md"]) useDocumentStore.getState().openDocument(`/w/${name}`, name, name);
    host.respond("fs.write_file", (args) => {
      if (String(args.path).endsWith("b.html")) throw new Error("disk full");
      return null;
    });
    await run();
    expect(writes().map((entry) => entry.path)).toEqual(["/out/a.html", "/out/b.html"]);
    expect(errors).toEqual(["Export failed."]);
    expect(useBatchExportStore.getState()).toMatchObject({ result: null, progress: null });
  });
});

it("reports how far a run is while it is busy", async () => {
  for (const name of ["a.md", "b.md"]) useDocumentStore.getState().openDocument(`/w/${name}`, name, name);
  const seen: string[] = [];
  const stop = useBatchExportStore.subscribe((state) => {
    const shown = state.progress && `${state.progress.done}/${state.progress.total}`;
    if (shown && shown !== seen.at(-1)) seen.push(shown);
  });
  await run();
  stop();
  expect(seen).toEqual(["0/null", "0/2", "1/2", "2/2"]);
});
