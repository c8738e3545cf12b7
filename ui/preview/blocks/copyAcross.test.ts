import type { Root } from "hast";
import { describe, expect, it } from "vitest";
import { copiedContent, domOf, SPACE_BLOCKS_ATTRIBUTE, spaceBlocks } from "./copyAcross";
import { FOOTNOTE_CALL_MARK, HEADING_ID_MARK } from "./protocol";
import { packTree } from "./treeCodec";

const paragraph = (text: string): Root => ({
  type: "root",
  children: [{ type: "element", tagName: "p", properties: {}, children: [{ type: "text", value: text }] }],
});

/** A page as a long one is drawn: block 0, a space for blocks 1 to 3, block 4. */
function page(): HTMLElement {
  const list = document.createElement("div");
  list.innerHTML = `<div data-block="0"><p>First block</p></div><div ${SPACE_BLOCKS_ATTRIBUTE}="${spaceBlocks(1, 4)}" style="height:300px"></div><div data-block="4"><p>Last block</p></div>`;
  document.body.append(list);
  return list;
}

const trees = ["First block", "Hidden one", null, "Hidden three", "Last block"].map((text) => (text === null ? null : { tree: packTree(paragraph(text)) }));

describe("copying across blocks that are not drawn", () => {
  it("puts the blocks a space stands for where the space was, leaving out blocks that draw nothing", () => {
    const list = page();
    const range = document.createRange();
    // From inside the first block's text to inside the last block's.
    range.setStart(list.querySelector("p")!.firstChild!, 6);
    range.setEnd(list.querySelectorAll("p")[1].firstChild!, 4);
    const copied = copiedContent(range, (index) => trees[index])!;
    expect(copied.html).toBe("<div data-block=\"0\"><p>block</p></div><p>Hidden one</p><p>Hidden three</p><div data-block=\"4\"><p>Last</p></div>");
    expect(copied.text.replace(/\s+/g, " ").trim()).toBe("block Hidden one Hidden three Last");
    // Nothing is left behind in the page.
    expect(document.body.children).toHaveLength(1);
    list.remove();
  });

  it("puts the source of a block not rendered yet in its place, as text", () => {
    const list = page();
    const range = document.createRange();
    range.setStart(list.querySelector("p")!.firstChild!, 0);
    range.setEnd(list.querySelectorAll("p")[1].firstChild!, 4);
    const withSource = (index: number) => (index === 3 ? { source: "## Not <yet>\n\n*rendered*" } : trees[index]);
    const copied = copiedContent(range, withSource)!;
    expect(copied.html).toContain('<p style="white-space: pre-wrap;">## Not &lt;yet&gt;\n\n*rendered*</p>');
    expect(copied.text).toContain("## Not <yet>");
    expect(copied.text).toContain("*rendered*");
    list.remove();
  });

  it("leaves a selection without spaces to the engine", () => {
    const list = page();
    const range = document.createRange();
    range.selectNodeContents(list.querySelector("p")!);
    expect(copiedContent(range, (index) => trees[index])).toBeNull();
    list.remove();
  });
});

describe("domOf", () => {
  it("writes hast properties as the attributes the page has, without ids still to be numbered", () => {
    const tree: Root = {
      type: "root",
      children: [
        { type: "element", tagName: "h2", properties: { id: `user-content-${HEADING_ID_MARK}0` }, children: [{ type: "text", value: "T" }] },
        {
          type: "element",
          tagName: "input",
          properties: { type: "checkbox", checked: true, disabled: true, className: ["task-list-item-checkbox"], dataLine: 3, ariaLabel: "x", hidden: false },
          children: [],
        },
        { type: "element", tagName: "a", properties: { href: "#a", id: "user-content-fnref-1" }, children: [{ type: "text", value: "1" }] },
      ],
    };
    const holder = document.createElement("div");
    holder.append(domOf(tree, document));
    expect(holder.innerHTML).toBe(
      '<h2>T</h2><input type="checkbox" checked="" disabled="" class="task-list-item-checkbox" data-line="3" aria-label="x"><a href="#a" id="user-content-fnref-1">1</a>',
    );
  });
});

describe("copying a block whose footnote calls the page numbers", () => {
  it("writes the numbers its place gives the calls, without their ids still to be assigned", () => {
    const call = (index: number) => ({
      type: "element" as const,
      tagName: "sup",
      properties: {},
      children: [
        {
          type: "element" as const,
          tagName: "a",
          properties: { id: `user-content-${FOOTNOTE_CALL_MARK}${index}`, href: "#user-content-fn-n" },
          children: [{ type: "text" as const, value: `${FOOTNOTE_CALL_MARK}${index}${FOOTNOTE_CALL_MARK}` }],
        },
      ],
    });
    const tree: Root = { type: "root", children: [{ type: "element", tagName: "p", properties: {}, children: [{ type: "text", value: "See" }, call(0), call(1)] }] };
    const list = page();
    const range = document.createRange();
    range.setStart(list.querySelector("p")!.firstChild!, 0);
    range.setEnd(list.querySelectorAll("p")[1].firstChild!, 4);
    const calls = [
      { number: 3, id: "user-content-user-content-fnref-n" },
      { number: 7, id: "user-content-user-content-fnref-m" },
    ];
    const copied = copiedContent(range, (index) => (index === 2 ? { tree: packTree(tree), calls } : trees[index]))!;
    expect(copied.html).toContain('<p>See<sup><a href="#user-content-fn-n">3</a></sup><sup><a href="#user-content-fn-n">7</a></sup></p>');
    list.remove();
  });
});
