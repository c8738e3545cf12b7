import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { isDirty, resetDocumentsForTests, useDocumentStore } from "../stores/documentStore";
import { registerPendingEdits } from "../stores/pendingEdits";
import { buildPattern, NO_OPTIONS } from "./pattern";
import { replaceInFiles, replacementFor, type ReplaceFiles } from "./replaceAll";

afterEach(resetDocumentsForTests);

/** Files in memory; paths listed in `refuse` fail to read or to write. */
function disk(initial: Record<string, string>, refuse: { read?: string[]; write?: string[] } = {}) {
  const files = { ...initial };
  const writes: string[] = [];
  const io: ReplaceFiles = {
    read: async (path) => {
      if (refuse.read?.includes(path) || files[path] === undefined) throw new Error("Cannot open file");
      return files[path];
    },
    write: async (path, text) => {
      if (refuse.write?.includes(path)) throw new Error("Failed to save file");
      writes.push(path);
      files[path] = text;
    },
  };
  return { files, writes, io };
}

describe("replacementFor", () => {
  it.each([
    // query, regex, replacement, text, expected
    ["(\\w+)@(\\w+)", true, "$2 at $1", "me@home", "home at me"],
    ["(\\w+)@(\\w+)", true, "[$&]", "me@home", "[me@home]"],
    ["(\\w+)@(\\w+)", true, "$$1", "me@home", "$1"],
    ["me", false, "$1", "me@host", "$1@host"],
    ["me", false, "$&$$", "me@host", "$&$$@host"],
    ["me", false, "US$ 5", "me@host", "US$ 5@host"],
  ])("%s with regex %s and %s", (query, regex, replacement, text, expected) => {
    const pattern = buildPattern(query, { ...NO_OPTIONS, regex })!;
    expect(text.replace(pattern, replacementFor(replacement, regex))).toBe(expected);
  });
});

describe("replaceInFiles", () => {
  const pattern = () => buildPattern("old", NO_OPTIONS)!;

  it("changes open documents in the editor and closed files on disk, keeping line endings", async () => {
    const { files, writes, io } = disk({ "/w/open.md": "old on disk\n", "/w/closed.md": "Old\r\nold old\r\n" });
    let id = "";
    act(() => {
      id = useDocumentStore.getState().openDocument("/w/open.md", "open.md", "old on disk\n");
      useDocumentStore.getState().setContent(id, "typed old text\n");
    });
    const count = await replaceInFiles(["/w/open.md", "/w/closed.md"], pattern(), "new", io);
    expect(count).toBe(2);
    const record = useDocumentStore.getState().findByPath("/w/open.md")!;
    expect(record.content).toBe("typed new text\n");
    expect(isDirty(record)).toBe(true);
    expect(files["/w/open.md"]).toBe("old on disk\n");
    expect(files["/w/closed.md"]).toBe("new\r\nnew new\r\n");
    expect(writes).toStrictEqual(["/w/closed.md"]);
  });

  it("takes the keystrokes an editor has not handed over yet, and replaces in them too", async () => {
    const { io } = disk({});
    const store = useDocumentStore.getState();
    const id = store.openDocument("/w/open.md", "open.md", "old\n");
    // An editor of a long text hands its latest keystrokes over only when asked.
    const stop = registerPendingEdits(() => useDocumentStore.getState().setContent(id, "old\nold typed just now\n"));
    try {
      expect(await replaceInFiles(["/w/open.md"], pattern(), "new", io)).toBe(1);
    } finally {
      stop();
    }
    expect(useDocumentStore.getState().findByPath("/w/open.md")!.content).toBe("new\nnew typed just now\n");
  });

  it("counts neither unreadable nor unwritable files, nor files left unchanged, and goes on", async () => {
    const { files, io } = disk(
      { "/w/a.md": "old", "/w/locked.md": "old", "/w/same.md": "nothing", "/w/z.md": "old" },
      { read: ["/w/a.md"], write: ["/w/locked.md"] },
    );
    const count = await replaceInFiles(["/w/a.md", "/w/locked.md", "/w/same.md", "/w/gone.md", "/w/z.md"], pattern(), "new", io);
    expect(count).toBe(1);
    expect(files).toMatchObject({ "/w/a.md": "old", "/w/locked.md": "old", "/w/z.md": "new" });
  });

  it("replaces every occurrence of the whole text, not line by line", async () => {
    const { files, io } = disk({ "/w/a.md": "x\nx" });
    await replaceInFiles(["/w/a.md"], buildPattern("^x", { ...NO_OPTIONS, regex: true })!, "y", io);
    expect(files["/w/a.md"]).toBe("y\nx");
  });

  it("takes the editor's text for a file opened while it was being read", async () => {
    const { files, writes, io } = disk({ "/w/a.md": "old" });
    const racing: ReplaceFiles = {
      read: async (path) => {
        const text = await io.read(path);
        const store = useDocumentStore.getState();
        const id = store.openDocument(path, "a.md", text);
        store.setContent(id, "old and typed");
        return text;
      },
      write: io.write,
    };
    expect(await replaceInFiles(["/w/a.md"], pattern(), "new", racing)).toBe(1);
    expect(useDocumentStore.getState().findByPath("/w/a.md")!.content).toBe("new and typed");
    expect(writes).toStrictEqual([]);
    expect(files["/w/a.md"]).toBe("old");
  });
});
