import { describe, expect, it } from "vitest";
import { plural } from "./plural";

describe("plural", () => {
  it.each([
    [1, "file"],
    [0, "files"],
    [2, "files"],
    [-1, "files"],
    [0.5, "files"],
    [1.5, "files"],
    [Number.NaN, "files"],
  ])("chooses the singular only for exactly 1 (count %s gives %s)", (count, expected) => {
    expect(plural(count, "file", "files")).toBe(expected);
  });
});
