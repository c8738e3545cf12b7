import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import { ensureDirectory, readBinaryFile, toFsPath, writeBinaryFile, type FsPath } from "./fs";

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
  host.respond("fs.read_file", () => "");
});
afterEach(removeFakeHost);

describe("ensureDirectory", () => {
  it("creates nothing when the path exists", async () => {
    host.respond("fs.exists", () => true);
    await ensureDirectory("/w/assets");
    expect(host.calls).toStrictEqual([{ command: "fs.exists", args: { path: "/w/assets" } }]);
  });

  it("creates a missing folder with all its parents", async () => {
    host.respond("fs.exists", () => false);
    await ensureDirectory("/w/a/b/c");
    expect(host.calls).toStrictEqual([
      { command: "fs.exists", args: { path: "/w/a/b/c" } },
      { command: "fs.mkdir", args: { path: "/w/a/b/c", recursive: true } },
    ]);
  });

  it("passes on a failure of the existence test without creating anything", async () => {
    host.fail("fs.exists", "fs.exists not allowed");
    await expect(ensureDirectory("/w/assets")).rejects.toThrow("fs.exists not allowed");
    expect(host.commands()).toEqual(["fs.exists"]);
  });
});

const fileOperations: [string, (path: FsPath) => Promise<unknown>][] = [
  ["readBinaryFile", (path) => readBinaryFile(path)],
  ["writeBinaryFile", (path) => writeBinaryFile(path, new Uint8Array([1]))],
  ["ensureDirectory", (path) => ensureDirectory(path)],
];

describe("file operations accept file: URLs", () => {
  it.each(fileOperations)("%s sends the URL's decoded path", async (_name, operation) => {
    await operation(new URL("file:///home/u/My%20Notes/%C3%A9t%C3%A9%23.md"));
    expect(host.calls[0]?.args.path).toBe("/home/u/My Notes/été#.md");
  });

  it.each(fileOperations)("%s refuses any other URL before calling the host", async (_name, operation) => {
    let pending: Promise<unknown> | undefined;
    expect(() => {
      pending = operation(new URL("https://x"));
    }).not.toThrow();
    await expect(pending).rejects.toThrow(new TypeError("Must be a file URL."));
    expect(host.calls).toEqual([]);
  });
});

describe("toFsPath", () => {
  it.each([
    ["/plain/path with spaces", "/plain/path with spaces"],
    ["file-looking:string", "file-looking:string"],
    [new URL("file:///tmp/a%20b/c.md"), "/tmp/a b/c.md"],
    [new URL("file:///"), "/"],
  ])("%s gives %s", (input, expected) => {
    expect(toFsPath(input)).toBe(expected);
  });

  it.each(["https://x", "http://localhost/a", "data:text/plain,x", "tindra-file://localhost/%2Fa"])(
    "throws a TypeError for %s",
    (address) => {
      expect(() => toFsPath(new URL(address))).toThrow(TypeError);
      expect(() => toFsPath(new URL(address))).toThrow("Must be a file URL.");
    },
  );
});
