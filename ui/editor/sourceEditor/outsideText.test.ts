import { ChangeSet, Text } from "@codemirror/state";
import { describe, expect, it } from "vitest";
import { textReplacement } from "./outsideText";

describe("textReplacement turns the editor's text into the outside text", () => {
  it.each([
    { name: "a ticked task box", current: "- [ ] a\n- [ ] b", next: "- [ ] a\n- [x] b", span: [11, 12] },
    { name: "an appended paragraph", current: "a", next: "a\n\nb", span: [1, 1] },
    { name: "a removed line", current: "a\nb\nc", next: "a\nc", span: [2, 4] },
    { name: "a full rewrite", current: "old", next: "new", span: [0, 3] },
    { name: "text into an empty document", current: "", next: "# T", span: [0, 0] },
    { name: "a repeated character", current: "aaa", next: "aaaa", span: [3, 3] },
    { name: "an emoji changed in its low half", current: "x😀y", next: "x😁y", span: [1, 3] },
    { name: "an emoji changed in its high half", current: "x\u{1F600}y", next: "x\u{1D600}y", span: [1, 3] },
  ])("$name", ({ current, next, span }) => {
    const change = textReplacement(current, next);
    expect(change).not.toBeNull();
    const set = ChangeSet.of(change!, current.length);
    expect(set.apply(Text.of(current.split("\n"))).toString()).toBe(next);
    expect(touched(set)).toEqual(span);
  });

  it("returns null for equal texts", () => {
    expect(textReplacement("same", "same")).toBeNull();
  });
});

// The span of the original text that the change replaces.
function touched(set: ChangeSet): [number, number] {
  let from = -1;
  let to = -1;
  set.iterChanges((fromA, toA) => {
    if (from < 0) from = fromA;
    to = toA;
  });
  return [from, to];
}
