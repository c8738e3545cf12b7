import { act, createElement } from "react";
import { createRoot } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MAX_RENDER_WAIT_MS, renderWaitMs, usePacedText } from "./pacedText";

describe("how long the preview waits for typing to pause", () => {
  it.each([
    ["nothing rendered yet", 0, 0],
    ["a cheap page", 12, 0],
    ["just under the threshold", 39.9, 0],
    ["at the threshold, at least 150 ms", 40, 150],
    ["as long as one render takes", 600, 600],
    ["never longer than the cap", 34_000, MAX_RENDER_WAIT_MS],
    ["an unknown cost counts as cheap", Number.NaN, 0],
  ])("%s", (_, cost, wait) => {
    expect(renderWaitMs(cost)).toBe(wait);
  });
});

describe("the text the preview shows", () => {
  let container: HTMLDivElement;
  let root: ReturnType<typeof createRoot>;
  let shown: string[] = [];
  let cost = 0;
  const Probe = ({ text }: { text: string }) => {
    shown.push(usePacedText(text, () => cost));
    return null;
  };
  const show = (text: string) => act(() => root.render(createElement(Probe, { text })));

  beforeEach(() => {
    (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
    vi.useFakeTimers();
    container = document.createElement("div");
    root = createRoot(container);
    shown = [];
    cost = 0;
  });
  afterEach(() => {
    act(() => root.unmount());
    vi.useRealTimers();
  });

  it("follows every change at once while rendering is cheap", () => {
    show("a");
    show("ab");
    expect(shown.at(-1)).toBe("ab");
  });

  it("shows a single change at once, even when rendering is expensive", async () => {
    show("a");
    cost = 500;
    show("ab");
    expect(shown.at(-1)).toBe("ab");
  });

  it("within a burst of changes waits for typing to pause, then shows the newest text", async () => {
    show("a");
    cost = 500;
    show("ab"); // the first change after a quiet spell shows at once
    await act(() => vi.advanceTimersByTimeAsync(100));
    show("abc");
    await act(() => vi.advanceTimersByTimeAsync(300));
    show("abcd");
    await act(() => vi.advanceTimersByTimeAsync(300));
    expect(shown.at(-1)).toBe("ab");
    await act(() => vi.advanceTimersByTimeAsync(250));
    expect(shown.at(-1)).toBe("abcd");
  });
});
