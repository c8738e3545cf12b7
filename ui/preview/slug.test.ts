import { describe, expect, it } from "vitest";
import { extractHeadings } from "./extractHeadings";
import { createHeadingSlugger } from "./slug";

describe("heading slug of a single text", () => {
  it.each([
    ["Hello, World!", "hello-world"],
    ["Ünïcödé Tëst", "ünïcödé-tëst"],
    ["Bold move", "bold-move"],
    ["  two  spaces ", "--two--spaces-"],
    ["snake_case and-hyphen", "snake_case-and-hyphen"],
    ["C++ & C#: a (short) guide?", "c--c-a-short-guide"],
    ["Version 2.0", "version-20"],
    ["Привет мир", "привет-мир"],
    ["日本語の見出し", "日本語の見出し"],
    ["مرحبا بالعالم", "مرحبا-بالعالم"],
    ["हिन्दी शीर्षक", "हिन्दी-शीर्षक"],
    ["Emoji 🎉 party", "emoji--party"],
    ["x² and ½", "x-and-"],
    ["Arabic digits ٣", "arabic-digits-٣"],
    ["!!!", ""],
  ])("%j gives %j", (text, slug) => {
    expect(createHeadingSlugger().slug(text)).toBe(slug);
  });
});

describe("heading slugs within one document", () => {
  it.each([
    ["repeats get counters", ["Intro", "Intro", "Intro"], ["intro", "intro-1", "intro-2"]],
    ["a written suffix is skipped past", ["Intro", "Intro", "Intro-1"], ["intro", "intro-1", "intro-1-1"]],
    ["a written suffix first", ["Intro-1", "Intro", "Intro"], ["intro-1", "intro", "intro-2"]],
    ["case folds into one slug", ["Setup", "SETUP"], ["setup", "setup-1"]],
    ["empty slugs count too", ["?", "!"], ["", "-1"]],
  ])("%s", (_name, texts, slugs) => {
    const slugger = createHeadingSlugger();
    expect(texts.map((text) => slugger.slug(text))).toEqual(slugs);
  });

  it("starts from zero in a new slugger", () => {
    createHeadingSlugger().slug("Intro");
    expect(createHeadingSlugger().slug("Intro")).toBe("intro");
  });
});

describe("extractHeadings", () => {
  it.each([
    ["a plain heading", "# Title", [[1, "Title", 1]]],
    ["every level up to six", "## a\n###### f", [[2, "a", 1], [6, "f", 2]]],
    ["seven hashes are no heading", "####### x", []],
    ["no space after the hashes", "#Title", []],
    ["closing hashes removed", "# Title #\n## Sub ###", [[1, "Title", 1], [2, "Sub", 2]]],
    ["a trailing hash is always removed", "# C#", [[1, "C", 1]]],
    ["only spaces after the hashes", "##   ", []],
    ["only closing hashes", "# ###", []],
    ["inline syntax kept", "# **Bold** move", [[1, "**Bold** move", 1]]],
    ["indented lines are not headings", "  # Indented", []],
    ["setext headings are not listed", "Title\n=====", []],
    ["inside a backtick fence", "```\n# no\n```\n# yes", [[1, "yes", 4]]],
    ["inside a tilde fence", "~~~md\n# no\n~~~\n# yes", [[1, "yes", 4]]],
    ["a tilde line does not close a backtick fence", "```\n~~~\n# no\n```\n# yes", [[1, "yes", 5]]],
    ["four backticks close on three", "````\n# no\n```\n# yes", [[1, "yes", 4]]],
    ["an unclosed fence hides the rest", "# a\n```\n# b", [[1, "a", 1]]],
    ["Windows line endings", "# Title\r\n## Next\r\n", [[1, "Title", 1], [2, "Next", 2]]],
  ])("%s", (_name, text, expected) => {
    const found = extractHeadings(text).map((entry) => [entry.level, entry.text, entry.line]);
    expect(found).toEqual(expected);
  });

  it("gives unique slugs across the whole text", () => {
    const slugs = extractHeadings("# Intro\n## Intro\n### **Bold** move\n# Hello, World!").map((h) => h.slug);
    expect(slugs).toEqual(["intro", "intro-1", "bold-move", "hello-world"]);
  });
});
