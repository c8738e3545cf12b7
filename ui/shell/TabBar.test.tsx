import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fire, render } from "../components/testRender";
import { resetDocumentsForTests, useDocumentStore } from "../stores/documentStore";
import { resetSettingsForTests } from "../stores/settingsStore";
import { createDocumentActions, type DocumentActions } from "../workspace/documentActions";
import { TAB_DRAG_THRESHOLD_PX, TabBar } from "./TabBar";

const store = () => useDocumentStore.getState();
const names = () => store().documents.map((record) => record.name);
const tabs = () => Array.from(document.querySelectorAll<HTMLElement>('[role="tab"]'));
const tabNamed = (name: string) => tabs().find((tab) => tab.textContent?.includes(name))!;
const menuItem = (label: string) =>
  Array.from(document.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')).find(
    (item) => item.textContent === label,
  )!;

/** Opens clean documents with paths under /notes, in order; returns their ids. */
function openFiles(...fileNames: string[]): string[] {
  return fileNames.map((name) => store().openDocument(`/notes/${name}`, name, `# ${name}\n`));
}

let actions: DocumentActions;

function showBar() {
  actions = createDocumentActions(vi.fn());
  render(<TabBar actions={actions} />);
}

beforeEach(() => {
  resetDocumentsForTests();
  resetSettingsForTests();
});
afterEach(cleanup);

describe("tabs", () => {
  it("shows one tab per document in store order, the active one selected", () => {
    openFiles("a.md", "b.md", "c.md");
    showBar();
    expect(tabs().map((tab) => tab.textContent)).toEqual(["a.md", "b.md", "c.md"]);
    expect(tabs().map((tab) => tab.getAttribute("aria-selected"))).toEqual(["false", "false", "true"]);
  });

  it.each([
    ["a file", (): string => store().openDocument("/notes/a.md", "a.md", "x"), "/notes/a.md"],
    ["an untitled document", (): string => store().createDocument("Untitled", "x"), "Untitled"],
  ])("gives %s its path, or its name, as tooltip", (_, open, tooltip) => {
    open();
    showBar();
    expect(tabs()[0].title).toBe(tooltip);
  });

  it("marks exactly the dirty documents with the unsaved dot", () => {
    const [, b] = openFiles("a.md", "b.md");
    store().setContent(b, "changed");
    store().createDocument("Untitled", "new");
    showBar();
    expect(tabs().map((tab) => tab.querySelector('[aria-label="Unsaved changes"]') !== null)).toEqual([
      false,
      true,
      true,
    ]);
  });

  it.each([
    ["a click", (tab: HTMLElement) => act(() => tab.click())],
    ["Enter", (tab: HTMLElement) => fire(tab, new KeyboardEvent("keydown", { key: "Enter", bubbles: true }))],
    ["Space", (tab: HTMLElement) => fire(tab, new KeyboardEvent("keydown", { key: " ", bubbles: true }))],
  ])("activates a tab on %s", (_, activate) => {
    const [a] = openFiles("a.md", "b.md");
    showBar();
    activate(tabNamed("a.md"));
    expect(store().activeId).toBe(a);
  });

  it.each<[string, number, number]>([
    ["ArrowRight", 0, 1],
    ["ArrowLeft", 0, 2],
    ["End", 0, 2],
    ["Home", 2, 0],
  ])("moves the focus with %s from tab %i to tab %i without switching documents", (keyName, from, to) => {
    openFiles("a.md", "b.md", "c.md");
    const active = store().activeId;
    showBar();
    act(() => tabs()[from].focus());
    fire(tabs()[from], new KeyboardEvent("keydown", { key: keyName, bubbles: true, cancelable: true }));
    expect(document.activeElement).toBe(tabs()[to]);
    expect(store().activeId).toBe(active);
  });

  it("creates a new document from its New File button", () => {
    showBar();
    act(() => document.querySelector<HTMLButtonElement>('[aria-label="New File"]')!.click());
    expect(names()).toEqual(["Untitled"]);
  });
});

describe("closing", () => {
  it("closes a clean tab with its close button without activating it first", () => {
    openFiles("a.md", "b.md", "c.md");
    showBar();
    act(() => tabNamed("a.md").querySelector<HTMLButtonElement>('[aria-label="Close Tab"]')!.click());
    expect(names()).toEqual(["b.md", "c.md"]);
    expect(store().getActive()?.name).toBe("c.md");
  });

  it("closes a clean tab on a middle click", () => {
    openFiles("a.md", "b.md");
    showBar();
    fire(tabNamed("a.md"), new MouseEvent("auxclick", { bubbles: true, cancelable: true, button: 1 }));
    expect(names()).toEqual(["b.md"]);
  });

  it("asks about a dirty tab on a middle click instead of closing it", () => {
    const [a] = openFiles("a.md", "b.md");
    store().setContent(a, "changed");
    showBar();
    fire(tabNamed("a.md"), new MouseEvent("auxclick", { bubbles: true, cancelable: true, button: 1 }));
    expect(names()).toEqual(["a.md", "b.md"]);
    expect(actions.getPendingClose()?.id).toBe(a);
  });

  it("ignores other auxiliary buttons", () => {
    openFiles("a.md", "b.md");
    showBar();
    fire(tabNamed("a.md"), new MouseEvent("auxclick", { bubbles: true, cancelable: true, button: 2 }));
    expect(names()).toEqual(["a.md", "b.md"]);
  });
});

describe("the tab menu", () => {
  function openMenuOn(name: string) {
    fire(tabNamed(name), new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 40, clientY: 20 }));
  }

  it("offers Close Tab, Close Others, Close All and Copy Path", () => {
    openFiles("a.md");
    showBar();
    openMenuOn("a.md");
    expect(Array.from(document.querySelectorAll('[role="menuitem"]')).map((item) => item.textContent)).toEqual([
      "Close Tab",
      "Close Others",
      "Close All",
      "Copy Path",
    ]);
  });

  it.each<[string, () => void, string, Record<string, boolean>]>([
    [
      "a single file",
      () => openFiles("a.md"),
      "a.md",
      { "Close Tab": false, "Close Others": true, "Close All": false, "Copy Path": false },
    ],
    [
      "one of two files",
      () => openFiles("a.md", "b.md"),
      "a.md",
      { "Close Tab": false, "Close Others": false, "Close All": false, "Copy Path": false },
    ],
    [
      "an untitled document beside a file",
      () => {
        openFiles("a.md");
        store().createDocument("Untitled", "x");
      },
      "Untitled",
      { "Close Tab": false, "Close Others": false, "Close All": false, "Copy Path": true },
    ],
    [
      "a single untitled document",
      () => store().createDocument("Untitled", "x"),
      "Untitled",
      { "Close Tab": false, "Close Others": true, "Close All": false, "Copy Path": true },
    ],
  ])("on %s disables the right entries", (_, open, name, disabled) => {
    open();
    showBar();
    openMenuOn(name);
    for (const [label, expected] of Object.entries(disabled)) {
      expect(menuItem(label).disabled, label).toBe(expected);
    }
  });

  it("Close Others keeps the chosen tab and the dirty ones", () => {
    const [, b] = openFiles("a.md", "b.md", "c.md", "d.md");
    store().setContent(b, "changed");
    showBar();
    openMenuOn("c.md");
    act(() => menuItem("Close Others").click());
    expect(names()).toEqual(["b.md", "c.md"]);
    expect(document.querySelector('[role="menu"]')).toBeNull();
  });

  it("Close All keeps only the dirty tabs", () => {
    const [a] = openFiles("a.md", "b.md");
    store().setContent(a, "changed");
    showBar();
    openMenuOn("b.md");
    act(() => menuItem("Close All").click());
    expect(names()).toEqual(["a.md"]);
  });

  it("Copy Path writes the tab's path to the clipboard", async () => {
    const writeText = vi.fn(async () => {});
    vi.stubGlobal("navigator", { ...navigator, clipboard: { writeText } });
    openFiles("a.md", "b.md");
    showBar();
    openMenuOn("a.md");
    await act(async () => menuItem("Copy Path").click());
    expect(writeText).toHaveBeenCalledWith("/notes/a.md");
  });

  it("Close Tab on a dirty tab asks first", () => {
    const [a] = openFiles("a.md");
    store().setContent(a, "changed");
    showBar();
    openMenuOn("a.md");
    act(() => menuItem("Close Tab").click());
    expect(names()).toEqual(["a.md"]);
    expect(actions.getPendingClose()?.id).toBe(a);
  });
});

describe("drag to reorder", () => {
  function pointer(type: string, target: EventTarget, x: number) {
    fire(target, new PointerEvent(type, { bubbles: true, cancelable: true, button: 0, clientX: x, clientY: 10 }));
  }

  /** Presses on tab `from`, moves over tab `to` and releases the button there. */
  function drag(from: number, to: number) {
    const source = tabs()[from];
    const target = tabs()[to];
    pointer("pointerdown", source, 100);
    pointer("pointermove", target, 100 + 50 * (to - from || 1));
    pointer("pointerup", target, 100 + 50 * (to - from || 1));
  }

  it.each<[number, number, string[]]>([
    [0, 2, ["b.md", "c.md", "a.md"]],
    [2, 0, ["c.md", "a.md", "b.md"]],
    [1, 2, ["a.md", "c.md", "b.md"]],
    [0, 1, ["b.md", "a.md", "c.md"]],
  ])("moves the tab at %i to index %i", (from, to, order) => {
    openFiles("a.md", "b.md", "c.md");
    showBar();
    const move = vi.spyOn(store(), "moveDocument");
    drag(from, to);
    expect(move).toHaveBeenCalledExactlyOnceWith(from, to);
    expect(names()).toEqual(order);
  });

  it("shows the accent line on the tab under the pointer, and not on the dragged one", () => {
    openFiles("a.md", "b.md", "c.md");
    showBar();
    pointer("pointerdown", tabs()[0], 100);
    pointer("pointermove", tabs()[0], 120);
    const marked = () => tabs().map((tab) => /dropTarget/.test(tab.className));
    expect(marked()).toEqual([false, false, false]);
    pointer("pointermove", tabs()[2], 300);
    expect(marked()).toEqual([false, false, true]);
    pointer("pointerup", document.body, 300);
    expect(marked()).toEqual([false, false, false]);
  });

  it.each<[string, (bar: { tabs: HTMLElement[] }) => void]>([
    [
      "released outside the tabs",
      ({ tabs: t }) => {
        pointer("pointerdown", t[0], 100);
        pointer("pointermove", t[2], 300);
        pointer("pointerup", document.body, 300);
      },
    ],
    [
      "released on the dragged tab itself",
      ({ tabs: t }) => {
        pointer("pointerdown", t[0], 100);
        pointer("pointermove", t[0], 140);
        pointer("pointerup", t[0], 140);
      },
    ],
    [
      "moved less than the drag threshold",
      ({ tabs: t }) => {
        pointer("pointerdown", t[0], 100);
        pointer("pointermove", t[1], 100 + TAB_DRAG_THRESHOLD_PX - 1);
        pointer("pointerup", t[1], 100 + TAB_DRAG_THRESHOLD_PX - 1);
      },
    ],
    [
      "cancelled by the system",
      ({ tabs: t }) => {
        pointer("pointerdown", t[0], 100);
        pointer("pointermove", t[2], 300);
        pointer("pointercancel", t[2], 300);
        pointer("pointerup", t[2], 300);
      },
    ],
  ])("changes nothing when %s", (_, gesture) => {
    openFiles("a.md", "b.md", "c.md");
    showBar();
    const move = vi.spyOn(store(), "moveDocument");
    gesture({ tabs: tabs() });
    expect(move).not.toHaveBeenCalled();
    expect(names()).toEqual(["a.md", "b.md", "c.md"]);
  });

  it("does not start a drag from the close button", () => {
    openFiles("a.md", "b.md");
    showBar();
    const move = vi.spyOn(store(), "moveDocument");
    pointer("pointerdown", tabs()[0].querySelector('[aria-label="Close Tab"]')!, 100);
    pointer("pointermove", tabs()[1], 300);
    pointer("pointerup", tabs()[1], 300);
    expect(move).not.toHaveBeenCalled();
  });

  it("leaves no window listener behind when unmounted in the middle of a drag", () => {
    openFiles("a.md", "b.md");
    const removed = vi.spyOn(window, "removeEventListener");
    showBar();
    pointer("pointerdown", tabs()[0], 100);
    cleanup();
    expect(removed.mock.calls.map(([type]) => type)).toEqual(
      expect.arrayContaining(["pointermove", "pointerup", "pointercancel"]),
    );
  });
});
