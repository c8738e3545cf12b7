import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { correctScroll } from "../../preview/previewScroll";
import { HAND_SCROLL_MS, SCROLL_LEADER_HOLD_MS, startScrollSync } from "./scrollSync";

/** An element with fixed heights whose scroll position the test sets, as a scrolled pane. */
function scroller(scrollHeight: number, clientHeight: number) {
  const el = document.createElement("div");
  let top = 0;
  Object.defineProperty(el, "scrollHeight", { get: () => scrollHeight });
  Object.defineProperty(el, "clientHeight", { get: () => clientHeight });
  Object.defineProperty(el, "scrollTop", {
    get: () => top,
    set: (value: number) => {
      top = value;
    },
  });
  /** The person turned the wheel over this element: move it and fire its scroll event. */
  const scrollTo = (value: number) => {
    el.dispatchEvent(new Event("wheel"));
    top = value;
    el.dispatchEvent(new Event("scroll"));
  };
  return Object.assign(el, { scrollToAndNotify: scrollTo });
}

let stop: (() => void) | undefined;

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  stop?.();
  stop = undefined;
  vi.useRealTimers();
});

function synced(
  source: HTMLElement,
  preview: HTMLElement,
  paused: () => boolean = () => false,
  previewHoldsLead: () => boolean = () => false,
) {
  stop = startScrollSync(
    () => source,
    () => preview,
    paused,
    previewHoldsLead,
  );
  vi.advanceTimersToNextFrame();
}

describe("proportional following", () => {
  it.each([
    ["the source's end scrolls the preview to its end", [2000, 500, 1500], [4000, 800], 3200],
    ["half way maps to half way", [2000, 500, 750], [4000, 800], 1600],
    ["a preview that cannot scroll stays at the top", [2000, 500, 1500], [600, 800], 0],
    ["a source that fits puts the preview at its top", [400, 500, 0], [4000, 800], 0],
  ] as const)("%s", (_, [sh, ch, top], [ph, pch], expected) => {
    const source = scroller(sh, ch);
    const preview = scroller(ph, pch);
    preview.scrollTop = 999;
    synced(source, preview);

    source.scrollToAndNotify(top);

    expect(preview.scrollTop).toBe(expected);
  });

  it("lets the preview lead the source as well", () => {
    const source = scroller(2000, 500);
    const preview = scroller(4000, 800);
    synced(source, preview);

    preview.scrollToAndNotify(3200);

    expect(source.scrollTop).toBe(1500);
  });
});

describe("the leader rule", () => {
  it("ignores the follower's echo while the leader holds the lead", () => {
    const source = scroller(2000, 500);
    const preview = scroller(4000, 800);
    synced(source, preview);

    source.scrollToAndNotify(750);
    // The follower's own scroll event, as the engine would send it, with a rounded position.
    preview.scrollToAndNotify(1601);

    expect(source.scrollTop).toBe(750);
  });

  it("hands the lead over once the leader has been quiet for the hold time", () => {
    const source = scroller(2000, 500);
    const preview = scroller(4000, 800);
    synced(source, preview);

    source.scrollToAndNotify(750);
    vi.advanceTimersByTime(SCROLL_LEADER_HOLD_MS - 1);
    preview.scrollToAndNotify(0);
    expect(source.scrollTop).toBe(750);

    vi.advanceTimersByTime(1);
    preview.scrollToAndNotify(3200);
    expect(source.scrollTop).toBe(1500);
  });

  it("restarts the hold with every handled scroll of the leader", () => {
    const source = scroller(2000, 500);
    const preview = scroller(4000, 800);
    synced(source, preview);

    source.scrollToAndNotify(100);
    vi.advanceTimersByTime(60);
    source.scrollToAndNotify(200);
    vi.advanceTimersByTime(60);
    preview.scrollToAndNotify(0);

    expect(source.scrollTop).toBe(200);
  });
});

describe("finding the scrollers", () => {
  it("looks again on every frame until both exist", () => {
    const source = scroller(2000, 500);
    const preview = scroller(4000, 800);
    let previewShown = false;
    stop = startScrollSync(
      () => source,
      () => (previewShown ? preview : null),
    );
    vi.advanceTimersToNextFrame();
    source.scrollToAndNotify(1500);
    expect(preview.scrollTop).toBe(0);

    previewShown = true;
    vi.advanceTimersToNextFrame();
    source.scrollToAndNotify(750);
    expect(preview.scrollTop).toBe(1600);
  });
});

describe("stopping", () => {
  it("removes both listeners", () => {
    const source = scroller(2000, 500);
    const preview = scroller(4000, 800);
    synced(source, preview);
    stop?.();

    source.scrollToAndNotify(1500);
    preview.scrollToAndNotify(100);

    expect([source.scrollTop, preview.scrollTop]).toEqual([1500, 100]);
  });

  it("cancels a pending search, so nothing is attached later", () => {
    const source = scroller(2000, 500);
    const preview = scroller(4000, 800);
    const findPreview = vi.fn(() => preview);
    stop = startScrollSync(() => source, findPreview);
    stop();
    vi.advanceTimersToNextFrame();

    expect(findPreview).not.toHaveBeenCalled();
    source.scrollToAndNotify(1500);
    expect(preview.scrollTop).toBe(0);
  });

  it("clears the hold timer", () => {
    const source = scroller(2000, 500);
    const preview = scroller(4000, 800);
    synced(source, preview);
    source.scrollToAndNotify(100);
    stop?.();
    expect(vi.getTimerCount()).toBe(0);
  });
});

describe("pausing", () => {
  it("leaves both sides where a jump put them while paused, and follows again afterwards", () => {
    const source = scroller(2000, 500);
    const preview = scroller(4000, 800);
    let paused = true;
    synced(source, preview, () => paused);

    preview.scrollToAndNotify(2000);
    source.scrollToAndNotify(300);
    expect([source.scrollTop, preview.scrollTop]).toEqual([300, 2000]);

    paused = false;
    source.scrollToAndNotify(750);
    expect(preview.scrollTop).toBe(1600);
  });
});

describe("the preview holding the lead", () => {
  it("lets the source follow the preview but never move it, until the hold ends", () => {
    const source = scroller(2000, 500);
    const preview = scroller(4000, 800);
    let held = true;
    synced(source, preview, undefined, () => held);

    preview.scrollToAndNotify(3200);
    expect(source.scrollTop).toBe(1500);
    // Long after, the source editor corrects its own position once it has measured its lines.
    vi.advanceTimersByTime(SCROLL_LEADER_HOLD_MS * 4);
    source.scrollToAndNotify(1430);
    expect(preview.scrollTop).toBe(3200);

    held = false;
    source.scrollToAndNotify(750);
    expect(preview.scrollTop).toBe(1600);
  });
});

describe("echoes", () => {
  it("a late scroll event that only reports the position the sync gave does not take the lead", () => {
    const source = scroller(2000, 500);
    const preview = scroller(4000, 800);
    synced(source, preview);

    preview.scrollToAndNotify(1600); // the person scrolls the preview; the source follows to 750
    vi.advanceTimersByTime(SCROLL_LEADER_HOLD_MS * 4); // the hold runs out before the echo arrives
    preview.scrollTop = 2000; // the preview's own smooth scroll goes on
    source.dispatchEvent(new Event("scroll")); // the source's echo of 750
    expect(preview.scrollTop).toBe(2000);

    source.scrollToAndNotify(300); // a real move of the source still leads
    expect(preview.scrollTop).toBe(640);
  });
});

describe("the preview's own corrections", () => {
  it("neither move the source nor keep it from leading, while the reader's scrolling of the preview still does", () => {
    const source = scroller(2000, 500);
    const preview = scroller(4000, 800);
    synced(source, preview);

    source.scrollToAndNotify(1500); // the source's end: the preview follows to its end, 3200
    vi.advanceTimersByTime(SCROLL_LEADER_HOLD_MS * 4);
    // The page grows at its end under a reader there, and keeps the reader at the end.
    correctScroll(preview, 3400);
    preview.dispatchEvent(new Event("scroll"));
    expect(source.scrollTop).toBe(1500);

    source.scrollToAndNotify(0); // at once, Ctrl+Home in the source
    expect(preview.scrollTop).toBe(0);

    vi.advanceTimersByTime(SCROLL_LEADER_HOLD_MS * 4);
    preview.scrollToAndNotify(1600);
    expect(source.scrollTop).toBe(750);
  });
});

describe("moves of the preview that no hand began", () => {
  it("leave the source where it is: the page drawing, correcting or settling itself", () => {
    const source = scroller(2000, 500);
    const preview = scroller(4000, 800);
    synced(source, preview);
    source.scrollToAndNotify(750); // the preview follows to 1600
    vi.advanceTimersByTime(HAND_SCROLL_MS * 2);

    preview.scrollTop = 3000;
    preview.dispatchEvent(new Event("scroll"));
    expect(source.scrollTop).toBe(750);

    // A button held on the preview's scroll bar, however long ago it was pressed, is a hand.
    preview.dispatchEvent(new Event("pointerdown"));
    vi.advanceTimersByTime(HAND_SCROLL_MS * 2);
    preview.scrollTop = 3200;
    preview.dispatchEvent(new Event("scroll"));
    expect(source.scrollTop).toBe(1500);
  });
});

