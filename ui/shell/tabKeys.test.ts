import { describe, expect, it } from "vitest";
import { tabIndexForKey } from "./tabKeys";

describe("tabIndexForKey", () => {
  it.each<[string, number, number, number | null]>([
    ["ArrowRight", 0, 4, 1],
    ["ArrowRight", 3, 4, 0],
    ["ArrowLeft", 2, 4, 1],
    ["ArrowLeft", 0, 4, 3],
    ["Home", 2, 4, 0],
    ["End", 1, 4, 3],
    ["ArrowRight", 0, 1, 0],
    ["ArrowDown", 1, 4, null],
    ["a", 1, 4, null],
    ["ArrowRight", 0, 0, null],
  ])("%s from %i of %i tabs goes to %s", (key, current, count, expected) => {
    expect(tabIndexForKey(key, current, count)).toBe(expected);
  });
});
