import { describe, expect, it } from "vitest";
import { commonMarkExamples, exampleDocuments } from "../../test/markdownDocuments";
import { corpus, footnoteCorpus } from "../../test/markdownCorpus";
import { definitionsIn, mayDefine, referencesIn } from "./blockDefinitions";
import { createChainProcessor } from "./renderBlock";
import { previewChain } from "../renderChain";

const parser = createChainProcessor(previewChain);

/** The destination and title a text's first definition gives, as the chain's parser reads them. */
function parsedDefinition(text: string): { url: string; title: string | null | undefined } | null {
  const pending: Array<{ type: string; children?: unknown[]; url?: string; title?: string | null }> = [parser.parse(text)];
  while (pending.length > 0) {
    const node = pending.shift()!;
    if (node.type === "definition") return { url: node.url!, title: node.title };
    pending.push(...((node.children ?? []) as typeof pending));
  }
  return null;
}

describe("definitionsIn", () => {
  it.each<[string, string, string[]]>([
    ["a run of definitions", '[One]: /1\n[two  words]: /2 "t"\n\ntext [x]: /no', ["ONE", "TWO WORDS"]],
    ["in a block quote", "> [foo]: /url", ["FOO"]],
    ["in a list item", "- a\n\n    [foo]: /url", ["FOO"]],
    ["after a heading", "# H\n[foo]: /url", ["FOO"]],
    ["with a label over lines", "[Foo\n  bar]: /url", ["FOO BAR"]],
    ["folded", "[\u1E9E]: /url", ["SS"]],
    ["not inside a fence", "```\n[foo]: /url\n```", []],
    ["not inside display math", "$$\n[foo]: /url\n$$", []],
    ["no footnote", "[^1]: note", []],
    ["no footnote's, which a label with white space cannot start", "[^note]: https://a.example\n\n[link]: /b\n\n[^two words]: /c\n", ["LINK", "^TWO WORDS"]],
    ["not after paragraph text", "text\n[foo]: /url", []],
  ])("finds the definitions %s", (_name, text, labels) => {
    expect(definitionsIn(text).map((definition) => definition.label)).toEqual(labels);
  });

  it.each([
    ["a plain destination", "[a]: /url"],
    ["a title", '[a]: /url "the title"'],
    ["escapes and references", "[a]: <b\\>c&amp;d e> 'x \\' &#10;z &quot;'"],
    ["a title over lines in a block quote", "> [a]: /u (one\n>   two\n> three)"],
    ["line breaks from references", "[a]: /u&#10;v 'w&#13;x'"],
    ["an empty destination", "[a]: <>"],
    ["punctuation everywhere", "[a]: /!\"#$%&'()*+,-./:;<=>?@[]^_`{|}~ '!\"#$%&\\'()*+,-./:;<=>?@[]^_`{|}~\\\\'"],
  ])("writes out a definition with %s that defines the same", (_name, text) => {
    const [definition] = definitionsIn(text);
    expect(parsedDefinition(definition.source)).toEqual(parsedDefinition(text));
    expect(definition.source).not.toContain("\n");
  });
});

describe("referencesIn", () => {
  it.each<[string, string, string]>([
    ["a shortcut", "see [Foo]", "FOO"],
    ["a full reference", "[text][Bar]", "BAR"],
    ["a label over lines", "[Foo\n  bar]", "FOO BAR"],
    ["a label over lines in a block quote", "> [Foo\n> > bar]", "FOO BAR"],
    ["a label with a line's last backslash", "[a\\\nb]", "A\\ B"],
    ["a folded label", "[\u1E9E]", "SS"],
  ])("finds %s", (_name, text, label) => {
    expect(referencesIn(text)).toContain(label);
  });
});

describe("mayDefine", () => {
  const texts: Array<[string, string]> = [
    ...commonMarkExamples.map((example): [string, string] => [`example ${example.number}`, example.markdown]),
    ...exampleDocuments(),
    ...corpus,
    ["a definition in a footnote", "[^1]: [a]: /u\n\n    [b]: /v\n"],
    ["a definition in a quoted list", "> 1. [a]: /u\n>    [b\n>    c]: /v\n"],
    ["labels that only look like a footnote's", "[^two words]: /a\n\n[^]: /b\n\n[^a\\ b]: /c\n\n> [^x\ty]: /d\n"],
    ...footnoteCorpus,
  ];

  it.each(texts)("finds every label that %s defines", (_name, text) => {
    const candidates = mayDefine(text);
    for (const { label } of definitionsIn(text)) expect(candidates).toContain(label);
  });

  it.each([
    ["a note", "[^a]: note"],
    ["notes in containers, escaped brackets", "> [^a]: x\n\n- [^b\\]c]: y\n\n  [^é]: z"],
    ["a note inside a note", "[^a]: [^b]: c"],
  ])("leaves out the labels of footnotes: %s", (_name, text) => {
    expect(mayDefine(text).size).toBe(0);
  });
});
