import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fire, key, render } from "../components/testRender";
import { resetDocumentsForTests, useDocumentStore } from "../stores/documentStore";
import { resetSettingsForTests, useSettingsStore } from "../stores/settingsStore";
import { MEDIA_QUERIES } from "../styles/breakpoints";
import { App } from "./App";

/** Media queries whose answers the test sets, as resizing the window would. */
class FakeQueries {
  private readonly answers = new Map<string, boolean>();
  private readonly listeners = new Map<string, Set<(event: { matches: boolean }) => void>>();

  set(query: string, matches: boolean) {
    this.answers.set(query, matches);
    for (const listener of [...(this.listeners.get(query) ?? [])]) listener({ matches });
  }

  readonly matchMedia = (query: string) => ({
    media: query,
    matches: this.answers.get(query) ?? false,
    addEventListener: (_: string, listener: (event: { matches: boolean }) => void) => {
      if (!this.listeners.has(query)) this.listeners.set(query, new Set());
      this.listeners.get(query)!.add(listener);
    },
    removeEventListener: (_: string, listener: (event: { matches: boolean }) => void) => {
      this.listeners.get(query)?.delete(listener);
    },
  });
}

let queries: FakeQueries;

const q = <E extends Element = HTMLElement>(selector: string) => document.querySelector<E>(selector);
const button = (label: string) => q<HTMLButtonElement>(`button[aria-label^="${label}"]`);
const settings = () => useSettingsStore.getState();
const click = (target: Element) => act(() => (target as HTMLElement).click());

/** What of the window's chrome is on the screen. */
function chrome() {
  return {
    topBar: q("header") !== null,
    sidebar: q("aside") !== null,
    sidebarHandle: q('[role="separator"][aria-label="Toggle Sidebar"]') !== null,
    tabBar: q('[role="tablist"][aria-label="Tindra Markdown"]') !== null,
    zenExit: button("Exit Zen Mode") !== null,
  };
}

function showApp() {
  render(<App />);
}

/** The editor pane, once its module has arrived: it is fetched when the first document is shown. */
async function editorPane() {
  await act(() => import("../editor/EditorPane"));
  return vi.waitFor(() => {
    const pane = q("section");
    expect(pane).not.toBeNull();
    return pane!;
  });
}

beforeEach(() => {
  resetDocumentsForTests();
  resetSettingsForTests();
  queries = new FakeQueries();
  vi.stubGlobal("matchMedia", queries.matchMedia);
});
afterEach(() => {
  cleanup();
  document.documentElement.removeAttribute("data-theme");
});

describe("start", () => {
  it("marks the page as ready after the first render", () => {
    showApp();
    expect(document.documentElement.dataset.ready).toBe("true");
  });

  it("applies the theme and asks the settings to load", () => {
    const hydrate = vi.spyOn(settings(), "hydrate");
    showApp();
    expect(document.documentElement.getAttribute("data-theme")).toBe("light");
    expect(hydrate).toHaveBeenCalled();
  });

  it("has no tab bar and no editor while no document is open", () => {
    showApp();
    expect(chrome()).toMatchObject({ topBar: true, sidebar: true, tabBar: false });
    expect(q("section")).toBeNull();
  });

  it("shows the tab bar and the editor pane of the active document", async () => {
    useDocumentStore.getState().openDocument("/n/a.md", "a.md", "# A\n");
    showApp();
    expect((await editorPane()).textContent).toContain("a.md");
    expect(chrome().tabBar).toBe(true);
  });
});

describe("the top bar", () => {
  it("cycles the theme system → light → dark → system, with the matching icon", () => {
    showApp();
    const seen: [string, string | null][] = [];
    for (let step = 0; step < 3; step += 1) {
      click(button("Toggle Theme")!);
      seen.push([settings().theme, button("Toggle Theme")!.querySelector("svg")!.getAttribute("data-icon")]);
    }
    expect(seen).toEqual([
      ["light", "sun"],
      ["dark", "moon"],
      ["system", "monitor"],
    ]);
  });

  it("toggles the sidebar and shows its button pressed while the sidebar is visible", () => {
    showApp();
    expect(button("Toggle Sidebar")!.getAttribute("aria-pressed")).toBe("true");
    click(button("Toggle Sidebar")!);
    expect([settings().sidebarVisible, chrome().sidebar]).toEqual([false, false]);
    expect(button("Toggle Sidebar")!.getAttribute("aria-pressed")).toBe("false");
  });

  it("names the brand button by its visible text, with the about tooltip", () => {
    showApp();
    const brand = Array.from(document.querySelectorAll<HTMLButtonElement>("header button")).find((b) =>
      b.querySelector('svg[data-icon="markdown"]'),
    )!;
    // An aria-label would replace the visible text as the name.
    const name = brand.getAttribute("aria-label") ?? brand.textContent;
    expect([name, brand.textContent, brand.title]).toEqual(["Tindra Markdown", "Tindra Markdown", "About Tindra Markdown"]);
  });

  it("creates a new document from New File", () => {
    showApp();
    click(Array.from(document.querySelectorAll("header button")).find((b) => b.textContent === "New File")!);
    expect(useDocumentStore.getState().documents.map((d) => d.name)).toEqual(["Untitled"]);
  });
});

describe("the sidebar", () => {
  it("starts on Explorer again after it was hidden and shown", () => {
    showApp();
    click(Array.from(document.querySelectorAll('aside [role="tab"]')).find((t) => t.textContent === "Search")!);
    expect(q('aside [aria-selected="true"]')!.textContent).toBe("Search");
    click(button("Toggle Sidebar")!);
    click(button("Toggle Sidebar")!);
    expect(q('aside [aria-selected="true"]')!.textContent).toBe("Explorer");
  });

  it("selects the neighbouring tab with the arrow keys and follows it with the focus", () => {
    showApp();
    const selected = () => q('aside [aria-selected="true"]')!;
    act(() => selected().focus());
    fire(selected(), new KeyboardEvent("keydown", { key: "ArrowLeft", bubbles: true, cancelable: true }));
    expect(selected().textContent).toBe("Problems");
    expect(document.activeElement).toBe(selected());
  });

  it("offers Explorer, Outline, Search and Problems", () => {
    showApp();
    expect(Array.from(document.querySelectorAll('aside [role="tab"]')).map((t) => t.textContent)).toEqual([
      "Explorer",
      "Outline",
      "Search",
      "Problems",
    ]);
  });

  it.each<[string, number, number]>([
    ["widens with the handle", 40, 308],
    ["stops at 480 px far to the right", 2000, 480],
    ["stops at 180 px far to the left", -2000, 180],
  ])("%s", (_, delta, width) => {
    showApp();
    const handle = q('[role="separator"][aria-label="Toggle Sidebar"]')!;
    const at = (type: string, x: number) =>
      fire(handle, new PointerEvent(type, { bubbles: true, cancelable: true, button: 0, clientX: x, pointerId: 1 }));
    at("pointerdown", 300);
    at("pointermove", 300 + delta);
    at("pointerup", 300 + delta);
    expect(settings().sidebarWidth).toBe(width);
    expect(q<HTMLElement>("aside")!.style.width).toBe(`${width}px`);
  });
});

describe("zen mode", () => {
  it.each([
    ["the top bar button", () => click(button("Zen Mode")!)],
    ["the store's toggle (palette, key binding)", () => act(() => settings().toggleZen())],
  ])("started by %s hides all chrome and shows only the exit button", async (_, start) => {
    useDocumentStore.getState().openDocument("/n/a.md", "a.md", "# A\n");
    showApp();
    start();
    expect(chrome()).toEqual({ topBar: false, sidebar: false, sidebarHandle: false, tabBar: false, zenExit: true });
    await editorPane();
  });

  it.each([
    ["Escape", () => key("Escape")],
    ["the exit button", () => click(button("Exit Zen Mode")!)],
  ])("ends with %s and brings the chrome back", async (_, leave) => {
    useDocumentStore.getState().openDocument("/n/a.md", "a.md", "# A\n");
    showApp();
    await editorPane();
    act(() => settings().setZenMode(true));
    leave();
    expect(settings().zenMode).toBe(false);
    expect(chrome()).toEqual({ topBar: true, sidebar: true, sidebarHandle: true, tabBar: true, zenExit: false });
  });

  it("leaves Escape alone while zen mode is off", () => {
    showApp();
    const toggled = vi.fn();
    const stop = useSettingsStore.subscribe(toggled);
    key("Escape");
    stop();
    expect(toggled).not.toHaveBeenCalled();
  });
});

describe("the narrow layout", () => {
  const scrim = () => q('[data-testid="sidebar-scrim"]');

  it("turns the visible sidebar into a drawer over a scrim, without a handle", () => {
    queries.set(MEDIA_QUERIES.narrow, true);
    showApp();
    expect(scrim()).not.toBeNull();
    expect(q("aside")!.className).toMatch(/drawer/);
    expect(chrome().sidebarHandle).toBe(false);
  });

  it("follows the window across the breakpoint", () => {
    showApp();
    expect(scrim()).toBeNull();
    act(() => queries.set(MEDIA_QUERIES.narrow, true));
    expect(scrim()).not.toBeNull();
    act(() => queries.set(MEDIA_QUERIES.narrow, false));
    expect([scrim(), chrome().sidebarHandle]).toEqual([null, true]);
  });

  it("keeps the sidebar's chosen tab when the window crosses the breakpoint either way", () => {
    showApp();
    click(Array.from(document.querySelectorAll('aside [role="tab"]')).find((t) => t.textContent === "Outline")!);
    const selected = () => q('aside [aria-selected="true"]')!.textContent;
    act(() => queries.set(MEDIA_QUERIES.narrow, true));
    expect([scrim() !== null, selected()]).toEqual([true, "Outline"]);
    act(() => queries.set(MEDIA_QUERIES.narrow, false));
    expect([scrim() !== null, selected()]).toEqual([false, "Outline"]);
  });

  it("hides the sidebar through the persisted setting when the scrim is clicked, and keeps it hidden when widened", () => {
    queries.set(MEDIA_QUERIES.narrow, true);
    showApp();
    click(scrim()!);
    expect([settings().sidebarVisible, q("aside"), scrim()]).toEqual([false, null, null]);
    act(() => queries.set(MEDIA_QUERIES.narrow, false));
    expect(q("aside")).toBeNull();
  });
});

describe("failures", () => {
  it("shows a failed open as a toast with the catalogue text, and a repeated failure anew", async () => {
    window.__TINDRA__ = {
      invoke: async (command: string) => {
        if (command === "dialog.open") return "/gone.md";
        throw new Error("ENOENT: the host's own words");
      },
      listen: () => () => {},
      convertFileSrc: (path: string) => path,
    };
    try {
      showApp();
      const openFile = Array.from(document.querySelectorAll("header button")).find((b) => b.textContent === "Open File")!;
      await act(async () => (openFile as HTMLElement).click());
      expect(q('[role="alert"]')?.textContent).toBe("Could not open that file.");

      // The same failure again is a new alert, so it is announced again.
      const first = q('[role="alert"]');
      await act(async () => (openFile as HTMLElement).click());
      expect(q('[role="alert"]')?.textContent).toBe("Could not open that file.");
      expect(q('[role="alert"]')).not.toBe(first);
    } finally {
      delete window.__TINDRA__;
    }
  });
});

describe("dialogs", () => {
  const dialogTitle = () => q('[role="dialog"] h2')?.textContent ?? null;

  const openers: { name: string; open: () => void; title: string }[] = [
    { name: "the top bar's settings button", open: () => click(button("Settings")!), title: "Settings" },
    { name: "the top bar's help button", open: () => click(button("Help & shortcuts")!), title: "Help & product guide" },
    { name: "F1", open: () => key("F1"), title: "Help & product guide" },
    {
      name: "the welcome screen's template button",
      open: () =>
        click(Array.from(document.querySelectorAll("main button")).find((b) => b.textContent === "New from Template\u2026")!),
      title: "New from Template",
    },
  ];

  it.each(openers)("opens from $name and closes again", ({ open, title }) => {
    showApp();
    expect(dialogTitle()).toBeNull();
    open();
    expect(dialogTitle()).toBe(title);
    key("Escape");
    expect(dialogTitle()).toBeNull();
  });

  it.each([
    ["Settings", "Settings"],
    ["Help", "Help & product guide"],
    ["New from Template\u2026", "New from Template"],
  ])("opens from the palette entry %s", (entry, title) => {
    showApp();
    key("k", document, { ctrlKey: true });
    const option = Array.from(document.querySelectorAll<HTMLElement>('[role="option"]')).find((item) =>
      item.textContent?.startsWith(entry),
    );
    expect(option).toBeDefined();
    click(option!);
    expect(dialogTitle()).toBe(title);
  });
});

describe("the welcome screen", () => {
  const welcome = () => q("h1")?.textContent === "Tindra Markdown";
  const welcomeButton = (label: string) =>
    Array.from(document.querySelectorAll<HTMLButtonElement>("main button")).find((b) => b.textContent === label)!;

  it("fills the main column while no document is active and comes back when the last tab closes", async () => {
    showApp();
    expect(welcome()).toBe(true);
    click(welcomeButton("New Document"));
    expect(welcome()).toBe(false);
    await editorPane();
    const store = useDocumentStore.getState();
    act(() => store.closeDocument(store.activeId!));
    expect(welcome()).toBe(true);
  });

  it("opens the help dialog from its help link", () => {
    showApp();
    click(welcomeButton("View all features & shortcuts"));
    expect(q('[role="dialog"] h2')?.textContent).toBe("Help & product guide");
  });
});
