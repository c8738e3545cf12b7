import { describe, expect, it } from "vitest";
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
    ["Ελληνικά Κεφάλαιο", "ελληνικά-κεφάλαιο"],
    ["한국어 제목", "한국어-제목"],
    ["ภาษาไทย", "ภาษาไทย"],
    ["Straße", "straße"],
    ["e\u0301t\u00e9", "e\u0301t\u00e9"],
    ["你好，世界", "你好世界"],
    ["A — B", "a--b"],
    ["don't stop", "dont-stop"],
    ["50% off", "50-off"],
    ["a.b.c <tag>", "abc-tag"],
    ["2024 Plans", "2024-plans"],
    ["-dash-", "-dash-"],
    ["a\tb", "ab"],
    ["Café ☕ time", "café--time"],
    ["🎉", ""],
    ["👩\u200d💻 Dev", "-dev"],
    ["\u2764\ufe0f Love", "\ufe0f-love"],
    ["①", ""],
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
