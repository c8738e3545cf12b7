import { describe, expect, it } from "vitest";
import { batchOutputNames, outputPath } from "./batchNames";

describe("batchOutputNames", () => {
  it.each([
    { names: ["notes.md", "Untitled"], ext: "html", result: ["notes.html", "Untitled.html"] },
    { names: ["Untitled", "Untitled", "Untitled"], ext: "html", result: ["Untitled.html", "Untitled (2).html", "Untitled (3).html"] },
    { names: ["a.md", "b.md", "a.markdown", "a.txt"], ext: "docx", result: ["a.docx", "b.docx", "a (2).docx", "a (3).docx"] },
    // A name that already looks numbered is not taken twice.
    { names: ["a.md", "a (2).md", "a.md"], ext: "html", result: ["a.html", "a (2).html", "a (3).html"] },
    { names: [".notes", ".notes"], ext: "html", result: [".notes.html", ".notes (2).html"] },
    // Names differing only in case are different files here.
    { names: ["A.md", "a.md"], ext: "html", result: ["A.html", "a.html"] },
  ])("$names as $ext gives $result", ({ names, ext, result }) => {
    expect(batchOutputNames(names, ext)).toEqual(result);
  });
});

describe("outputPath", () => {
  it.each([
    ["/out", "a.html", "/out/a.html"],
    ["/out/", "a.html", "/out/a.html"],
    ["/out//", "a.html", "/out/a.html"],
    ["C:\\out\\", "a.html", "C:\\out/a.html"],
  ])("%s and %s give %s", (folder, name, path) => {
    expect(outputPath(folder, name)).toBe(path);
  });
});
