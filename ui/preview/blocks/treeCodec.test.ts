import type { Root } from "hast";
import { describe, expect, it } from "vitest";
import { packedHasId, packTree, unpackTree } from "./treeCodec";

const element = (tagName: string, properties: object, ...children: unknown[]) =>
  ({ type: "element", tagName, properties, children }) as never;
const text = (value: string) => ({ type: "text", value }) as never;
const root = (...children: unknown[]): Root => ({ type: "root", children }) as Root;

describe("the packed form of a block's tree", () => {
  it.each([
    { form: "an empty tree", tree: root() },
    { form: "a paragraph of text", tree: root(element("p", {}, text("Plain words."))) },
    {
      form: "properties of every kind",
      tree: root(
        element("input", { type: "checkbox", checked: true, disabled: true, dataLine: 3 }),
        element("code", { className: ["language-ts", "hljs"] }, text("let x = 1;")),
      ),
    },
    {
      form: "characters beyond Latin-1, an emoji and quotes",
      tree: root(element("h2", { id: "user-content-\uE0001" }, text("Caf\u00e9 \u2014 \u{1F600} \"quoted\" \\ back"))),
    },
    { form: "nesting", tree: root(element("ul", {}, element("li", {}, element("p", {}, text("deep"))))) },
  ])("gives back $form as it was, in one byte a character", ({ tree }) => {
    const packed = packTree(tree);
    expect(unpackTree(packed)).toEqual(tree);
    expect(/[^\u0000-\u00ff]/.test(packed)).toBe(false);
  });

  it("leaves out comments, which a page does not draw", () => {
    const tree = root(element("p", {}, text("a"), { type: "comment", value: "note" }, text("b")));
    expect(unpackTree(packTree(tree))).toEqual(root(element("p", {}, text("a"), text("b"))));
  });

  it.each([
    { id: "user-content-fn-1", found: true },
    { id: "user-content-caf\u00e9-\u2014", found: true },
    { id: "user-content-fn", found: false },
  ])("finds the element with id $id: $found", ({ id, found }) => {
    const tree = root(element("li", { id: "user-content-fn-1" }), element("h3", { id: "user-content-caf\u00e9-\u2014" }));
    expect(packedHasId(packTree(tree), id)).toBe(found);
  });
});
