import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { IconButton, TOOLTIP_DELAY_MS } from "./IconButton";
import { cleanup, fire, key, press, render, the } from "./testRender";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const tooltip = () => document.querySelector<HTMLElement>('[role="tooltip"]');

function hover(target: Element) {
  fire(target, new MouseEvent("mouseover", { bubbles: true }));
}

function leave(target: Element) {
  fire(target, new MouseEvent("mouseout", { bubbles: true, relatedTarget: document.body }));
}

function wait(ms: number) {
  act(() => {
    vi.advanceTimersByTime(ms);
  });
}

function focus(target: HTMLElement) {
  act(() => target.focus());
}

describe("IconButton accessible name and state", () => {
  it.each([
    { label: "Save", shortcut: undefined, name: "Save" },
    { label: "Save", shortcut: "Ctrl/⌘ S", name: "Save (Ctrl/⌘ S)" },
    { label: "Help & shortcuts", shortcut: "F1", name: "Help & shortcuts (F1)" },
    { label: "Zen Mode", shortcut: "", name: "Zen Mode" },
  ])("is named $name for label $label and shortcut $shortcut", ({ label, shortcut, name }) => {
    render(<IconButton icon="save" label={label} shortcut={shortcut} />);
    expect(the("button").getAttribute("aria-label")).toBe(name);
  });

  it.each([
    { active: undefined, pressed: null },
    { active: false, pressed: "false" },
    { active: true, pressed: "true" },
  ])("reports active=$active as aria-pressed=$pressed", ({ active, pressed }) => {
    render(<IconButton icon="sidebar" label="Toggle Sidebar" active={active} />);
    expect(the("button").getAttribute("aria-pressed")).toBe(pressed);
  });

  it.each([
    { size: "sm", iconSize: "16" },
    { size: "md", iconSize: "18" },
    { size: undefined, iconSize: "18" },
  ] as const)("draws a $iconSize px icon at size $size", ({ size, iconSize }) => {
    render(<IconButton icon="save" label="Save" size={size} />);
    expect(the("button svg").getAttribute("width")).toBe(iconSize);
  });

  it("is a plain button that forwards clicks and the ref", () => {
    const onClick = vi.fn();
    const ref = { current: null as HTMLButtonElement | null };
    render(<IconButton icon="save" label="Save" onClick={onClick} ref={ref} />);
    const button = the<HTMLButtonElement>("button");
    expect(button.type).toBe("button");
    expect(ref.current).toBe(button);
    button.click();
    expect(onClick).toHaveBeenCalledTimes(1);
  });
});

describe("IconButton tooltip timing", () => {
  it("shows only once the pointer has rested for 0.42 s", () => {
    render(<IconButton icon="save" label="Save" shortcut="Ctrl/⌘ S" />);
    hover(the("button"));
    wait(410);
    expect(tooltip()).toBeNull();
    wait(10);
    expect(tooltip()?.textContent).toBe("Save  Ctrl/⌘ S");
  });

  it("shows the label alone when there is no shortcut", () => {
    render(<IconButton icon="save" label="Save" />);
    hover(the("button"));
    wait(TOOLTIP_DELAY_MS);
    expect(tooltip()?.textContent).toBe("Save");
  });

  it("does not show when the pointer leaves before the delay", () => {
    render(<IconButton icon="save" label="Save" />);
    hover(the("button"));
    wait(300);
    leave(the("button"));
    wait(1000);
    expect(tooltip()).toBeNull();
  });

  it("shows at once on keyboard focus", () => {
    render(<IconButton icon="save" label="Save" shortcut="Ctrl/⌘ S" />);
    key("Tab");
    focus(the("button"));
    expect(tooltip()?.textContent).toBe("Save  Ctrl/⌘ S");
  });

  it("does not show at once when the focus comes from a pointer press", () => {
    render(<IconButton icon="save" label="Save" />);
    const button = the("button");
    press(button);
    focus(button);
    expect(tooltip()).toBeNull();
  });

  it.each([
    { how: "the pointer leaves", end: (button: HTMLElement) => leave(button) },
    { how: "the button loses focus", end: (button: HTMLElement) => act(() => button.blur()) },
    { how: "Escape is pressed", end: () => key("Escape") },
    { how: "the button is pressed", end: (button: HTMLElement) => press(button) },
  ])("hides when $how", ({ end }) => {
    render(<IconButton icon="save" label="Save" />);
    const button = the("button");
    key("Tab");
    focus(button);
    hover(button);
    expect(tooltip()).not.toBeNull();
    end(button);
    expect(tooltip()).toBeNull();
  });

  it("hides when the button becomes disabled under the pointer", () => {
    const { rerender } = render(<IconButton icon="save" label="Save" />);
    hover(the("button"));
    wait(TOOLTIP_DELAY_MS);
    expect(tooltip()).not.toBeNull();
    rerender(<IconButton icon="save" label="Save" disabled />);
    expect(tooltip()).toBeNull();
  });

  it("leaves no timer behind when unmounted while waiting", () => {
    const { unmount } = render(<IconButton icon="save" label="Save" />);
    hover(the("button"));
    unmount();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("IconButton tooltip placement", () => {
  const BUTTON = { left: 100, top: 10, width: 34, height: 34 };
  const TIP = { width: 80, height: 22 };

  beforeEach(() => {
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (
      this: HTMLElement,
    ) {
      const box = this.getAttribute("role") === "tooltip" ? { left: 0, top: 0, ...TIP } : BUTTON;
      return DOMRect.fromRect({ x: box.left, y: box.top, width: box.width, height: box.height });
    });
  });

  function showTooltipAt(left: number, top = BUTTON.top) {
    BUTTON.left = left;
    BUTTON.top = top;
    render(<IconButton icon="save" label="Save" />);
    key("Tab");
    focus(the("button"));
    return tooltip()!;
  }

  it("stands below the button, centred on it, with the arrow at the button's centre", () => {
    const tip = showTooltipAt(100);
    expect(tip.style.top).toBe("44px");
    expect(tip.style.left).toBe(`${100 + 17 - 40}px`);
    expect(tip.style.getPropertyValue("--arrow-x")).toBe("40px");
  });

  it("moves inside the window near the right edge and keeps pointing at the button", () => {
    const tip = showTooltipAt(window.innerWidth - 36);
    const left = window.innerWidth - 8 - TIP.width;
    expect(tip.style.left).toBe(`${left}px`);
    expect(tip.style.getPropertyValue("--arrow-x")).toBe(`${window.innerWidth - 36 + 17 - left}px`);
  });
});
