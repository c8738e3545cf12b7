import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fire, key, render } from "../components/testRender";
import { resetDocumentsForTests, useDocumentStore } from "../stores/documentStore";
import { resetSettingsForTests, useSettingsStore } from "../stores/settingsStore";
import { App } from "../shell/App";

const field = () => document.querySelector<HTMLInputElement>('input[role="combobox"]');
const options = () => Array.from(document.querySelectorAll('[role="option"]'));
const dialogTitle = () => document.querySelector('[role="dialog"] h2')?.textContent ?? null;

function ctrl(keyName: string, target: EventTarget = document.body, shiftKey = false) {
  const event = new KeyboardEvent("keydown", { key: keyName, ctrlKey: true, shiftKey, bubbles: true, cancelable: true });
  fire(target, event);
  return event.defaultPrevented;
}

beforeEach(() => {
  resetDocumentsForTests();
  resetSettingsForTests();
  vi.stubGlobal("matchMedia", (query: string) => ({
    media: query,
    matches: false,
    addEventListener: () => {},
    removeEventListener: () => {},
  }));
});
afterEach(() => {
  cleanup();
  document.documentElement.removeAttribute("data-theme");
});

describe("the palette in the window", () => {
  it("opens on Ctrl+K with the twelve general commands, and Ctrl+K in its field closes it", async () => {
    render(<App />);
    expect(field()).toBeNull();
    expect(ctrl("k")).toBe(true);
    expect(options()).toHaveLength(12);
    await vi.waitFor(() => expect(document.activeElement).toBe(field()));
    ctrl("k", field()!);
    expect(field()).toBeNull();
  });

  it("adds the document's commands while a document is active", () => {
    useDocumentStore.getState().openDocument("/n/a.md", "a.md", "# A\n");
    render(<App />);
    ctrl("k");
    expect(options()).toHaveLength(20);
  });

  it("runs the chosen command and is closed afterwards", () => {
    render(<App />);
    ctrl("k");
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
    act(() => {
      setValue.call(field(), "tgth");
      field()!.dispatchEvent(new Event("input", { bubbles: true }));
    });
    key("Enter", field()!);
    expect([useSettingsStore.getState().theme, field()]).toEqual(["light", null]);
  });

  it("asks before Ctrl+W closes a dirty document, and closes a clean one at once", () => {
    const store = useDocumentStore.getState();
    const clean = store.openDocument("/n/clean.md", "clean.md", "a");
    const dirty = store.openDocument("/n/dirty.md", "dirty.md", "b");
    store.setContent(dirty, "b changed");
    render(<App />);
    ctrl("w");
    expect(dialogTitle()).toBe("Save changes?");
    expect(useDocumentStore.getState().documents).toHaveLength(2);
    key("Escape");
    act(() => useDocumentStore.getState().setActive(clean));
    ctrl("w");
    expect(useDocumentStore.getState().documents.map((record) => record.name)).toEqual(["dirty.md"]);
  });

  it("creates a document on Ctrl+Shift+N and toggles the sidebar and zen mode from the keyboard", () => {
    render(<App />);
    ctrl("N", document.body, true);
    ctrl("b");
    ctrl("\\");
    const settings = useSettingsStore.getState();
    expect([useDocumentStore.getState().documents.length, settings.sidebarVisible, settings.zenMode]).toEqual([1, false, true]);
  });
});
