import { describe, expect, it } from "vitest";
import { MAX_SPLIT_RATIO, MIN_SPLIT_RATIO, clampSplitRatio, movedSplitRatio } from "./splitRatio";

describe("clampSplitRatio", () => {
  it.each([
    [0.5, 0.5],
    [0.2, 0.2],
    [0.8, 0.8],
    [0.19, MIN_SPLIT_RATIO],
    [0.81, MAX_SPLIT_RATIO],
    [-3, MIN_SPLIT_RATIO],
    [12, MAX_SPLIT_RATIO],
    [Number.POSITIVE_INFINITY, MAX_SPLIT_RATIO],
    [Number.NaN, 0.5],
  ])("keeps %s as %s", (ratio, expected) => {
    expect(clampSplitRatio(ratio)).toBe(expected);
  });
});

describe("movedSplitRatio", () => {
  it.each<[string, number, number, number | undefined, number]>([
    ["moves by the delta's share of the row", 0.5, 100, 1000, 0.6],
    ["moves left with a negative delta", 0.5, -250, 1000, 0.25],
    ["stops at 20% when dragged far to the left", 0.5, -5000, 1000, 0.2],
    ["stops at 80% when dragged far to the right", 0.5, 5000, 1000, 0.8],
    ["uses the raw pixel delta without a width, held by the clamp", 0.5, 3, undefined, 0.8],
    ["treats a zero width like a missing one", 0.5, -1, 0, 0.2],
    ["brings a stored value outside the range back inside", 0.95, 0, 1000, 0.8],
  ])("%s", (_, current, delta, width, expected) => {
    expect(movedSplitRatio(current, delta, width)).toBeCloseTo(expected, 10);
  });
});
