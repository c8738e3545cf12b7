import { act } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, key, render } from "../components/testRender";
import { HelpDialog } from "./HelpDialog";

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]')!;
const topics = () => Array.from(dialog().querySelectorAll<HTMLButtonElement>('nav[aria-label="Help topics"] button'));
const topicNamed = (label: string) => topics().find((button) => button.textContent === label)!;
const current = () => topics().find((button) => button.getAttribute("aria-current") === "page")?.textContent;
const buttonNamed = (label: string) =>
  Array.from(dialog().querySelectorAll<HTMLButtonElement>("button")).find((button) => button.textContent === label)!;

afterEach(cleanup);

describe("help topics", () => {
  it("offers the quick start, the shortcuts and the features, and no pricing topic", () => {
    render(<HelpDialog open onClose={vi.fn()} />);
    expect(dialog().querySelector("h2")!.textContent).toBe("Help & product guide");
    expect(topics().map((button) => button.textContent)).toEqual(["Quick start", "Keyboard shortcuts", "What you can do"]);
    for (const label of ["Quick start", "Keyboard shortcuts", "What you can do"]) {
      act(() => topicNamed(label).click());
      expect(dialog().textContent).not.toMatch(/pric|plan/i);
    }
  });

  it("starts on the quick start with its hero, three numbered steps, the local-first callout and the tip", () => {
    render(<HelpDialog open onClose={vi.fn()} />);
    expect(current()).toBe("Quick start");
    const content = dialog().textContent!;
    expect(content).toContain("TINDRA MARKDOWN");
    expect(content).toContain("From first draft to final document.");
    const steps = Array.from(dialog().querySelectorAll("ol > li")).map((step) => step.textContent);
    expect(steps).toEqual([
      "1Open your workChoose a folder, file, recent item, or a built-in template.",
      "2Choose a viewUse Source for precision, Split for review, or Live for natural editing.",
      "3Finish and exportCheck Problems, then export to HTML, PDF, or Word.",
    ]);
    expect(content).toContain("Local-first by design");
    expect(content).toContain("Tip: press Ctrl/⌘ + K anywhere to find actions quickly.");
  });

  it("lists every key combination in order, with exactly one backslash for zen mode", () => {
    render(<HelpDialog open onClose={vi.fn()} />);
    act(() => topicNamed("Keyboard shortcuts").click());
    const rows = Array.from(dialog().querySelectorAll("dl > div")).map((row) => [
      row.querySelector("dt")!.textContent,
      row.querySelector("kbd")!.textContent,
    ]);
    expect(rows).toEqual([
      ["Open folder", "Ctrl/⌘ O"],
      ["Open file", "Ctrl/⌘ ⇧ O"],
      ["New document", "Ctrl/⌘ N"],
      ["Save", "Ctrl/⌘ S"],
      ["Save as", "Ctrl/⌘ ⇧ S"],
      ["Close tab", "Ctrl/⌘ W"],
      ["Toggle sidebar", "Ctrl/⌘ B"],
      ["Command palette", "Ctrl/⌘ K"],
      ["Find in editor", "Ctrl/⌘ F"],
      ["Zen mode", "Ctrl/⌘ \\"],
      ["Open help", "F1"],
    ]);
    expect(rows[9][1]!.split("\\")).toHaveLength(2);
  });

  it("lists the five features with their texts", () => {
    render(<HelpDialog open onClose={vi.fn()} />);
    act(() => topicNamed("What you can do").click());
    expect(dialog().textContent).toContain("A complete Markdown workspace");
    const titles = Array.from(dialog().querySelectorAll("ul > li strong")).map((title) => title.textContent);
    expect(titles).toEqual([
      "Write your way",
      "Review with confidence",
      "Publish anywhere",
      "Handle rich Markdown",
      "Keep your flow",
    ]);
  });
});

describe("closing and reopening", () => {
  it("closes by Done and by Escape", () => {
    const onClose = vi.fn();
    render(<HelpDialog open onClose={onClose} />);
    act(() => buttonNamed("Done").click());
    key("Escape");
    expect(onClose).toHaveBeenCalledTimes(2);
  });

  it("shows the topic last viewed when opened again", () => {
    const view = render(<HelpDialog open onClose={vi.fn()} />);
    act(() => topicNamed("Keyboard shortcuts").click());
    view.rerender(<HelpDialog open={false} onClose={vi.fn()} />);
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    view.rerender(<HelpDialog open onClose={vi.fn()} />);
    expect(current()).toBe("Keyboard shortcuts");
  });
});
