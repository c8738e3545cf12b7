import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act } from "react";
import { cleanup, fire, render } from "../components/testRender";
import { resetSettingsForTests, useSettingsStore, type Settings } from "../stores/settingsStore";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import { SettingsDialog } from "./SettingsDialog";

const store = () => useSettingsStore.getState();
const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]')!;
const segment = (group: string, label: string) =>
  dialog().querySelector<HTMLButtonElement>(`[role="radiogroup"][aria-label="${group}"] [role="radio"][title="${label}"]`)!;
const switchNamed = (label: string) =>
  dialog().querySelector<HTMLButtonElement>(`[role="switch"][aria-label="${label}"]`)!;
const delayList = () => dialog().querySelector<HTMLSelectElement>("select")!;
const slider = () => dialog().querySelector<HTMLInputElement>('input[type="range"]')!;
const buttonNamed = (label: string) =>
  Array.from(dialog().querySelectorAll<HTMLButtonElement>("button")).find((button) => button.textContent === label);

// Host answers arrive as microtasks; one macrotask turn lets every started request finish.
const flush = () => act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));

/** Sets a form control's value the way a person's input does, so React sees the change. */
function enter(control: HTMLInputElement | HTMLSelectElement, value: string) {
  const prototype = control instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
  Object.getOwnPropertyDescriptor(prototype, "value")!.set!.call(control, value);
  fire(control, new Event("input", { bubbles: true }));
  fire(control, new Event("change", { bubbles: true }));
}

function showDialog(onClose = vi.fn()) {
  render(<SettingsDialog open onClose={onClose} />);
  return onClose;
}

beforeEach(resetSettingsForTests);
afterEach(() => {
  cleanup();
  removeFakeHost();
});

describe("controls write through to the settings store", () => {
  const cases: { control: string; act: () => void; expected: Partial<Settings> }[] = [
    { control: "theme Light", act: () => segment("Theme", "Light").click(), expected: { theme: "light" } },
    { control: "theme Dark", act: () => segment("Theme", "Dark").click(), expected: { theme: "dark" } },
    { control: "preview width Narrow", act: () => segment("Preview width", "Narrow").click(), expected: { previewWidth: "narrow" } },
    { control: "preview width Wide", act: () => segment("Preview width", "Wide").click(), expected: { previewWidth: "wide" } },
    { control: "autosave switch", act: () => switchNamed("Autosave").click(), expected: { autosaveEnabled: false } },
    { control: "autosave delay 3 seconds", act: () => enter(delayList(), "3000"), expected: { autosaveDelayMs: 3000 } },
    { control: "autosave delay 0.5 seconds", act: () => enter(delayList(), "500"), expected: { autosaveDelayMs: 500 } },
    { control: "font size slider", act: () => enter(slider(), "21"), expected: { editorFontSize: 21 } },
    { control: "spell check switch", act: () => switchNamed("Spell check").click(), expected: { spellCheck: true } },
    { control: "focus mode switch", act: () => switchNamed("Focus mode").click(), expected: { focusMode: true } },
  ];

  it.each(cases)("$control", ({ act: change, expected }) => {
    showDialog();
    act(change);
    expect(store()).toMatchObject(expected);
  });

  it("writes each change to the store file at once, with no Apply step", async () => {
    const host: FakeHost = installFakeHost();
    host.respond("store.load", () => 1);
    await act(() => store().hydrate());
    showDialog();
    act(() => segment("Theme", "Dark").click());
    await flush();
    const written = host.calls.filter((call) => call.command === "store.set").map((call) => call.args.value);
    expect(written.at(-1)).toMatchObject({ theme: "dark" });
    expect(host.commands().at(-1)).toBe("store.save");
  });

  it("shows the store's current values and follows changes made elsewhere while open", () => {
    showDialog();
    expect(segment("Theme", "System").getAttribute("aria-checked")).toBe("true");
    expect(segment("Preview width", "Medium").getAttribute("aria-checked")).toBe("true");
    expect(switchNamed("Autosave").getAttribute("aria-checked")).toBe("true");
    expect(delayList().value).toBe("1500");
    act(() => store().setTheme("dark"));
    expect(segment("Theme", "Dark").getAttribute("aria-checked")).toBe("true");
    act(() => store().setFocusMode(true));
    expect(switchNamed("Focus mode").getAttribute("aria-checked")).toBe("true");
  });
});

describe("ranges and labels", () => {
  it("offers the five delays, each as seconds with the same word", () => {
    showDialog();
    const options = Array.from(delayList().options);
    expect(options.map((option) => [option.value, option.textContent])).toEqual([
      ["500", "0.5 seconds"],
      ["1000", "1 seconds"],
      ["1500", "1.5 seconds"],
      ["3000", "3 seconds"],
      ["5000", "5 seconds"],
    ]);
  });

  it("shows a stored delay that is not one of the five as itself, in its place by size", () => {
    act(() => store().setAutosaveDelayMs(2000));
    showDialog();
    expect(delayList().value).toBe("2000");
    expect(Array.from(delayList().options).map((option) => option.textContent)).toEqual([
      "0.5 seconds",
      "1 seconds",
      "1.5 seconds",
      "2 seconds",
      "3 seconds",
      "5 seconds",
    ]);
    enter(delayList(), "1000");
    expect(store().autosaveDelayMs).toBe(1000);
    expect(delayList().options).toHaveLength(5);
  });

  it("disables the delay list while autosave is off and keeps its value for when it is on again", () => {
    showDialog();
    enter(delayList(), "3000");
    act(() => switchNamed("Autosave").click());
    expect(delayList().disabled).toBe(true);
    expect(delayList().closest("[class*='dimmed']")).not.toBeNull();
    act(() => switchNamed("Autosave").click());
    expect(delayList().disabled).toBe(false);
    expect(delayList().value).toBe("3000");
    expect(store().autosaveDelayMs).toBe(3000);
  });

  it("slides the font size from 11 to 24 in steps of 1 and shows the value in px", () => {
    showDialog();
    expect([slider().min, slider().max, slider().step]).toEqual(["11", "24", "1"]);
    expect(slider().parentElement!.textContent).toBe("15px");
    enter(slider(), "24");
    expect(store().editorFontSize).toBe(24);
    expect(slider().parentElement!.textContent).toBe("24px");
  });
});

describe("templates folder", () => {
  it("shows the no-folder text and only the chooser button when none is set", () => {
    showDialog();
    expect(dialog().textContent).toContain("No custom template folder set. Choose one in Settings.");
    expect(buttonNamed("Clear")).toBeUndefined();
    expect(buttonNamed("Choose template folder")).toBeDefined();
  });

  it("stores the chosen folder and shows its name; Clear brings the no-folder text back", async () => {
    const host = installFakeHost();
    host.respond("dialog.open", () => "/home/ada/My Templates");
    showDialog();
    act(() => buttonNamed("Choose template folder")!.click());
    await flush();
    expect(host.calls.find((call) => call.command === "dialog.open")?.args).toMatchObject({
      title: "Choose template folder",
      directory: true,
    });
    expect(store().templatesFolder).toBe("/home/ada/My Templates");
    expect(dialog().textContent).toContain("My Templates");
    act(() => buttonNamed("Clear")!.click());
    expect(store().templatesFolder).toBeNull();
    expect(dialog().textContent).toContain("No custom template folder set. Choose one in Settings.");
    expect(buttonNamed("Clear")).toBeUndefined();
  });

  it("changes nothing when the chooser is cancelled or fails", async () => {
    act(() => store().setTemplatesFolder("/kept"));
    const host = installFakeHost();
    host.respond("dialog.open", () => null);
    showDialog();
    act(() => buttonNamed("Choose template folder")!.click());
    await flush();
    expect(store().templatesFolder).toBe("/kept");
    host.fail("dialog.open", "no dialog");
    act(() => buttonNamed("Choose template folder")!.click());
    await flush();
    expect(store().templatesFolder).toBe("/kept");
  });
});

describe("the dialog", () => {
  it("is titled Settings, 480 px wide, in two sections, and its Close button closes it", () => {
    const onClose = showDialog();
    expect(dialog().getAttribute("aria-labelledby")).not.toBeNull();
    expect(dialog().querySelector("h2")!.textContent).toBe("Settings");
    expect(dialog().style.maxWidth).toBe("480px");
    expect(Array.from(dialog().querySelectorAll("h3")).map((heading) => heading.textContent)).toEqual([
      "Appearance",
      "Editor",
    ]);
    act(() => buttonNamed("Close")!.click());
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("shows nothing while closed", () => {
    render(<SettingsDialog open={false} onClose={vi.fn()} />);
    expect(document.querySelector('[role="dialog"]')).toBeNull();
  });
});
