import { useEffect, useRef } from "react";

/** The ten actions the window-wide key bindings start. */
export interface ShortcutHandlers {
  save: () => void;
  saveAs: () => void;
  openFolder: () => void;
  openFile: () => void;
  newDocument: () => void;
  closeTab: () => void;
  toggleSidebar: () => void;
  togglePalette: () => void;
  toggleZen: () => void;
  openHelp: () => void;
}

/** The parts of a key press the bindings look at. */
export type ShortcutKey = Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey">;

// Keyed by the lower-cased character: Shift+\ gives another character ("|" on a US layout),
// so it is simply not in the table.
const WITH_CONTROL: Readonly<Record<string, (shift: boolean) => keyof ShortcutHandlers>> = {
  s: (shift) => (shift ? "saveAs" : "save"),
  o: (shift) => (shift ? "openFile" : "openFolder"),
  n: () => "newDocument",
  w: () => "closeTab",
  b: () => "toggleSidebar",
  k: () => "togglePalette",
  "\\": () => "toggleZen",
};

/**
 * The action a key press is bound to, or null. F1 opens help whatever else is held; everything
 * else needs Ctrl or ⌘ (the two are interchangeable on every platform) and is looked up by the
 * lower-cased character. Alt is not looked at.
 */
export function shortcutFor(event: ShortcutKey): keyof ShortcutHandlers | null {
  if (event.key === "F1") return "openHelp";
  if (!event.ctrlKey && !event.metaKey) return null;
  const bound = WITH_CONTROL[event.key.toLowerCase()];
  return bound ? bound(event.shiftKey) : null;
}

/**
 * Runs the action `event` is bound to and suppresses the key's default action; a key that is
 * not bound passes untouched, so the editors keep their own Ctrl/⌘ combinations. A combination
 * an editor already took for itself (Ctrl/⌘+B makes bold in the live editor) is left to it
 * alone: doing both at once would toggle the sidebar behind every bold word. F1 is always help.
 */
export function handleShortcutKey(event: KeyboardEvent, handlers: ShortcutHandlers): void {
  const action = shortcutFor(event);
  if (!action) return;
  if (event.defaultPrevented && action !== "openHelp") return;
  event.preventDefault();
  handlers[action]();
}

/**
 * Installs the window-wide key bindings for as long as the calling component is mounted. The
 * handlers are read when a key is pressed, so the caller may pass new ones on every render.
 */
export function useKeyBindings(handlers: ShortcutHandlers): void {
  const latest = useRef(handlers);
  latest.current = handlers;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => handleShortcutKey(event, latest.current);
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
