import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "../../components/testRender";
import { setDiagramLibraryLoader } from "./diagramLibrary";
import { codeLanguageOf, PreviewCode } from "./PreviewCode";

beforeEach(() => {
  setDiagramLibraryLoader(async () => ({ initialize: () => {}, render: async (id) => ({ svg: `<svg id="${id}"></svg>` }) }));
});

afterEach(() => {
  cleanup();
  setDiagramLibraryLoader();
});

describe("the language of a code element", () => {
  it.each([
    ["language-mermaid", "mermaid"],
    ["hljs language-js", "js"],
    ["language-Mermaid", "Mermaid"],
    ["language-c++", null],
    ["", null],
    [undefined, null],
  ])("%s names %s", (className, expected) => {
    expect(codeLanguageOf(className)).toBe(expected);
  });
});

describe("code in the preview", () => {
  it("a mermaid block shows its code until the diagram view has loaded, then the drawing", async () => {
    const { container } = render(<PreviewCode className="language-mermaid">{"graph TD; A-->B\n"}</PreviewCode>);
    const shown = container.firstElementChild!;
    expect([shown.tagName, shown.className, shown.textContent]).toEqual(["CODE", "language-mermaid", "graph TD; A-->B\n"]);

    await act(() => import("./Mermaid"));
    await vi.waitFor(async () => {
      await act(() => new Promise((resolve) => setTimeout(resolve, 10)));
      expect(container.querySelector("div.mermaid svg")).not.toBeNull();
    });
    expect(container.querySelector("code")).toBeNull();
  });

  it.each([
    ["another language", "language-js"],
    ["the language capitalised", "language-Mermaid"],
    ["no language", undefined],
  ])("%s stays code", (_, className) => {
    const { container } = render(<PreviewCode className={className}>{"x"}</PreviewCode>);
    expect(container.querySelector("code")?.textContent).toBe("x");
    expect(container.querySelector("[data-diagram]")).toBeNull();
  });
});
