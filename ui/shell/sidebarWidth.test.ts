import { describe, expect, it } from "vitest";
import { MAX_SIDEBAR_WIDTH, MIN_SIDEBAR_WIDTH, resizedSidebarWidth } from "./sidebarWidth";

describe("resizedSidebarWidth", () => {
  it.each<[string, number, number, number]>([
    ["follows a small move to the right", 268, 12, 280],
    ["follows a small move to the left", 268, -18, 250],
    ["stops at 180 px when dragged far to the left", 268, -1000, MIN_SIDEBAR_WIDTH],
    ["stops at 480 px when dragged far to the right", 268, 1000, MAX_SIDEBAR_WIDTH],
    ["reaches the minimum exactly", 200, -20, 180],
    ["reaches the maximum exactly", 470, 10, 480],
    ["brings a stored width below the range back inside", 90, 0, MIN_SIDEBAR_WIDTH],
    ["brings a stored width above the range back inside", 900, -1, MAX_SIDEBAR_WIDTH],
    ["starts from the minimum when the width is not a number", Number.NaN, 5, MIN_SIDEBAR_WIDTH],
  ])("%s", (_, current, delta, expected) => {
    expect(resizedSidebarWidth(current, delta)).toBe(expected);
  });
});
