import { afterEach, describe, expect, it } from "vitest";
import type { TreeNode } from "../../bridge";
import { installFakeHost, removeFakeHost } from "../../test/fakeHost";
import { loadCustomTemplates, templateFilesOf } from "./customTemplates";

const file = (path: string): TreeNode => ({ path, name: path.split("/").pop()!, isDir: false, children: [] });
const folder = (path: string, children: TreeNode[]): TreeNode => ({
  path,
  name: path.split("/").pop()!,
  isDir: true,
  children,
});

afterEach(removeFakeHost);

describe("the files of a templates folder", () => {
  const cases: { case: string; root: TreeNode; expected: [string, string][] }[] = [
    { case: "an empty folder gives none, and never the folder itself", root: folder("/t", []), expected: [] },
    {
      case: "files keep the listing's order",
      root: folder("/t", [file("/t/weekly.md"), file("/t/a.txt"), file("/t/Notes.MARKDOWN")]),
      expected: [
        ["weekly.md", "/t/weekly.md"],
        ["a.txt", "/t/a.txt"],
        ["Notes.MARKDOWN", "/t/Notes.MARKDOWN"],
      ],
    },
    {
      case: "subfolders give their files depth-first, named without the folder",
      root: folder("/t", [
        folder("/t/work", [file("/t/work/standup.md"), folder("/t/work/deep", [file("/t/work/deep/retro.mdx")])]),
        file("/t/zeta.md"),
      ]),
      expected: [
        ["standup.md", "/t/work/standup.md"],
        ["retro.mdx", "/t/work/deep/retro.mdx"],
        ["zeta.md", "/t/zeta.md"],
      ],
    },
  ];

  it.each(cases)("$case", ({ root, expected }) => {
    expect(templateFilesOf(root).map(({ name, path }) => [name, path])).toEqual(expected);
  });
});

describe("loading the custom templates", () => {
  it("lists the folder through the host's document listing", async () => {
    const host = installFakeHost();
    host.respond("read_dir_tree", ({ path }) => folder(String(path), [file(`${path}/weekly.md`)]));
    expect(await loadCustomTemplates("/home/me/templates")).toEqual([
      { name: "weekly.md", path: "/home/me/templates/weekly.md" },
    ]);
    expect(host.calls).toEqual([{ command: "read_dir_tree", args: { path: "/home/me/templates" } }]);
  });

  it("gives an empty list, not an error, when the folder cannot be read", async () => {
    installFakeHost().fail("read_dir_tree", "Invalid folder: No such file or directory");
    expect(await loadCustomTemplates("/gone")).toEqual([]);
  });
});
