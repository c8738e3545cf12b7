import { afterEach, describe, expect, it, vi } from "vitest";
import { ResizeHandle } from "./ResizeHandle";
import { cleanup, fire, render, the } from "./testRender";

afterEach(cleanup);

type Orientation = "vertical" | "horizontal";

function pointer(type: string, at: number, orientation: Orientation, init: PointerEventInit = {}) {
  const coordinates = orientation === "vertical" ? { clientX: at, clientY: 7 } : { clientX: 7, clientY: at };
  return new PointerEvent(type, { bubbles: true, cancelable: true, pointerId: 1, button: 0, ...coordinates, ...init });
}

function renderHandle(orientation?: Orientation) {
  const onResize = vi.fn();
  render(<ResizeHandle onResize={onResize} orientation={orientation} label="Toggle Sidebar" />);
  const handle = the('[role="separator"]');
  const drag = (type: string, at: number, init?: PointerEventInit) =>
    fire(handle, pointer(type, at, orientation ?? "vertical", init));
  return { onResize, handle, drag };
}

describe("ResizeHandle semantics", () => {
  it.each([
    { orientation: undefined, expected: "vertical" },
    { orientation: "vertical", expected: "vertical" },
    { orientation: "horizontal", expected: "horizontal" },
  ] as const)("is a $expected separator for orientation $orientation", ({ orientation, expected }) => {
    const { handle } = renderHandle(orientation);
    expect(handle.getAttribute("aria-orientation")).toBe(expected);
    expect(handle.getAttribute("aria-label")).toBe("Toggle Sidebar");
  });
});

describe("ResizeHandle dragging", () => {
  it.each(["vertical", "horizontal"] as const)(
    "reports nothing for a %s press and release without movement",
    (orientation) => {
      const { onResize, drag } = renderHandle(orientation);
      drag("pointerdown", 200);
      drag("pointermove", 200);
      drag("pointerup", 200);
      expect(onResize).not.toHaveBeenCalled();
    },
  );

  it.each([
    { orientation: "vertical", moves: [210, 205, 205, 250], deltas: [10, -5, 45] },
    { orientation: "horizontal", moves: [190, 191, 150], deltas: [-10, 1, -41] },
  ] as const)(
    "reports each non-zero $orientation difference to the last position",
    ({ orientation, moves, deltas }) => {
      const { onResize, drag } = renderHandle(orientation);
      drag("pointerdown", 200);
      for (const at of moves) drag("pointermove", at);
      drag("pointerup", moves[moves.length - 1]);
      expect(onResize.mock.calls.map(([delta]) => delta)).toEqual(deltas);
    },
  );

  it("follows only the axis of its orientation", () => {
    const { onResize, handle } = renderHandle("vertical");
    fire(handle, pointer("pointerdown", 100, "vertical"));
    fire(handle, new PointerEvent("pointermove", { bubbles: true, pointerId: 1, clientX: 100, clientY: 300 }));
    expect(onResize).not.toHaveBeenCalled();
  });

  it("captures the pointer on press and releases it on release", () => {
    const { handle, drag } = renderHandle();
    drag("pointerdown", 100);
    expect(handle.hasPointerCapture(1)).toBe(true);
    drag("pointerup", 100);
    expect(handle.hasPointerCapture(1)).toBe(false);
  });

  it.each([
    { name: "moves before any press", steps: [["pointermove", 150]] },
    { name: "moves after the release", steps: [["pointerdown", 100], ["pointerup", 100], ["pointermove", 150]] },
    { name: "moves after a cancelled drag", steps: [["pointerdown", 100], ["pointercancel", 100], ["pointermove", 150]] },
    { name: "moves after the capture was lost", steps: [["pointerdown", 100], ["lostpointercapture", 100], ["pointermove", 150]] },
  ] as const)("reports nothing for $name", ({ steps }) => {
    const { onResize, drag } = renderHandle();
    for (const [type, at] of steps) drag(type, at);
    expect(onResize).not.toHaveBeenCalled();
  });

  it("ignores presses of other mouse buttons", () => {
    const { onResize, handle, drag } = renderHandle();
    drag("pointerdown", 100, { button: 2 });
    drag("pointermove", 150);
    expect(onResize).not.toHaveBeenCalled();
    expect(handle.hasPointerCapture(1)).toBe(false);
  });
});
