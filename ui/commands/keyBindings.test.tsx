import { beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fire, render } from "../components/testRender";
import { resetDocumentsForTests, useDocumentStore } from "../stores/documentStore";
import { resetSettingsForTests } from "../stores/settingsStore";
import type { DocumentActions } from "../workspace/documentActions";
import { shortcutFor, useKeyBindings, type ShortcutHandlers } from "./keyBindings";
import { windowShortcuts } from "./windowShortcuts";

type Mods = Partial<Pick<KeyboardEventInit, "ctrlKey" | "metaKey" | "shiftKey" | "altKey">>;

function handlers(): ShortcutHandlers {
  return {
    save: vi.fn(),
    saveAs: vi.fn(),
    openFolder: vi.fn(),
    openFile: vi.fn(),
    newDocument: vi.fn(),
    closeTab: vi.fn(),
    toggleSidebar: vi.fn(),
    togglePalette: vi.fn(),
    toggleZen: vi.fn(),
    openHelp: vi.fn(),
  };
}

function Bindings({ to }: { to: ShortcutHandlers }) {
  useKeyBindings(to);
  return <input aria-label="field" />;
}

/** Presses `key` on `target` and tells whether its default was suppressed. */
function pressKey(key: string, mods: Mods = {}, target: EventTarget = document.body): boolean {
  const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true, ...mods });
  fire(target, event);
  return event.defaultPrevented;
}

const ran = (bound: ShortcutHandlers) =>
  Object.entries(bound)
    .filter(([, fn]) => vi.mocked(fn).mock.calls.length > 0)
    .map(([name]) => name);

beforeEach(() => {
  cleanup();
  resetDocumentsForTests();
  resetSettingsForTests();
});

describe("the key table", () => {
  it.each<[string, Mods, keyof ShortcutHandlers | null]>([
    ["s", { ctrlKey: true }, "save"],
    ["s", { metaKey: true }, "save"],
    ["S", { ctrlKey: true, shiftKey: true }, "saveAs"],
    ["S", { metaKey: true, shiftKey: true }, "saveAs"],
    ["o", { ctrlKey: true }, "openFolder"],
    ["O", { metaKey: true, shiftKey: true }, "openFile"],
    ["n", { ctrlKey: true }, "newDocument"],
    ["N", { ctrlKey: true, shiftKey: true }, "newDocument"],
    ["w", { metaKey: true }, "closeTab"],
    ["W", { ctrlKey: true, shiftKey: true }, "closeTab"],
    ["b", { ctrlKey: true }, "toggleSidebar"],
    ["k", { ctrlKey: true }, "togglePalette"],
    ["K", { metaKey: true, shiftKey: true }, "togglePalette"],
    ["\\", { ctrlKey: true }, "toggleZen"],
    ["|", { ctrlKey: true, shiftKey: true }, null],
    ["s", { ctrlKey: true, altKey: true }, "save"],
    ["F1", {}, "openHelp"],
    ["F1", { ctrlKey: true, shiftKey: true }, "openHelp"],
    ["F1", { altKey: true }, "openHelp"],
    ["s", {}, null],
    ["s", { shiftKey: true, altKey: true }, null],
    ["c", { ctrlKey: true }, null],
    ["z", { metaKey: true }, null],
    ["f", { ctrlKey: true }, null],
    ["F2", { ctrlKey: true }, null],
  ])("%j with %j runs %s", (key, mods, expected) => {
    expect(shortcutFor({ key, ctrlKey: false, metaKey: false, shiftKey: false, ...mods })).toBe(expected);
  });
});

describe("the window's key bindings", () => {
  it("run the bound action once and suppress the key's default", () => {
    const bound = handlers();
    render(<Bindings to={bound} />);
    expect(pressKey("S", { metaKey: true, shiftKey: true })).toBe(true);
    expect(ran(bound)).toEqual(["saveAs"]);
    expect(bound.saveAs).toHaveBeenCalledTimes(1);
  });

  it("let an unbound Ctrl combination pass untouched, for the editors", () => {
    const bound = handlers();
    render(<Bindings to={bound} />);
    expect(pressKey("c", { ctrlKey: true })).toBe(false);
    expect(pressKey("z", { ctrlKey: true })).toBe(false);
    expect(pressKey("a")).toBe(false);
    expect(ran(bound)).toEqual([]);
  });

  it("open help on F1 while a text field has the focus", () => {
    const bound = handlers();
    render(<Bindings to={bound} />);
    const field = document.querySelector("input")!;
    field.focus();
    expect(pressKey("F1", { ctrlKey: true }, field)).toBe(true);
    expect(ran(bound)).toEqual(["openHelp"]);
  });

  it.each<[string, Mods, (keyof ShortcutHandlers)[]]>([
    ["b", { ctrlKey: true }, []],
    ["k", { metaKey: true }, []],
    ["F1", {}, ["openHelp"]],
  ])("leave %s %o to an editor that took it for itself, F1 apart", (key, mods, expected) => {
    const bound = handlers();
    render(<Bindings to={bound} />);
    const field = document.querySelector("input")!;
    // An editor handling the key on its own element, before the window hears of it.
    field.addEventListener("keydown", (event) => event.preventDefault());
    pressKey(key, mods, field);
    expect(ran(bound)).toEqual(expected);
  });

  it("use the handlers of the latest render", () => {
    const first = handlers();
    const second = handlers();
    const view = render(<Bindings to={first} />);
    view.rerender(<Bindings to={second} />);
    pressKey("b", { ctrlKey: true });
    expect([ran(first), ran(second)]).toEqual([[], ["toggleSidebar"]]);
  });

  it("stop listening once their component is gone", () => {
    const bound = handlers();
    const view = render(<Bindings to={bound} />);
    view.unmount();
    expect(pressKey("k", { ctrlKey: true })).toBe(false);
    expect(ran(bound)).toEqual([]);
  });
});

describe("the document keys", () => {
  function fakeActions() {
    return {
      saveDocument: vi.fn(async () => true),
      saveDocumentAs: vi.fn(async () => true),
      requestClose: vi.fn(),
      openFolder: vi.fn(async () => {}),
      openFileDialog: vi.fn(async () => {}),
      newDocument: vi.fn(() => "id"),
    } as unknown as DocumentActions & Record<string, ReturnType<typeof vi.fn>>;
  }

  it.each<[string, Mods]>([
    ["s", { ctrlKey: true }],
    ["S", { metaKey: true, shiftKey: true }],
    ["w", { ctrlKey: true }],
  ])("%j with %j does nothing without an active document, yet suppresses the default", (key, mods) => {
    const actions = fakeActions();
    render(<Bindings to={windowShortcuts(actions, { togglePalette: vi.fn(), openHelp: vi.fn() })} />);
    expect(pressKey(key, mods)).toBe(true);
    expect([actions.saveDocument, actions.saveDocumentAs, actions.requestClose].map((fn) => vi.mocked(fn).mock.calls)).toEqual([
      [],
      [],
      [],
    ]);
  });

  it.each<[string, Mods, "saveDocument" | "saveDocumentAs" | "requestClose"]>([
    ["s", { ctrlKey: true }, "saveDocument"],
    ["S", { ctrlKey: true, shiftKey: true }, "saveDocumentAs"],
    ["w", { metaKey: true }, "requestClose"],
  ])("%j with %j hands the document active at the press to %s", (key, mods, flow) => {
    const actions = fakeActions();
    render(<Bindings to={windowShortcuts(actions, { togglePalette: vi.fn(), openHelp: vi.fn() })} />);
    const store = useDocumentStore.getState();
    store.openDocument("/n/a.md", "a.md", "a");
    const second = store.openDocument("/n/b.md", "b.md", "b");
    pressKey(key, mods);
    expect(actions[flow]).toHaveBeenCalledWith(expect.objectContaining({ id: second, path: "/n/b.md" }));
  });
});
