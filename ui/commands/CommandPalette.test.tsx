import { act, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fire, key, press, render } from "../components/testRender";
import type { RecentItem } from "../stores/settingsStore";
import type { AppCommand } from "./commandRegistry";
import { CommandPalette } from "./CommandPalette";

afterEach(cleanup);

const command = (id: string, label: string, keywords?: string): AppCommand => ({
  id,
  label,
  icon: "file",
  keywords,
  run: vi.fn(),
});

const COMMANDS = [
  command("open-folder", "Open Folder", "workspace directory"),
  command("open-file", "Open File", "markdown"),
  command("toggle-theme", "Toggle Theme", "dark light appearance"),
  command("settings", "Settings"),
];
const RECENT: RecentItem[] = [{ path: "/home/ada/diary/monday.md", name: "monday.md" }];

const field = () => document.querySelector<HTMLInputElement>('input[role="combobox"]')!;
const options = () => Array.from(document.querySelectorAll<HTMLElement>('[role="option"]'));
const labels = () => options().map((option) => option.querySelector("span")!.textContent);
const selectedLabel = () => options().find((option) => option.getAttribute("aria-selected") === "true")?.querySelector("span")?.textContent;
const shown = () => document.querySelector('[role="dialog"]') !== null;

/** A button of the page that holds the keyboard focus, as the editor would before the palette opens. */
function focusedButton(): HTMLButtonElement {
  const button = document.createElement("button");
  document.body.appendChild(button);
  button.focus();
  return button;
}

/** Types `value` into the query field as a person's edit would arrive. */
function type(value: string) {
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setValue.call(field(), value);
    field().dispatchEvent(new Event("input", { bubbles: true }));
  });
}

/** A palette owned as the application root owns it: shown while its flag says so. */
function showPalette(commands: readonly AppCommand[] = COMMANDS, recent = RECENT) {
  const onOpenRecent = vi.fn();
  const events: string[] = [];
  let setCommands: (next: readonly AppCommand[]) => void = () => {};
  let reopen: () => void = () => {};
  function Owner() {
    const [open, setOpen] = useState(true);
    const [list, setList] = useState(commands);
    setCommands = (next) => act(() => setList(next));
    reopen = () => act(() => setOpen(true));
    return (
      <CommandPalette
        open={open}
        onClose={() => {
          events.push("closed");
          setOpen(false);
        }}
        commands={list}
        recentFiles={recent}
        onOpenRecent={onOpenRecent}
      />
    );
  }
  render(<Owner />);
  return { onOpenRecent, events, setCommands: (next: readonly AppCommand[]) => setCommands(next), reopen: () => reopen() };
}

describe("the palette's look", () => {
  it("is a modal dialog named by the placeholder, with a field of the same name and a list box of options", () => {
    showPalette();
    const dialog = document.querySelector('[role="dialog"]')!;
    expect(dialog.getAttribute("aria-modal")).toBe("true");
    expect(dialog.getAttribute("aria-label")).toBe("Type a command or search recent files…");
    expect(field().getAttribute("aria-label")).toBe("Type a command or search recent files…");
    expect(field().placeholder).toBe("Type a command or search recent files…");
    expect(document.querySelector('[role="listbox"]')!.id).toBe(field().getAttribute("aria-controls"));
    expect(options().map((option) => option.getAttribute("aria-selected"))).toEqual(["true", "false", "false", "false", "false"]);
    expect(field().getAttribute("aria-activedescendant")).toBe(options()[0]!.id);
  });

  it("shows a caption above the first row of each group, and the hint of a recent file", () => {
    showPalette();
    const groups = Array.from(document.querySelectorAll('[role="group"]'));
    expect(groups.map((group) => document.getElementById(group.getAttribute("aria-labelledby")!)!.textContent)).toEqual([
      "Commands",
      "Recent files",
    ]);
    expect(groups.map((group) => group.querySelectorAll('[role="option"]').length)).toEqual([4, 1]);
    expect(options()[4]!.textContent).toBe("monday.md/home/ada/diary/monday.md");
  });

  it("replaces the list by a line when nothing matches", () => {
    showPalette();
    type("qqqq");
    expect(document.querySelector('[role="listbox"]')).toBeNull();
    expect(document.querySelector('[role="dialog"] p')!.textContent).toBe("No matching commands.");
  });

  it("gives the query field the keyboard focus on the next frame", async () => {
    focusedButton();
    showPalette();
    await vi.waitFor(() => expect(document.activeElement).toBe(field()));
  });
});

describe("the selection", () => {
  it("moves with the arrow keys and stops at both ends", () => {
    showPalette();
    const seen = ["ArrowUp", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowUp"].map((name) => {
      key(name, field());
      return selectedLabel();
    });
    expect(seen).toEqual(["Open Folder", "Open File", "Toggle Theme", "Settings", "monday.md", "monday.md", "Settings"]);
  });

  it("suppresses the default of the keys it handles", () => {
    showPalette();
    const defaults = ["ArrowDown", "ArrowUp", "Enter"].map((name) => {
      const event = new KeyboardEvent("keydown", { key: name, bubbles: true, cancelable: true });
      fire(field(), event);
      return event.defaultPrevented;
    });
    expect(defaults).toEqual([true, true, true]);
  });

  it("goes back to the first row when the query changes", () => {
    showPalette();
    key("ArrowDown", field());
    key("ArrowDown", field());
    type("o");
    expect(selectedLabel()).toBe("Open Folder");
    key("ArrowDown", field());
    type("op");
    expect(selectedLabel()).toBe("Open Folder");
  });

  it("moves to the last row when the list shrinks under it", () => {
    const palette = showPalette(COMMANDS, []);
    for (let i = 0; i < 3; i++) key("ArrowDown", field());
    expect(selectedLabel()).toBe("Settings");
    palette.setCommands(COMMANDS.slice(0, 2));
    expect(selectedLabel()).toBe("Open File");
    key("ArrowUp", field());
    expect(selectedLabel()).toBe("Open Folder");
  });

  it("follows the mouse over the rows", () => {
    showPalette();
    fire(options()[2]!, new MouseEvent("mousemove", { bubbles: true }));
    expect(selectedLabel()).toBe("Toggle Theme");
  });

  it("keeps the row chosen by the keyboard scrolled into view", () => {
    const scrolled: string[] = [];
    vi.spyOn(HTMLElement.prototype, "scrollIntoView").mockImplementation(function (this: HTMLElement) {
      scrolled.push(this.querySelector("span")!.textContent!);
    });
    showPalette();
    key("ArrowDown", field());
    key("ArrowDown", field());
    fire(options()[0]!, new MouseEvent("mousemove", { bubbles: true }));
    expect(scrolled).toEqual(["Open File", "Toggle Theme"]);
  });

  it("starts afresh, empty and on the first row, every time it opens", () => {
    const palette = showPalette();
    type("set");
    key("Escape", field());
    palette.reopen();
    expect(field().value).toBe("");
    expect(labels()).toHaveLength(5);
    expect(selectedLabel()).toBe("Open Folder");
  });
});

describe("running and closing", () => {
  it("closes first on Enter, then runs the selected command", () => {
    const commands = COMMANDS.map((c) => ({ ...c, run: vi.fn() }));
    const palette = showPalette(commands);
    commands[2]!.run.mockImplementation(() => palette.events.push(shown() ? "ran while shown" : "ran after closing"));
    type("theme");
    key("Enter", field());
    expect(palette.events).toEqual(["closed", "ran after closing"]);
  });

  it("does nothing on Enter when nothing matches", () => {
    const palette = showPalette();
    type("qqqq");
    key("Enter", field());
    expect(palette.events).toEqual([]);
    expect(shown()).toBe(true);
  });

  it("opens a recent file chosen by a click, after closing", () => {
    const palette = showPalette();
    palette.onOpenRecent.mockImplementation(() => palette.events.push(shown() ? "opened while shown" : "opened"));
    act(() => options()[4]!.click());
    expect(palette.events).toEqual(["closed", "opened"]);
    expect(palette.onOpenRecent).toHaveBeenCalledWith("/home/ada/diary/monday.md");
  });

  it("closes on Escape without running anything", () => {
    const commands = COMMANDS.map((c) => ({ ...c, run: vi.fn() }));
    const palette = showPalette(commands);
    const event = new KeyboardEvent("keydown", { key: "Escape", bubbles: true, cancelable: true });
    fire(field(), event);
    expect([palette.events, event.defaultPrevented, shown()]).toEqual([["closed"], true, false]);
    expect(commands.filter((c) => c.run.mock.calls.length > 0)).toEqual([]);
  });

  it("closes on a press on the backdrop, not on one inside the panel", () => {
    const palette = showPalette();
    press(options()[1]!);
    press(field());
    press(document.querySelector('[role="dialog"]')!);
    expect(palette.events).toEqual([]);
    press(document.querySelector('[data-testid="palette-backdrop"]')!);
    expect(palette.events).toEqual(["closed"]);
  });

  it("gives the focus back to where it was when it closes without running anything", async () => {
    const opener = focusedButton();
    showPalette();
    await vi.waitFor(() => expect(document.activeElement).toBe(field()));
    key("Escape", field());
    expect(document.activeElement).toBe(opener);
  });
});
