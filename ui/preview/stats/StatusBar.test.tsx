import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "../../components/testRender";
import { resetDocumentsForTests, useDocumentStore } from "../../stores/documentStore";
import { resetSettingsForTests, useSettingsStore } from "../../stores/settingsStore";
import { text } from "../../text/catalogue";
import { LARGE_TEXT_LENGTH, SETTLE_DELAY_MS } from "../useSettledText";
import { COUNTED_AT_ONCE_CHARS, StatusBar } from "./StatusBar";

const documents = () => useDocumentStore.getState();
const footer = () => document.querySelector("footer")!;
const groups = () => [...footer().children].map((group) => group.textContent);
const stat = (name: string) => footer().querySelector(`[data-stat="${name}"]`)?.textContent ?? null;
const goalTrigger = () => footer().querySelector("button[aria-haspopup]");

function open(content: string, path = "/w/notes.md"): string {
  let id = "";
  act(() => {
    id = documents().openDocument(path, path.split("/").pop()!, content);
  });
  return id;
}

function type(id: string, content: string): void {
  act(() => documents().setContent(id, content));
}

beforeEach(() => {
  resetDocumentsForTests();
  resetSettingsForTests();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("StatusBar contents", () => {
  it("is an empty footer hidden from assistive technology without an active document", () => {
    render(<StatusBar />);
    expect(footer().getAttribute("aria-hidden")).toBe("true");
    expect(footer().childElementCount).toBe(0);
  });

  it.each([
    ["a saved document with autosave on", false, true, `${text.status.saved}•${text.status.autosaveOn}`],
    ["an edited document with autosave off", true, false, `${text.status.unsaved}•${text.status.autosaveOff}`],
  ])("shows the save and autosave state of %s", (_name, edit, autosave, expected) => {
    act(() => useSettingsStore.getState().setAutosaveEnabled(autosave));
    const id = open("Hello world");
    if (edit) type(id, "Hello world!");
    render(<StatusBar />);
    expect(footer().hasAttribute("aria-hidden")).toBe(false);
    expect(groups()[0]).toBe(expected);
  });

  it.each([
    ["an empty document", "", "0 words•0 characters•0 lines•Set word goal"],
    ["a single line break", "\n", "0 words•1 characters•2 lines•Set word goal"],
    ["one word", "word", "1 words•4 characters•1 lines•~1 min read•Set word goal"],
    ["300 words", "w ".repeat(300), "300 words•600 characters•1 lines•~2 min read•Set word goal"],
    ["500 words on lines", "w\n".repeat(500), "500 words•1000 characters•501 lines•~3 min read•Set word goal"],
  ])("counts %s, with a reading time only when there are words", (_name, content, expected) => {
    open(content);
    render(<StatusBar />);
    expect(groups()[1]).toBe(expected);
  });

  it("follows every change of a short text at once", () => {
    const id = open("one");
    render(<StatusBar />);
    type(id, "one two three");
    expect(stat("words")).toBe("3 words");
  });

  it("shows no word-goal control for an untitled document, keeping the separator before it", () => {
    act(() => {
      documents().createDocument("Untitled", "Some words here");
    });
    render(<StatusBar />);
    expect(goalTrigger()).toBeNull();
    expect(groups()[1]!.endsWith("•")).toBe(true);
  });

  it("shows the goal of the active document's path", () => {
    act(() => useSettingsStore.getState().setWordGoal("/w/b.md", 4));
    open("a b", "/w/a.md");
    render(<StatusBar />);
    expect(goalTrigger()!.textContent).toBe(text.wordGoal.set);
    open("a b", "/w/b.md");
    expect(goalTrigger()!.textContent).toBe("50%");
  });

  it("counts a large text once typing pauses, and right away when another document becomes active", () => {
    vi.useFakeTimers();
    const large = "word ".repeat(COUNTED_AT_ONCE_CHARS / 5);
    const id = open(large, "/w/large.md");
    render(<StatusBar />);
    expect(stat("words")).toBe(`${COUNTED_AT_ONCE_CHARS / 5} words`);

    type(id, `${large}more`);
    type(id, `${large}more words`);
    expect(stat("words")).toBe(`${COUNTED_AT_ONCE_CHARS / 5} words`);
    act(() => vi.advanceTimersByTime(SETTLE_DELAY_MS));
    expect(stat("words")).toBe(`${COUNTED_AT_ONCE_CHARS / 5 + 2} words`);

    open(`${large}${large}`, "/w/larger.md");
    expect(stat("words")).toBe(`${(2 * COUNTED_AT_ONCE_CHARS) / 5} words`);
  });

  it("counts a text below the limit at every change, beyond the analyses' own limit", () => {
    const id = open("word ".repeat(LARGE_TEXT_LENGTH / 5), "/w/mid.md");
    render(<StatusBar />);
    type(id, `${"word ".repeat(LARGE_TEXT_LENGTH / 5)}two more`);
    expect(stat("words")).toBe(`${LARGE_TEXT_LENGTH / 5 + 2} words`);
  });
});
