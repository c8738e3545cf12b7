import { describe, expect, it } from "vitest";
import type { DocumentRecord } from "../../stores/documentStore";
import { watchedFolders, watchSignature } from "./watchSet";

let nextId = 0;
function doc(path: string | null, content = "text"): DocumentRecord {
  return {
    id: `doc-0-${nextId++}`,
    path,
    name: path ?? "Untitled",
    content,
    savedContent: path === null ? "\u0000" : content,
    mode: "split",
  };
}

describe("the watched folders", () => {
  it.each([
    { case: "no documents", paths: [], folders: [] },
    { case: "untitled documents only", paths: [null, null], folders: [] },
    { case: "one document", paths: ["/n/a.md"], folders: ["/n"] },
    { case: "two documents in one folder", paths: ["/n/a.md", "/n/b.md"], folders: ["/n"] },
    { case: "a nested folder apart from its parent", paths: ["/n/a.md", "/n/sub/b.md"], folders: ["/n", "/n/sub"] },
    { case: "an untitled document beside a file", paths: [null, "/n/a.md"], folders: ["/n"] },
    { case: "a file directly under the root", paths: ["/a.md", "/n/b.md"], folders: ["/n"] },
    { case: "a bare file name", paths: ["a.md"], folders: [] },
    { case: "backslash separators", paths: ["C:\\notes\\a.md"], folders: ["C:/notes"] },
    {
      case: "folders in code-unit order, capitals first",
      paths: ["/b/x.md", "/a/x.md", "/B/x.md", "/ä/x.md"],
      folders: ["/B", "/a", "/b", "/ä"],
    },
  ])("for $case", ({ paths, folders }) => {
    expect(watchedFolders(paths.map((path) => doc(path)))).toEqual(folders);
  });
});

describe("the watch signature", () => {
  it.each([
    { folders: [], signature: "" },
    { folders: ["/n"], signature: "/n" },
    { folders: ["/a", "/b/c"], signature: "/a|/b/c" },
  ])("joins $folders with bars", ({ folders, signature }) => {
    expect(watchSignature(folders)).toBe(signature);
  });

  const signatureOf = (documents: DocumentRecord[]) => watchSignature(watchedFolders(documents));
  const a = doc("/n/a.md", "first");
  const b = doc("/n/b.md");

  it.each([
    { change: "typing into a document", after: [{ ...a, content: "first, then more" }, b] },
    { change: "saving a document", after: [{ ...a, savedContent: "saved" }, b] },
    { change: "reordering the tabs", after: [b, a] },
    { change: "closing one of two documents in a folder", after: [b] },
    { change: "opening another document in the same folder", after: [a, b, doc("/n/c.md")] },
    { change: "opening an untitled document", after: [a, b, doc(null)] },
  ])("stays the same after $change", ({ after }) => {
    expect(signatureOf(after)).toBe(signatureOf([a, b]));
  });

  it.each([
    { change: "opening a document in a new folder", after: [a, b, doc("/m/c.md")] },
    { change: "saving an untitled document into a new folder", after: [a, b, { ...doc(null), path: "/m/c.md" }] },
    { change: "closing the last documents of a folder", after: [] },
  ])("changes after $change", ({ after }) => {
    expect(signatureOf(after)).not.toBe(signatureOf([a, b]));
  });
});
