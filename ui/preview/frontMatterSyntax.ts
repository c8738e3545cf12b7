/// <reference types="remark-parse" />
// The Markdown parser's reading of front matter: a syntax extension that accepts a block at the
// start of the text exactly when the one front matter rule does, and gives the same syntax tree
// nodes (`yaml` and `toml`, their value the lines between the fences) that other steps look for.
import type { Nodes } from "mdast";
import type { CompileContext, Extension as FromMarkdownExtension, Handle } from "mdast-util-from-markdown";
import type { Code, Construct, Effects, Extension, State, TokenizeContext } from "micromark-util-types";
import type { Processor } from "unified";
import { findFrontMatter, startFrontMatter, type FrontMatterKind, type FrontMatterReader } from "../text/frontMatter";

declare module "micromark-util-types" {
  interface TokenTypeMap {
    yaml: "yaml";
    yamlFence: "yamlFence";
    yamlFenceSequence: "yamlFenceSequence";
    yamlValue: "yamlValue";
    toml: "toml";
    tomlFence: "tomlFence";
    tomlFenceSequence: "tomlFenceSequence";
    tomlValue: "tomlValue";
  }
}

/**
 * Remark plugin: front matter at the very start of the text, YAML or TOML, by the rule of
 * `ui/text/frontMatter`, becomes a `yaml` or `toml` node and renders as nothing. Use it after
 * remark-parse, whose parser it wraps.
 */
export function remarkFrontMatter(this: Processor): undefined {
  const parse = this.parser;
  if (!parse) throw new Error("remarkFrontMatter reads the text with remark-parse's parser: use remark-parse first");
  // The rule decides on the whole text before the parser starts. The parser feeds its syntax
  // extensions a line at a time, and a block it took for front matter over several lines and
  // then dropped would already have kept those lines from starting lists or quotes.
  let frontMatter: FrontMatterKind | null = null;
  this.parser = (document, file) => {
    frontMatter = findFrontMatter(document)?.kind ?? null;
    try {
      return parse(document, file);
    } finally {
      frontMatter = null;
    }
  };
  const data = this.data();
  (data.micromarkExtensions ??= []).push(frontMatterSyntax(() => frontMatter));
  (data.fromMarkdownExtensions ??= []).push(frontMatterFromMarkdown);
}

// Character codes as the parser gives them: line endings and tab stops are negative.
const HORIZONTAL_TAB = -2;
const VIRTUAL_SPACE = -1;
const isLineEnding = (code: Code) => code !== null && code < HORIZONTAL_TAB;
const isLineEnd = (code: Code) => code === null || isLineEnding(code);
// A tab is one character of the line followed by virtual spaces up to the next tab stop.
const characterOf = (code: number) => (code === HORIZONTAL_TAB ? "\t" : code === VIRTUAL_SPACE ? "" : String.fromCharCode(code));

const FENCE_LENGTH = 3;

function frontMatterConstruct(kind: FrontMatterKind, expected: () => FrontMatterKind | null): Construct {
  const fenceType = `${kind}Fence` as const;
  const sequenceType = `${kind}FenceSequence` as const;
  const valueType = `${kind}Value` as const;

  // Tokenizes one fence line: its first three characters as the sequence, the rest as white
  // space, calling `done` with the line's text at its end. Whether the line is a fence at all is
  // the rule's to say; the line is taken apart this way only when it is one.
  function fenceLine(effects: Effects, done: (line: string) => State, nok: State): State {
    let line = "";
    const sequence: State = (code) => {
      if (line.length === FENCE_LENGTH) {
        effects.exit(sequenceType);
        if (isLineEnd(code)) return end(code);
        effects.enter("whitespace");
        return rest(code);
      }
      if (isLineEnd(code)) return nok(code);
      line += characterOf(code!);
      effects.consume(code);
      return sequence;
    };
    const rest: State = (code) => {
      if (isLineEnd(code)) {
        effects.exit("whitespace");
        return end(code);
      }
      line += characterOf(code!);
      effects.consume(code);
      return rest;
    };
    const end: State = (code) => {
      effects.exit(fenceType);
      return done(line)(code);
    };
    return (code) => {
      if (isLineEnd(code)) return nok(code);
      effects.enter(fenceType);
      effects.enter(sequenceType);
      return sequence(code);
    };
  }

  function tokenize(this: TokenizeContext, effects: Effects, ok: State, nok: State): State {
    const self = this;
    let reader: FrontMatterReader | null = null;
    let line = "";

    const closingFence: Construct = {
      partial: true,
      tokenize(effects, ok, nok) {
        return fenceLine(effects, (text) => (reader!.isClosingFence(text) ? ok : nok), nok);
      },
    };

    const opened = (text: string): State => (code) => {
      reader = startFrontMatter(text);
      // The opening fence needs a line after it.
      if (reader?.kind !== kind || code === null) return nok(code);
      return lineEnding(code);
    };

    const lineEnding: State = (code) => {
      effects.enter("lineEnding");
      effects.consume(code);
      effects.exit("lineEnding");
      return effects.attempt(closingFence, closed, contentStart);
    };

    const contentStart: State = (code) => {
      line = "";
      if (isLineEnd(code)) return contentEnd(code);
      effects.enter(valueType);
      return content(code);
    };

    const content: State = (code) => {
      if (isLineEnd(code)) {
        effects.exit(valueType);
        return contentEnd(code);
      }
      line += characterOf(code!);
      effects.consume(code);
      return content;
    };

    // A block never closed is no front matter.
    const contentEnd: State = (code) => (code !== null && reader!.take(line) ? lineEnding(code) : nok(code));

    const closed: State = (code) => {
      if (!reader!.close()) return nok(code);
      effects.exit(kind);
      return ok(code);
    };

    return (code) => {
      const at = self.now();
      if (at.line !== 1 || at.column !== 1 || expected() !== kind) return nok(code);
      effects.enter(kind);
      return fenceLine(effects, opened, nok)(code);
    };
  }

  return { tokenize, concrete: true };
}

/** The syntax extension, for a text whose front matter (by the rule) is of kind `expected()`. */
function frontMatterSyntax(expected: () => FrontMatterKind | null): Extension {
  return {
    flow: {
      [45 /* - */]: [frontMatterConstruct("yaml", expected)],
      [43 /* + */]: [frontMatterConstruct("toml", expected)],
    },
  };
}

function opener(kind: FrontMatterKind): Handle {
  return function (this: CompileContext, token) {
    // `toml` is no node type of the Markdown tree's own; the tree carries it all the same.
    this.enter({ type: kind, value: "" } as unknown as Nodes, token);
    this.buffer();
  };
}

const closer: Handle = function (this: CompileContext, token) {
  const value = this.resume();
  const node = this.stack[this.stack.length - 1] as { value: string };
  this.exit(token);
  // The text between the fences, without the line endings after the opening fence and before
  // the closing one.
  node.value = value.replace(/^(?:\r?\n|\r)|(?:\r?\n|\r)$/g, "");
};

const valueLine: Handle = function (this: CompileContext, token) {
  this.config.enter.data!.call(this, token);
  this.config.exit.data!.call(this, token);
};

const frontMatterFromMarkdown: FromMarkdownExtension = {
  enter: { yaml: opener("yaml"), toml: opener("toml") },
  exit: { yaml: closer, toml: closer, yamlValue: valueLine, tomlValue: valueLine },
};
