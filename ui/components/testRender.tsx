import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";

// Tells React that updates in these tests are wrapped in act().
(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

/** A component tree mounted for a test. */
export interface Rendered {
  container: HTMLElement;
  rerender: (ui: ReactNode) => void;
  unmount: () => void;
}

const mounted = new Set<{ root: Root; container: HTMLElement }>();

/** Mounts `ui` into a fresh element of the document, inside act(). */
export function render(ui: ReactNode): Rendered {
  const container = document.createElement("div");
  document.body.appendChild(container);
  const root = createRoot(container);
  const entry = { root, container };
  mounted.add(entry);
  act(() => root.render(ui));
  return {
    container,
    rerender: (next) => act(() => root.render(next)),
    unmount: () => {
      if (!mounted.delete(entry)) return;
      act(() => root.unmount());
      container.remove();
    },
  };
}

/** Unmounts everything `render` mounted and empties the document body; call after each test. */
export function cleanup(): void {
  for (const entry of [...mounted]) {
    mounted.delete(entry);
    act(() => entry.root.unmount());
  }
  document.body.innerHTML = "";
}

/** Dispatches a bubbling DOM event on `target` inside act(). */
export function fire(target: EventTarget, event: Event): void {
  act(() => {
    target.dispatchEvent(event);
  });
}

/** A primary-button mouse press (mousedown) on `target`. */
export function press(target: EventTarget, init: MouseEventInit = {}): void {
  fire(target, new MouseEvent("mousedown", { bubbles: true, cancelable: true, button: 0, ...init }));
}

/** A key press (keydown) on `target`, the document by default. */
export function key(keyName: string, target: EventTarget = document, init: KeyboardEventInit = {}): void {
  fire(target, new KeyboardEvent("keydown", { key: keyName, bubbles: true, cancelable: true, ...init }));
}

/** The one element matching `selector` in the document; fails the test when there is none. */
export function the<E extends Element = HTMLElement>(selector: string): E {
  const found = document.querySelector<E>(selector);
  if (!found) throw new Error(`No element matches ${selector}`);
  return found;
}
