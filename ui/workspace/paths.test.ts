import { describe, expect, it } from "vitest";
import { fileNameOf, parentDirOf, replaceExtension } from "./paths";

describe("fileNameOf", () => {
  it.each([
    { path: "C:\\notes\\a.md", name: "a.md" },
    { path: "/home/ada/notes/a.md", name: "a.md" },
    { path: "C:\\notes/mixed\\b.markdown", name: "b.markdown" },
    { path: "a.md", name: "a.md" },
    { path: "/x/y/", name: "/x/y/" },
    { path: "C:\\x\\", name: "C:\\x\\" },
    { path: "", name: "" },
    { path: "/notes/.hidden", name: ".hidden" },
  ])("gives $name for $path", ({ path, name }) => {
    expect(fileNameOf(path)).toBe(name);
  });
});

describe("parentDirOf", () => {
  it.each([
    { path: "C:\\notes\\a.md", parent: "C:/notes" },
    { path: "/home/ada/a.md", parent: "/home/ada" },
    { path: "a.md", parent: "" },
    { path: "/a.md", parent: "" },
    { path: "\\a.md", parent: "" },
    { path: "/x/y/", parent: "/x/y" },
    { path: "", parent: "" },
  ])("gives '$parent' for $path", ({ path, parent }) => {
    expect(parentDirOf(path)).toBe(parent);
  });
});

describe("replaceExtension", () => {
  it.each([
    { name: "Untitled", ext: "md", result: "Untitled.md" },
    { name: "notes.txt", ext: "md", result: "notes.md" },
    { name: ".hidden", ext: "md", result: ".hidden.md" },
    { name: "a.b.c", ext: "html", result: "a.b.html" },
    { name: "trailing.", ext: "md", result: "trailing.md" },
    { name: "", ext: "md", result: ".md" },
    { name: "x.md", ext: "docx", result: "x.docx" },
  ])("gives $result for $name with $ext", ({ name, ext, result }) => {
    expect(replaceExtension(name, ext)).toBe(result);
  });
});
