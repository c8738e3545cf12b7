import { describe, expect, it } from "vitest";
import { commonEnds } from "./commonEnds";

const long = "abcdefghij".repeat(1_000);

describe("commonEnds", () => {
  it.each<[string, string, string, number, number]>([
    ["equal texts", "same", "same", 4, 0],
    ["empty texts", "", "", 0, 0],
    ["an insertion", "abcd", "abXcd", 2, 2],
    ["a deletion", "abXcd", "abcd", 2, 2],
    ["a replacement", "abcd", "aXYd", 1, 1],
    ["ends that would overlap", "aaa", "aaaa", 3, 0],
    ["nothing in common", "abc", "xyz", 0, 0],
    ["a change past the first stretch", long, `${long.slice(0, 5_000)}!${long.slice(5_001)}`, 5_000, 4_999],
    ["a change at a stretch's edge", long, `${long.slice(0, 4_096)}!${long.slice(4_096)}`, 4_096, 5_904],
    ["a long text grown at its end", long, `${long}${long}`, 10_000, 0],
    ["a long text grown at its start", long, `xyz${long}`, 0, 10_000],
  ])("%s", (_name, a, b, prefix, suffix) => {
    expect(commonEnds(a, b)).toEqual({ prefix, suffix });
  });
});
