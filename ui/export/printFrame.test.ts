import { describe, expect, it } from "vitest";
import { printDate, printInFrame } from "./printFrame";

describe("printDate", () => {
  it("writes the numeric year, the abbreviated month and the numeric day", () => {
    const expected = new Intl.DateTimeFormat(undefined, { year: "numeric", month: "short", day: "numeric" }).format(
      new Date(2025, 0, 2),
    );
    expect(printDate(new Date(2025, 0, 2))).toBe(expected);
    expect(expected).toMatch(/2025/);
  });
});

describe("printInFrame (without the native host)", () => {
  it("removes its frame at once and fails when the frame gets no document", () => {
    // The test page loads no frames, as a page that forbids them would not.
    expect(() => printInFrame("<!doctype html><p>Hi</p>")).toThrow();
    expect(document.querySelector("iframe")).toBeNull();
  });
});
