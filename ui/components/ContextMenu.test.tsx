import { act, useState } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ContextMenu, MENU_EDGE_MARGIN, type ContextMenuItem } from "./ContextMenu";
import { cleanup, fire, key, press, render, the } from "./testRender";

const WINDOW = { width: 1000, height: 700 };
const MENU = { width: 200, height: 136 };

beforeEach(() => {
  vi.stubGlobal("innerWidth", WINDOW.width);
  vi.stubGlobal("innerHeight", WINDOW.height);
  // The menu measures its layout box; happy-dom lays nothing out, so every element gets the
  // menu's size.
  vi.spyOn(HTMLElement.prototype, "offsetWidth", "get").mockReturnValue(MENU.width);
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(MENU.height);
});

afterEach(cleanup);

const menu = () => document.querySelector<HTMLElement>('[role="menu"]');
const items = () => Array.from(document.querySelectorAll<HTMLButtonElement>('[role="menuitem"]'));

function renderMenu(x: number, y: number, list: ContextMenuItem[] = defaultItems()) {
  const onClose = vi.fn();
  const view = render(<ContextMenu x={x} y={y} items={list} onClose={onClose} />);
  return { onClose, ...view };
}

function defaultItems(): ContextMenuItem[] {
  return [
    { label: "Close Tab", icon: "close", onSelect: vi.fn() },
    { label: "Close Others", onSelect: vi.fn(), disabled: true },
    { label: "Copy Path", icon: "file", onSelect: vi.fn() },
    { label: "Delete", onSelect: vi.fn(), danger: true },
  ];
}

describe("ContextMenu placement", () => {
  const maxLeft = WINDOW.width - MENU.width - MENU_EDGE_MARGIN;
  const maxTop = WINDOW.height - MENU.height - MENU_EDGE_MARGIN;

  it.each([
    { where: "in the open", x: 300, y: 200, left: 300, top: 200 },
    { where: "near the bottom-right corner", x: 990, y: 690, left: maxLeft, top: maxTop },
    { where: "near the right edge", x: 900, y: 100, left: maxLeft, top: 100 },
    { where: "near the bottom edge", x: 40, y: 650, left: 40, top: maxTop },
    { where: "exactly at the limit", x: maxLeft, y: maxTop, left: maxLeft, top: maxTop },
  ])("opened $where at ($x, $y) stands at ($left, $top)", ({ x, y, left, top }) => {
    renderMenu(x, y);
    const style = menu()!.style;
    expect(style.left).toBe(`${left}px`);
    expect(style.top).toBe(`${top}px`);
    expect(style.visibility).toBe("");
  });

  it("keeps exactly 8 px to the right and bottom edges near the bottom-right corner", () => {
    renderMenu(WINDOW.width - 1, WINDOW.height - 1);
    const style = menu()!.style;
    expect(WINDOW.width - (parseFloat(style.left) + MENU.width)).toBe(8);
    expect(WINDOW.height - (parseFloat(style.top) + MENU.height)).toBe(8);
  });

  it("stays 8 px from the left and top when it is larger than the window", () => {
    vi.stubGlobal("innerWidth", 150);
    vi.stubGlobal("innerHeight", 100);
    renderMenu(120, 90);
    expect(menu()!.style.left).toBe("8px");
    expect(menu()!.style.top).toBe("8px");
  });

  it.each([
    { where: "with room to its left", x: 600, left: 600 - MENU.width },
    { where: "near the right edge", x: 995, left: maxLeft },
    { where: "near the left edge", x: 100, left: MENU_EDGE_MARGIN },
  ])("aligned to its end $where puts its right edge at x when it fits", ({ x, left }) => {
    render(<ContextMenu x={x} y={50} align="end" items={defaultItems()} onClose={vi.fn()} />);
    expect(menu()!.style.left).toBe(`${left}px`);
  });

  it("moves again when it is reopened elsewhere", () => {
    const { onClose, rerender } = renderMenu(100, 100);
    rerender(<ContextMenu x={995} y={100} items={defaultItems()} onClose={onClose} />);
    expect(menu()!.style.left).toBe(`${maxLeft}px`);
  });
});

describe("ContextMenu structure", () => {
  it("is a menu of menu items, dimming disabled ones", () => {
    renderMenu(10, 10);
    expect(items().map((item) => item.textContent)).toEqual([
      "Close Tab",
      "Close Others",
      "Copy Path",
      "Delete",
    ]);
    expect(items().map((item) => item.disabled)).toEqual([false, true, false, false]);
  });

  it("draws item icons at 15 px", () => {
    renderMenu(10, 10);
    const icons = items().map((item) => item.querySelector("svg")?.getAttribute("width") ?? null);
    expect(icons).toEqual(["15", null, "15", null]);
  });

  it("suppresses the system context menu on itself", () => {
    renderMenu(10, 10);
    const event = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
    fire(items()[0], event);
    expect(event.defaultPrevented).toBe(true);
  });
});

describe("ContextMenu closing", () => {
  it.each([
    { how: "a press outside it", act: () => press(document.body) },
    { how: "a secondary press outside it", act: () => press(document.body, { button: 2 }) },
    { how: "Escape", act: () => key("Escape") },
    { how: "the window losing focus", act: () => fire(window, new FocusEvent("blur")) },
  ])("asks to close on $how", ({ act: close }) => {
    const { onClose } = renderMenu(10, 10);
    close();
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it.each([
    { where: "on the menu", target: () => menu()! },
    { where: "on an item", target: () => items()[0] },
    { where: "on a disabled item", target: () => items()[1] },
  ])("stays open for a press $where", ({ target }) => {
    const { onClose } = renderMenu(10, 10);
    press(target());
    expect(onClose).not.toHaveBeenCalled();
  });

  it("leaves a press on its opener to the opener, and still closes for a press beside it", () => {
    const opener = document.createElement("button");
    opener.append(document.createElement("span"));
    document.body.appendChild(opener);
    const onClose = vi.fn();
    render(<ContextMenu x={10} y={10} items={defaultItems()} onClose={onClose} opener={opener} />);
    press(opener.firstChild!);
    expect(onClose).not.toHaveBeenCalled();
    press(document.body);
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("stops listening once removed", () => {
    const { onClose, unmount } = renderMenu(10, 10);
    unmount();
    press(document.body);
    key("Escape");
    fire(window, new FocusEvent("blur"));
    expect(onClose).not.toHaveBeenCalled();
  });
});

describe("ContextMenu choosing", () => {
  it("closes first and then runs the chosen item's action", () => {
    const order: string[] = [];
    const list: ContextMenuItem[] = [
      { label: "Close Tab", onSelect: () => order.push("close tab") },
      { label: "Copy Path", onSelect: () => order.push("copy path") },
    ];
    const onClose = vi.fn(() => order.push("menu closed"));
    render(<ContextMenu x={10} y={10} items={list} onClose={onClose} />);
    act(() => items()[1].click());
    expect(order).toEqual(["menu closed", "copy path"]);
  });

  it("is off the page before the chosen item's action runs", () => {
    let menuShownWhenRun: boolean | undefined;
    const list: ContextMenuItem[] = [
      { label: "Print", onSelect: () => (menuShownWhenRun = menu() !== null) },
    ];
    // An owner as every caller writes one: the menu is shown while its state says so.
    function Owner() {
      const [open, setOpen] = useState(true);
      return open ? <ContextMenu x={10} y={10} items={list} onClose={() => setOpen(false)} /> : null;
    }
    render(<Owner />);
    act(() => items()[0].click());
    expect(menuShownWhenRun).toBe(false);
  });

  it("does nothing for a disabled item", () => {
    const list = defaultItems();
    const { onClose } = renderMenu(10, 10, list);
    act(() => items()[1].click());
    fire(items()[1], new MouseEvent("click", { bubbles: true }));
    expect(list[1].onSelect).not.toHaveBeenCalled();
    expect(onClose).not.toHaveBeenCalled();
  });

  it("moves the keyboard focus over the enabled items with the arrow keys", () => {
    renderMenu(10, 10);
    expect(document.activeElement).toBe(menu());
    const focusedLabels = ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowUp", "End", "Home"].map(
      (keyName) => {
        key(keyName, document.activeElement ?? menu()!);
        return document.activeElement?.textContent;
      },
    );
    expect(focusedLabels).toEqual([
      "Close Tab",
      "Copy Path",
      "Delete",
      "Close Tab",
      "Delete",
      "Delete",
      "Close Tab",
    ]);
  });

  it("gives the focus back to where it was when it closes", () => {
    const opener = document.createElement("button");
    document.body.appendChild(opener);
    act(() => opener.focus());
    const { unmount } = renderMenu(10, 10);
    expect(the('[role="menu"]')).toBe(document.activeElement);
    unmount();
    expect(document.activeElement).toBe(opener);
  });
});
