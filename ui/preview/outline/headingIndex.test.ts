import { describe, expect, it } from "vitest";
import { extractHeadings } from "../extractHeadings";
import { HeadingIndex } from "./headingIndex";

// Long enough for many stretches, with fences the outline and the preview read differently.
const sections = Array.from({ length: 400 }, (_, n) =>
  [
    `${"#".repeat((n % 3) + 1)} Part ${n % 40}`,
    `Words of part ${n} ${"and more ".repeat(n % 17)}`,
    n % 9 === 0 ? "```\n# not a heading\n```" : "",
    n % 13 === 0 ? "    ~~~\n\n# inside an indented tilde line" : "",
    n % 29 === 0 ? "~~~\n# still not\n~~~" : "",
  ]
    .filter(Boolean)
    .join("\n\n"),
);
const base = `${sections.join("\n\n")}\n`;

describe("the outline of a changing document", () => {
  it("lists what a whole new search lists after each of many edits", () => {
    const pieces = ["# New\n", "\n", "```\n", "~~~\n", "x", "## Part 3\n\n", "\n\n# Part 1\n"];
    let state = 17;
    const next = () => (state = (state * 1103515245 + 12345) % 2147483648) / 2147483648;
    const index = new HeadingIndex();
    let text = base;
    expect(index.headings(text)).toEqual(extractHeadings(text));
    for (let step = 0; step < 200; step++) {
      const at = Math.floor(next() * (text.length + 1));
      const remove = next() < 0.3 ? Math.floor(next() * 30) : 0;
      text = text.slice(0, at) + pieces[Math.floor(next() * pieces.length)] + text.slice(at + remove);
      expect(index.headings(text), `step ${step}`).toEqual(extractHeadings(text));
    }
  });

  it("lists what a whole new search lists after edits that open, close or break front matter", () => {
    const pieces = ["---\n", "...\n", "# c\n", "a: 1\n", "Foo\n", "\n", "x"];
    let state = 23;
    const next = () => (state = (state * 1103515245 + 12345) % 2147483648) / 2147483648;
    const index = new HeadingIndex();
    const keys = Array.from({ length: 40 }, (_, n) => `k${n}: v\n# comment ${n}\n`).join("");
    let text = `---\n${keys}---\n${base}`;
    expect(index.headings(text)).toEqual(extractHeadings(text));
    for (let step = 0; step < 200; step++) {
      // Mostly where the front matter is, or would be.
      const at = Math.floor(next() * (next() < 0.8 ? keys.length : text.length + 1));
      const remove = next() < 0.3 ? Math.floor(next() * 12) : 0;
      text = text.slice(0, at) + pieces[Math.floor(next() * pieces.length)] + text.slice(at + remove);
      expect(index.headings(text), `step ${step}`).toEqual(extractHeadings(text));
    }
  });

  it("keeps the entries an edit did not change", () => {
    const index = new HeadingIndex();
    const before = index.headings(base);
    const at = base.indexOf("Words of part 200");
    const after = index.headings(`${base.slice(0, at)}# Added\n\n${base.slice(at)}`);
    expect(after.length).toBe(before.length + 1);
    const kept = after.filter((entry) => before.includes(entry));
    // Entries above the edit stay; those below moved down two lines, and the new heading's
    // neighbours after it whose ids did not change are new objects only for their lines.
    expect(kept.length).toBeGreaterThan(before.length / 3);
    expect(after[0]).toBe(before[0]);
  });
});
