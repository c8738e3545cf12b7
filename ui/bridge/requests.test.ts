import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import {
  appVersion,
  exitApp,
  openWithSystem,
  pickFolder,
  pickMarkdownFile,
  pickSavePath,
  readBinaryFile,
  readDirTree,
  readTextFile,
  revealInFileManager,
  restartApp,
  showMessage,
  writeBinaryFile,
  writeTextFile,
  type TreeNode,
} from "./index";

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
});
afterEach(removeFakeHost);

const tree: TreeNode = {
  path: "/w",
  name: "w",
  isDir: true,
  children: [{ path: "/w/a.md", name: "a.md", isDir: false, children: [] }],
};

interface RequestCase {
  name: string;
  call: () => Promise<unknown>;
  command: string;
  args: Record<string, unknown>;
  answer?: unknown;
  result: unknown;
}

const requestCases: RequestCase[] = [
  { name: "readDirTree", call: () => readDirTree("/w"), command: "read_dir_tree", args: { path: "/w" }, answer: tree, result: tree },
  { name: "readTextFile", call: () => readTextFile("/w/a.md"), command: "read_file", args: { path: "/w/a.md" }, answer: "# A\n", result: "# A\n" },
  {
    name: "writeTextFile",
    call: () => writeTextFile("/w/a.md", "# B\n"),
    command: "write_file",
    args: { path: "/w/a.md", content: "# B\n" },
    result: undefined,
  },
  {
    name: "readBinaryFile",
    call: () => readBinaryFile("/w/a.png"),
    command: "fs.read_file",
    args: { path: "/w/a.png" },
    answer: "AAEC/w==",
    result: new Uint8Array([0, 1, 2, 255]),
  },
  {
    name: "writeBinaryFile",
    call: () => writeBinaryFile("/w/a.png", new Uint8Array([0, 1, 2, 255])),
    command: "fs.write_file",
    args: { path: "/w/a.png", data: "AAEC/w==" },
    result: undefined,
  },
  {
    name: "pickFolder",
    call: () => pickFolder("Open Folder"),
    command: "dialog.open",
    args: { title: "Open Folder", directory: true, multiple: false },
    answer: "/w",
    result: "/w",
  },
  {
    name: "pickMarkdownFile",
    call: () => pickMarkdownFile("Open File"),
    command: "dialog.open",
    args: {
      title: "Open File",
      directory: false,
      multiple: false,
      filters: [{ name: "Markdown", extensions: ["md", "markdown", "mdx", "txt"] }],
    },
    answer: "/w/a.md",
    result: "/w/a.md",
  },
  {
    name: "pickSavePath with md",
    call: () => pickSavePath("Save File", "/w/Untitled.md", "md"),
    command: "dialog.save",
    args: { title: "Save File", defaultPath: "/w/Untitled.md", filters: [{ name: "MD", extensions: ["md"] }] },
    answer: "/w/b.md",
    result: "/w/b.md",
  },
  {
    name: "pickSavePath with docx",
    call: () => pickSavePath("Export", "/a/b.docx", "docx"),
    command: "dialog.save",
    args: { title: "Export", defaultPath: "/a/b.docx", filters: [{ name: "DOCX", extensions: ["docx"] }] },
    answer: "/a/c.docx",
    result: "/a/c.docx",
  },
  {
    name: "showMessage with title and kind",
    call: () => showMessage("Disk full", { title: "Tindra Markdown", kind: "error" }),
    command: "dialog.message",
    args: { message: "Disk full", title: "Tindra Markdown", kind: "error" },
    result: undefined,
  },
  { name: "showMessage alone", call: () => showMessage("Hello"), command: "dialog.message", args: { message: "Hello" }, result: undefined },
  {
    name: "openWithSystem with an address",
    call: () => openWithSystem("https://example.org/a?b=1"),
    command: "opener.open_url",
    args: { url: "https://example.org/a?b=1" },
    result: undefined,
  },
  {
    name: "openWithSystem with a path",
    call: () => openWithSystem("/w/report.pdf"),
    command: "opener.open_path",
    args: { path: "/w/report.pdf" },
    result: undefined,
  },
  { name: "revealInFileManager", call: () => revealInFileManager("/w/a.md"), command: "opener.reveal", args: { path: "/w/a.md" }, result: undefined },
  { name: "appVersion", call: () => appVersion(), command: "app.version", args: {}, answer: "1.0.0", result: "1.0.0" },
  { name: "restartApp", call: () => restartApp(), command: "process.restart", args: {}, result: undefined },
  { name: "exitApp", call: () => exitApp(), command: "process.exit", args: { code: 0 }, result: undefined },
  { name: "exitApp with a code", call: () => exitApp(3), command: "process.exit", args: { code: 3 }, result: undefined },
];

describe("each wrapper sends exactly one request with its command and arguments", () => {
  it.each(requestCases)("$name", async ({ call, command, args, answer, result }) => {
    host.respond(command, () => answer ?? null);
    await expect(call()).resolves.toEqual(result);
    expect(host.calls).toStrictEqual([{ command, args }]);
  });
});

describe("openWithSystem tells addresses from paths", () => {
  it.each([
    ["https://example.org", "opener.open_url"],
    ["http://localhost:8080/x", "opener.open_url"],
    ["mailto:someone@example.org", "opener.open_url"],
    ["tel:+4512345678", "opener.open_url"],
    ["file:///home/u/a.md", "opener.open_url"],
    ["/home/u/a.md", "opener.open_path"],
    ["/home/u/notes:2024.md", "opener.open_path"],
    ["relative/a.md", "opener.open_path"],
    ["C:\\Users\\u\\a.md", "opener.open_path"],
  ])("%s goes to %s", async (target, command) => {
    await openWithSystem(target);
    expect(host.commands()).toEqual([command]);
  });
});

describe("a host failure rejects with the host's error", () => {
  it.each([
    ["read_file", () => readTextFile("/w/big.md"), "File is too large"],
    ["write_file", () => writeTextFile("/w/a.exe", "x"), "Unsupported file type"],
    ["read_dir_tree", () => readDirTree("/missing"), "Not a directory"],
    ["dialog.save", () => pickSavePath("Save", "/a.md", "md"), "dialog.save not allowed"],
  ] as const)("%s", async (command, call, message) => {
    host.fail(command, message);
    await expect(call()).rejects.toThrow(message);
  });
});
