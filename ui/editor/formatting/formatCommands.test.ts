import { describe, expect, it } from "vitest";
import {
  applyFormatEdit,
  FORMAT_GROUPS,
  type FormatCommandId,
} from "./formatCommands";
import { markText, parseMarkedText } from "./markedText";

function format(id: FormatCommandId, before: string): string {
  const command = FORMAT_GROUPS.flat().find((candidate) => candidate.id === id);
  if (!command) throw new Error(`No formatting command ${id}`);
  return markText(applyFormatEdit(command.edit, parseMarkedText(before)));
}

// Written out rather than taken from the module, so a changed template fails here.
const TABLE = "| Column A | Column B |\n| --- | --- |\n| Cell 1 | Cell 2 |\n| Cell 3 | Cell 4 |\n";

interface Case {
  name: string;
  id: FormatCommandId;
  before: string;
  after: string;
}

describe("inline marks wrap the selection, or a placeholder, and select the inside", () => {
  it.each<Case>([
    { name: "bold on a caret selects its placeholder", id: "bold", before: "say ^now", after: "say **{bold text}**now" },
    { name: "bold around a word", id: "bold", before: "a {word} b", after: "a **{word}** b" },
    {
      name: "bold never removes marks, so a bold word gets four asterisks a side",
      id: "bold",
      before: "**{word}**",
      after: "****{word}****",
    },
    { name: "bold wraps several lines as one piece", id: "bold", before: "{one\ntwo}", after: "**{one\ntwo}**" },
    { name: "italic on a caret selects its placeholder", id: "italic", before: "^", after: "*{italic text}*" },
    { name: "italic around a word", id: "italic", before: "an {idea}", after: "an *{idea}*" },
    { name: "strikethrough on a caret leaves the caret between the marks", id: "strikethrough", before: "a^b", after: "a~~^~~b" },
    { name: "strikethrough around a word", id: "strikethrough", before: "{gone}!", after: "~~{gone}~~!" },
    { name: "inline code on a caret leaves the caret between the backticks", id: "code", before: "a^b", after: "a`^`b" },
    { name: "inline code around a phrase", id: "code", before: "run {npm test} now", after: "run `{npm test}` now" },
    { name: "link on a caret selects the placeholder text", id: "link", before: "^", after: "[{text}](https://)" },
    { name: "link makes the selection its text", id: "link", before: "see {the docs}.", after: "see [{the docs}](https://)." },
  ])("$name", ({ id, before, after }) => {
    expect(format(id, before)).toBe(after);
  });
});

describe("line prefixes toggle over every line the selection touches", () => {
  it.each<Case>([
    { name: "heading adds a level-2 marker", id: "heading", before: "Ti^tle", after: "## Ti^tle" },
    { name: "heading goes in front of a level-1 marker", id: "heading", before: "# Ti^tle", after: "## # Ti^tle" },
    { name: "heading again removes its own marker", id: "heading", before: "## # Ti^tle", after: "# Ti^tle" },
    { name: "heading over two lines", id: "heading", before: "{one\ntwo}", after: "## {one\n## two}" },
    {
      name: "bullet list adds to both lines when only the first is an item",
      id: "bulletList",
      before: "{- one\ntwo}",
      after: "- {- one\n- two}",
    },
    { name: "bullet list removes when every line is an item", id: "bulletList", before: "- {one\n- two}", after: "{one\ntwo}" },
    {
      name: "numbered list puts 1. in front of every line",
      id: "numberedList",
      before: "{one\ntwo\nthree}",
      after: "1. {one\n1. two\n1. three}",
    },
    { name: "numbered list removes when every line has 1.", id: "numberedList", before: "1. {one\n1. two}", after: "{one\ntwo}" },
    {
      name: "numbered list leaves other numbers alone and adds its own",
      id: "numberedList",
      before: "1. {one\n2. two}",
      after: "1. 1. {one\n1. 2. two}",
    },
    { name: "quote adds to three lines when one already quotes", id: "quote", before: "{a\n> b\nc}", after: "> {a\n> > b\n> c}" },
    { name: "quote again removes one marker from each", id: "quote", before: "> {a\n> > b\n> c}", after: "{a\n> b\nc}" },
    {
      name: "quote touches only the lines of the selection's ends",
      id: "quote",
      before: "x\na{a\nb}b\ny",
      after: "x\n> a{a\n> b}b\ny",
    },
    { name: "quote treats an empty line as unquoted", id: "quote", before: "> {a\n\n> b}", after: "> > {a\n> \n> > b}" },
  ])("$name", ({ id, before, after }) => {
    expect(format(id, before)).toBe(after);
  });
});

describe("blocks go in at the selection's start on a line of their own, the caret after them", () => {
  it.each<Case>([
    { name: "table at the end of a line starts on the line below", id: "table", before: "Intro^", after: `Intro\n${TABLE}^` },
    { name: "table at the start of a line goes in front of it", id: "table", before: "^Next", after: `${TABLE}^Next` },
    { name: "table on an empty line", id: "table", before: "a\n^\nb", after: `a\n${TABLE}^\nb` },
    { name: "table mid-line breaks the line", id: "table", before: "ab^cd", after: `ab\n${TABLE}^cd` },
    { name: "table keeps a selected text after it", id: "table", before: "a{bc}d", after: `a\n${TABLE}^bcd` },
    { name: "rule at the start of a line leaves an empty line above it", id: "rule", before: "^Text", after: "\n---\n^Text" },
    { name: "rule mid-line breaks the line first", id: "rule", before: "ab^cd", after: "ab\n\n---\n^cd" },
    { name: "rule after a paragraph keeps it from becoming a heading", id: "rule", before: "Para\n^", after: "Para\n\n---\n^" },
    { name: "rule keeps a selected text after it", id: "rule", before: "{word}", after: "\n---\n^word" },
  ])("$name", ({ id, before, after }) => {
    expect(format(id, before)).toBe(after);
  });
});
