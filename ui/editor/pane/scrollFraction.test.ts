import { describe, expect, it } from "vitest";
import { scrollFraction, scrollTopForFraction } from "./scrollFraction";

describe("scrollFraction", () => {
  it.each([
    ["at the top", { scrollTop: 0, scrollHeight: 2000, clientHeight: 500 }, 0],
    ["half way", { scrollTop: 750, scrollHeight: 2000, clientHeight: 500 }, 0.5],
    ["at the end", { scrollTop: 1500, scrollHeight: 2000, clientHeight: 500 }, 1],
    ["content that fits exactly", { scrollTop: 0, scrollHeight: 500, clientHeight: 500 }, 0],
    ["content shorter than the view", { scrollTop: 0, scrollHeight: 300, clientHeight: 500 }, 0],
    ["a position past the end (elastic scrolling)", { scrollTop: 1600, scrollHeight: 2000, clientHeight: 500 }, 1],
    ["a position above the top", { scrollTop: -20, scrollHeight: 2000, clientHeight: 500 }, 0],
  ])("is right %s", (_, metrics, expected) => {
    expect(scrollFraction(metrics)).toBe(expected);
  });
});

describe("scrollTopForFraction", () => {
  it.each([
    ["the top", 0, { scrollHeight: 3000, clientHeight: 1000 }, 0],
    ["the middle", 0.5, { scrollHeight: 3000, clientHeight: 1000 }, 1000],
    ["the end", 1, { scrollHeight: 3000, clientHeight: 1000 }, 2000],
    ["nothing for content that cannot scroll", 0.7, { scrollHeight: 800, clientHeight: 1000 }, 0],
  ])("puts the element at %s", (_, fraction, metrics, expected) => {
    expect(scrollTopForFraction(fraction, metrics)).toBe(expected);
  });

  it("maps the end of one element to the end of another of a different length", () => {
    const source = { scrollTop: 900, scrollHeight: 1500, clientHeight: 600 };
    const preview = { scrollHeight: 5000, clientHeight: 800 };
    expect(scrollTopForFraction(scrollFraction(source), preview)).toBe(4200);
  });
});
