import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "../../components/testRender";
import { resetDocumentsForTests, useDocumentStore } from "../../stores/documentStore";
import { useEditorBridge } from "../../stores/editorBridge";
import { text } from "../../text/catalogue";
import { LARGE_TEXT_LENGTH, SETTLE_DELAY_MS } from "../useSettledText";
import { FINDING_ROW_HEIGHT, WINDOWED_FROM } from "./FindingList";
import { ProblemsPanel } from "./ProblemsPanel";

const documents = () => useDocumentStore.getState();
const summary = () => document.querySelector("ul")?.previousElementSibling?.textContent ?? null;
const findingButtons = () => [...document.querySelectorAll<HTMLButtonElement>("li > button")];

function open(content: string, name = "doc"): string {
  let id = "";
  act(() => {
    id = documents().openDocument(`/w/${name}.md`, name, content);
  });
  return id;
}

beforeEach(() => {
  resetDocumentsForTests();
  useEditorBridge.getState().clear();
});

afterEach(() => {
  cleanup();
  useEditorBridge.getState().clear();
  vi.useRealTimers();
});

describe("ProblemsPanel summary", () => {
  it("asks for a document when none is active", () => {
    render(<ProblemsPanel />);
    expect(document.body.textContent).toBe(text.lint.noDocument);
    expect(findingButtons()).toEqual([]);
  });

  it.each([
    ["an empty document", "", text.lint.clean],
    ["a clean document", "# Title\n\nText.\n", text.lint.clean],
    ["two warnings and one suggestion", "# A\n### B\n[x]()\n\tx", "2 warnings, 1 suggestion"],
    ["one warning and nothing else", "text ", "1 warning, 0 suggestions"],
    ["suggestions only", "# A\n# B\n# C", "0 warnings, 2 suggestions"],
  ])("sums up %s", (_name, content, expected) => {
    open(content);
    render(<ProblemsPanel />);
    expect(summary()).toBe(expected);
  });

  it("follows every change of the text", () => {
    const id = open("clean");
    render(<ProblemsPanel />);
    expect(findingButtons()).toHaveLength(0);
    act(() => documents().setContent(id, "clean \n#"));
    expect(summary()).toBe("2 warnings, 0 suggestions");
  });

  it("checks a large text once typing pauses", () => {
    vi.useFakeTimers();
    const large = "word\n".repeat(LARGE_TEXT_LENGTH / 5);
    const id = open(large);
    render(<ProblemsPanel />);
    expect(summary()).toBe(text.lint.clean);
    act(() => documents().setContent(id, `${large}bad `));
    expect(summary()).toBe(text.lint.clean);
    act(() => vi.advanceTimersByTime(SETTLE_DELAY_MS));
    expect(summary()).toBe("1 warning, 0 suggestions");
  });
});

describe("ProblemsPanel findings", () => {
  it("shows each finding's message, rule and line, with the icon coloured by severity", () => {
    open("# A\n### B.");
    render(<ProblemsPanel />);
    const shown = findingButtons().map((button) => [...button.children].map((child) => child.textContent));
    expect(shown).toEqual([
      ["", "Heading level jumps from H1 to H3.", "heading-increment", "2"],
      ["", "Heading ends with punctuation.", "heading-punctuation", "2"],
    ]);
    const [warning, info] = findingButtons().map((button) => button.querySelector('[data-icon="alert"]')!);
    expect(warning.getAttribute("class")).toMatch(/warning/i);
    expect(info.getAttribute("class")).toMatch(/info/i);
  });

  it("moves the source editor to the finding's line on a click", () => {
    const scrollToLine = vi.fn();
    useEditorBridge.getState().register({ scrollToLine });
    open("fine\n\n\n\nlast ");
    render(<ProblemsPanel />);
    act(() => findingButtons()[1].click());
    expect(scrollToLine).toHaveBeenCalledExactlyOnceWith(5);
  });

  it("does nothing on a click while no editor is registered", () => {
    open("x ");
    render(<ProblemsPanel />);
    expect(() => act(() => findingButtons()[0].click())).not.toThrow();
  });
});

describe("ProblemsPanel with thousands of findings", () => {
  const lines = () => findingButtons().map((button) => Number(button.lastElementChild!.textContent));

  it("draws the rows in view, follows scrolling, and keeps the list's full height", () => {
    // 20 rows' worth of visible list.
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(20 * FINDING_ROW_HEIGHT);
    const count = WINDOWED_FROM * 10;
    open("trailing \n".repeat(count));
    render(<ProblemsPanel />);
    expect(summary()).toBe(`${count} warnings, 0 suggestions`);
    const list = document.querySelector("ul")!;
    const drawn = lines();
    expect(drawn[0]).toBe(1);
    expect(drawn.length).toBeGreaterThanOrEqual(20);
    expect(drawn.length).toBeLessThan(WINDOWED_FROM);

    act(() => {
      list.scrollTop = 1000 * FINDING_ROW_HEIGHT;
      list.dispatchEvent(new Event("scroll"));
    });
    const scrolled = lines();
    expect(scrolled).toContain(1001);
    expect(scrolled).toContain(1020);
    expect(scrolled).not.toContain(1);
    expect(scrolled.length).toBeLessThan(WINDOWED_FROM);
    // Spacers stand in for the rows not drawn, so the scroll bar matches the whole list.
    const height = [...list.children].reduce(
      (sum, item) => sum + (item.querySelector("button") ? FINDING_ROW_HEIGHT : parseFloat((item as HTMLElement).style.height)),
      0,
    );
    expect(height).toBe(count * FINDING_ROW_HEIGHT);
  });

  it("draws every row of a list that is not long", () => {
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(5 * FINDING_ROW_HEIGHT);
    open("trailing \n".repeat(WINDOWED_FROM));
    render(<ProblemsPanel />);
    expect(lines()).toHaveLength(WINDOWED_FROM);
  });
});
