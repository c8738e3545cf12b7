import { describe, expect, test } from "vitest";
import { dominantLineEnding, editorTextOf, withLineEndingsOf } from "./lineEndings";

describe("editorTextOf", () => {
  test.each([
    ["no carriage returns", "a\nb\n", "a\nb\n"],
    ["CRLF", "a\r\nb\r\n", "a\nb\n"],
    ["lone CR", "a\rb\r", "a\nb\n"],
    ["mixed", "a\r\nb\nc\rd", "a\nb\nc\nd"],
  ])("%s", (_, stored, shown) => {
    expect(editorTextOf(stored)).toBe(shown);
  });

  test("hands back the very same string when there is nothing to change", () => {
    const text = "x".repeat(10) + "\n";
    expect(editorTextOf(text)).toBe(text);
  });
});

describe("dominantLineEnding", () => {
  test.each([
    ["", "\n"],
    ["one line", "\n"],
    ["a\r\nb\r\nc\n", "\r\n"],
    ["a\nb\nc\r\n", "\n"],
    ["a\rb\rc\n", "\r"],
    ["a\r\nb\n", "\n"],
  ])("%j ends its lines in %j", (text, ending) => {
    expect(dominantLineEnding(text)).toBe(ending);
  });
});

describe("withLineEndingsOf: an edit keeps every ending it did not touch", () => {
  const windows = "# Windows notes\r\n\r\nLine one.\r\nLine two.\r\n";
  test.each([
    ["typing at the end of a CRLF file", windows, "# Windows notes\n\nLine one.\nLine two.\nX", windows + "X"],
    ["typing inside a line", windows, "# Windows notes\n\nLine one!.\nLine two.\n", "# Windows notes\r\n\r\nLine one!.\r\nLine two.\r\n"],
    ["Enter in a CRLF file makes a CRLF line", "a\r\nb", "a\n\nb", "a\r\n\r\nb"],
    ["a pasted block takes the file's ending", "a\r\nb\r\n", "a\nx\ny\nb\n", "a\r\nx\r\ny\r\nb\r\n"],
    ["deleting a line break", "a\r\nb\r\n", "ab\n", "ab\r\n"],
    ["emptying the document", "a\r\nb\r\n", "", ""],
    [
      "a mixed file keeps its endings outside the edit",
      "one\r\ntwo\nthree\r\nfour\n",
      "one\ntwo\nthree!\nfour\n",
      "one\r\ntwo\nthree!\r\nfour\n",
    ],
    ["a file without CR is left alone", "a\nb\n", "a\nbc\n", "a\nbc\n"],
    ["an unchanged text is the stored one", windows, "# Windows notes\n\nLine one.\nLine two.\n", windows],
    ["lone CR endings", "a\rb\r", "a\nb\nc", "a\rb\rc"],
    ["a BOM and no final newline", "\uFEFFx\r\ny", "\uFEFFx\ny z", "\uFEFFx\r\ny z"],
  ])("%s", (_, stored, edited, expected) => {
    expect(withLineEndingsOf(stored, edited)).toBe(expected);
  });

  test("the result always shows in the editor as the edited text", () => {
    const stored = "l1\r\nl2\nl3\r\n\r\nl5\rl6";
    const edits = ["", "l1\nl2\nl3\n\nl5\nl6", "X\nl2", "l1\nl2\nl3\n\nl5\nl6\n\n", "\n\nl1\nl2\nl3\n\nl5\nl6", "l1\nl3\n"];
    for (const edited of edits) expect(editorTextOf(withLineEndingsOf(stored, edited))).toBe(edited);
  });
});
