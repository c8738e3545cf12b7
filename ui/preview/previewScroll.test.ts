import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { JUMP_REST_MS, settleJump } from "./previewScroll";

/** A preview scroller 800 px high over a page of `pageHeight`, at `scrollTop`, with a target `offset` px below its top. */
function jumpScene({ scrollTop, offset, pageHeight = 6000 }: { scrollTop: number; offset: number; pageHeight?: number }) {
  const scroller = document.createElement("div");
  const target = document.createElement("h2");
  scroller.appendChild(target);
  document.body.appendChild(scroller);
  let top = scrollTop;
  Object.defineProperty(scroller, "scrollTop", { get: () => top });
  Object.defineProperty(scroller, "scrollHeight", { get: () => pageHeight });
  Object.defineProperty(scroller, "clientHeight", { get: () => 800 });
  vi.spyOn(scroller, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 50, 400, 800));
  vi.spyOn(target, "getBoundingClientRect").mockImplementation(() => new DOMRect(0, 50 + offset - (top - scrollTop), 400, 30));
  const scrollTo = vi.fn((options: ScrollToOptions) => {
    top = options.top ?? top;
  });
  scroller.scrollTo = scrollTo as unknown as typeof scroller.scrollTo;
  /** The engine moved the scroller (a frame of a smooth scroll). */
  const moveTo = (value: number) => {
    top = value;
    scroller.dispatchEvent(new Event("scroll"));
  };
  return { scroller, target, scrollTo, moveTo };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe("a jump that stops short", () => {
  it("is finished at once when the preview has stayed still, bringing the target to the top", () => {
    const { scroller, target, scrollTo, moveTo } = jumpScene({ scrollTop: 0, offset: 4000 });
    settleJump(scroller, target);
    moveTo(288); // the smooth scroll's first frame, and then nothing more
    vi.advanceTimersByTime(JUMP_REST_MS - 1);
    expect(scrollTo).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(scrollTo).toHaveBeenCalledWith({ top: 4000, behavior: "auto" });
  });

  it.each([
    ["a jump that arrived", { scrollTop: 4000, offset: 0.5 }],
    ["a target the page cannot scroll further towards", { scrollTop: 5200, offset: 300 }],
    ["a target above a page scrolled to its top", { scrollTop: 0, offset: -20 }],
  ])("leaves %s alone", (_, scene) => {
    const { scroller, target, scrollTo } = jumpScene(scene);
    settleJump(scroller, target);
    vi.advanceTimersByTime(JUMP_REST_MS * 3);
    expect(scrollTo).not.toHaveBeenCalled();
  });

  it.each(["wheel", "pointerdown", "keydown"])("is left to the person after a %s", (type) => {
    const { scroller, target, scrollTo, moveTo } = jumpScene({ scrollTop: 0, offset: 4000 });
    settleJump(scroller, target);
    moveTo(288);
    document.dispatchEvent(new Event(type, { bubbles: true }));
    vi.advanceTimersByTime(JUMP_REST_MS * 3);
    expect(scrollTo).not.toHaveBeenCalled();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("ends the watch of an earlier jump when the next one starts", () => {
    const { scroller, target, scrollTo } = jumpScene({ scrollTop: 0, offset: 4000 });
    settleJump(scroller, target);
    const other = document.createElement("p");
    scroller.appendChild(other);
    vi.spyOn(other, "getBoundingClientRect").mockReturnValue(new DOMRect(0, 50, 400, 30));
    settleJump(scroller, other);
    vi.advanceTimersByTime(JUMP_REST_MS * 3);
    expect(scrollTo).not.toHaveBeenCalled();
  });
});
