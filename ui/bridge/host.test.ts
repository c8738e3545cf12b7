import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, removeFakeHost } from "../test/fakeHost";
import {
  appVersion,
  assetUrl,
  ensureDirectory,
  isHosted,
  loadStore,
  onDragDrop,
  pickFolder,
  readBinaryFile,
  readDirTree,
  readTextFile,
  watchFolders,
  writeTextFile,
} from "./index";

afterEach(removeFakeHost);

describe("isHosted", () => {
  it("is true while the host's bridge object is present and false once it is gone", () => {
    expect(isHosted()).toBe(false);
    installFakeHost();
    expect(isHosted()).toBe(true);
    removeFakeHost();
    expect(isHosted()).toBe(false);
  });

  it("is false where no window exists", () => {
    vi.stubGlobal("window", undefined);
    try {
      expect(isHosted()).toBe(false);
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe("in a plain browser every host call fails through its promise", () => {
  it.each<[string, () => Promise<unknown>]>([
    ["readTextFile", () => readTextFile("/w/a.md")],
    ["writeTextFile", () => writeTextFile("/w/a.md", "x")],
    ["readDirTree", () => readDirTree("/w")],
    ["readBinaryFile", () => readBinaryFile("/w/a.png")],
    ["ensureDirectory", () => ensureDirectory("/w")],
    ["pickFolder", () => pickFolder("Open Folder")],
    ["watchFolders", () => watchFolders("/w", () => {})],
    ["onDragDrop", () => onDragDrop(() => {})],
    ["loadStore", () => loadStore("settings.json", { autoSave: false })],
    ["appVersion", () => appVersion()],
  ])("%s", async (_name, call) => {
    let pending: Promise<unknown> | undefined;
    expect(() => {
      pending = call();
    }).not.toThrow();
    await expect(pending).rejects.toThrow();
  });
});

describe("assetUrl", () => {
  it("turns an absolute path into a local-file URL through the host", () => {
    installFakeHost();
    expect(assetUrl("/home/u/a b/#1.png")).toBe("tindra-file://localhost/%2Fhome%2Fu%2Fa%20b%2F%231.png");
  });

  it("throws without the host", () => {
    expect(() => assetUrl("/a.png")).toThrow();
  });
});
