import { describe, expect, it } from "vitest";
import type { TreeNode } from "../bridge";
import type { DocumentRead, RequiredMatch, RequiredText } from "../bridge/fs";
import { NO_OPTIONS, type SearchOptions } from "./pattern";
import { BATCH_SIZE, REQUESTS_IN_FLIGHT, filePathsOf, searchFolder, type DocumentReader } from "./searchFolder";

const file = (path: string): TreeNode => ({ path, name: path.split("/").pop()!, isDir: false, children: [] });
const folder = (path: string, children: TreeNode[]): TreeNode => ({
  path,
  name: path.split("/").pop()!,
  isDir: true,
  children,
});

/** A host over an in-memory folder; records each request and can refuse files. */
function hostOver(files: Record<string, string>, budget = Infinity) {
  const requests: { paths: string[]; required?: RequiredText; match?: RequiredMatch }[] = [];
  const answered: string[] = [];
  const read: DocumentReader = async (paths, required, match) => {
    requests.push({ paths: [...paths], required, match });
    let sent = 0;
    return paths.map((path): DocumentRead => {
      const text = files[path];
      if (text === undefined) return { error: "Cannot open file" };
      if (sent > 0 && sent + text.length > budget) {
        sent = Infinity;
        return null;
      }
      sent += text.length;
      answered.push(path);
      return text;
    });
  };
  return { read, requests, answered };
}

const flatTree = (paths: string[]) => folder("/w", paths.map(file));
const search = (tree: TreeNode, query: string, read: DocumentReader, options: SearchOptions = NO_OPTIONS) =>
  searchFolder(tree, query, options, () => false, read);

describe("searchFolder", () => {
  it("goes through the files depth-first in tree order, skipping unreadable ones", async () => {
    const tree = folder("/w", [
      folder("/w/b", [folder("/w/b/c", [file("/w/b/c/deep.md")]), file("/w/b/mid.md")]),
      file("/w/a.md"),
      file("/w/broken.md"),
      file("/w/z.md"),
    ]);
    expect(filePathsOf(tree)).toStrictEqual(["/w/b/c/deep.md", "/w/b/mid.md", "/w/a.md", "/w/broken.md", "/w/z.md"]);
    const { read } = hostOver({ "/w/b/c/deep.md": "key", "/w/b/mid.md": "none", "/w/a.md": "key\nkey", "/w/z.md": "KEY" });
    const result = await search(tree, "key", read);
    expect(result!.files.map((f) => [f.name, f.matches.length])).toStrictEqual([
      ["deep.md", 1],
      ["a.md", 2],
      ["z.md", 1],
    ]);
    expect(result).toMatchObject({ totalMatches: 4, truncated: false });
  });

  it("lists 50 of 80 occurrences in one file without the truncation", async () => {
    const { read } = hostOver({ "/w/a.md": "hit ".repeat(80) });
    const result = await search(flatTree(["/w/a.md"]), "hit", read);
    expect(result!.files[0].matches).toHaveLength(50);
    expect(result).toMatchObject({ totalMatches: 50, truncated: false });
  });

  it("stops at 500: 16 full files of 30, 20 of the 17th, the rest unsearched", async () => {
    const paths = Array.from({ length: 20 }, (_, i) => `/w/f${String(i).padStart(2, "0")}.md`);
    const files = Object.fromEntries(paths.map((p) => [p, Array.from({ length: 30 }, () => "word here").join("\n")]));
    const { read } = hostOver(files);
    const result = await search(flatTree(paths), "word", read);
    expect(result!.files).toHaveLength(17);
    expect(result!.files.slice(0, 16).every((f) => f.matches.length === 30)).toBe(true);
    expect(result!.files[16].matches).toHaveLength(20);
    expect(result!.files[16].path).toBe(paths[16]);
    expect(result).toMatchObject({ totalMatches: 500, truncated: true });
  });

  it("asks the host in batches, again from a file the answer had no room for", async () => {
    const paths = Array.from({ length: BATCH_SIZE + 10 }, (_, i) => `/w/${i}.md`);
    const files = Object.fromEntries(paths.map((p, i) => [p, i % 100 === 0 ? "needle" : "hay"]));
    const { read, requests, answered } = hostOver(files, 200);
    const result = await search(flatTree(paths), "needle", read);
    expect(result!.files.map((f) => f.path)).toStrictEqual(paths.filter((_, i) => i % 100 === 0));
    // Every file was answered; one asked for again after a full answer is answered twice.
    expect([...new Set(answered)].sort()).toStrictEqual([...paths].sort());
    for (const request of requests.slice(1)) expect(paths.indexOf(request.paths[0])).toBeGreaterThan(0);
    expect(requests.length).toBeGreaterThan(3);
    expect(requests.every((r) => r.paths.length <= BATCH_SIZE)).toBe(true);
  });

  it.each([
    ["a literal query", "needle", NO_OPTIONS, { text: "needle", ignoreCase: true }],
    ["a case-sensitive one", "Né needle", { ...NO_OPTIONS, caseSensitive: true }, { text: " needle", ignoreCase: false }],
    ["an expression", "need.e", { ...NO_OPTIONS, regex: true }, { text: "need", ignoreCase: true }],
    ["an alternation", "need|e", { ...NO_OPTIONS, regex: true }, undefined],
  ])("lets the host leave out files without the text for %s", async (_name, query, options, required) => {
    const { read, requests } = hostOver({ "/w/a.md": "x" });
    await search(flatTree(["/w/a.md"]), query, read, options);
    expect(requests[0].required).toStrictEqual(required);
  });

  it.each([
    ["a literal query", "a.b", NO_OPTIONS, { source: "a\\.b", flags: "im" }],
    ["a case-sensitive whole word", "a", { caseSensitive: true, wholeWord: true, regex: false }, { source: "\\b(?:a)\\b", flags: "m" }],
    ["an expression without a literal", "[Qq]u|x$", { ...NO_OPTIONS, regex: true }, { source: "[Qq]u|x$", flags: "im" }],
    // A lookaround could see past a line's end in the whole text: every file is sent.
    ["an expression with a lookahead", "a(?=\\n)", { ...NO_OPTIONS, regex: true }, undefined],
  ])("lets the host leave out files where the whole-file test of %s finds nothing", async (_name, query, options, match) => {
    const { read, requests } = hostOver({ "/w/a.md": "x" });
    await search(flatTree(["/w/a.md"]), query, read, options);
    expect(requests[0].match).toStrictEqual(match);
  });

  it("returns an empty result for an invalid expression without reading", async () => {
    const { read, requests } = hostOver({ "/w/a.md": "x" });
    const result = await search(flatTree(["/w/a.md"]), "(", read, { ...NO_OPTIONS, regex: true });
    expect(result).toStrictEqual({ files: [], totalMatches: 0, truncated: false });
    expect(requests).toHaveLength(0);
  });

  it("stops before the next batch once cancelled and gives nothing", async () => {
    const paths = Array.from({ length: BATCH_SIZE * 3 }, (_, i) => `/w/${i}.md`);
    const { read, requests } = hostOver(Object.fromEntries(paths.map((p) => [p, "needle"])));
    let cancelled = false;
    const cancellingRead: DocumentReader = async (batch, required) => {
      const answers = await read(batch, required);
      cancelled = true;
      return answers;
    };
    const result = await searchFolder(flatTree(paths), "zzz", NO_OPTIONS, () => cancelled, cancellingRead);
    expect(result).toBeNull();
    // Only the requests already under way when the first answer came; none after it.
    expect(requests).toHaveLength(REQUESTS_IN_FLIGHT);
  });
});
