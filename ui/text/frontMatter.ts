// Front matter: metadata for other tools at the very start of a Markdown text. Every part of
// the program that hides it, keeps it aside or skips it asks this one rule, so that what the
// preview hides is exactly what the editor keeps and the export leaves out.
//
// The rule:
// - At the very start of the text (after a byte order mark), a line "---" opens YAML front matter
//   and a line "+++" opens TOML front matter; spaces and tabs may follow the fence, nothing else.
// - YAML front matter is closed by the first later line "---" or "...", TOML front matter by the
//   first later line "+++" (again with trailing spaces or tabs allowed).
// - What lies between the fences must read as a YAML mapping (resp. TOML keys and tables), with
//   at least one key. Anything else is not front matter and stays Markdown: a text that merely
//   opens with a thematic break, or a rule and a heading underline ("---\nFoo\n---"), or an
//   empty block ("---\n---", two rules), shows its text.
// - A block that is never closed is not front matter either: nothing is hidden for want of a fence.
//
// The readers below are deliberately narrow: they accept what metadata blocks are made of and
// nothing they are unsure of, since a wrong "yes" hides a person's text.

/** The two forms of front matter. */
export type FrontMatterKind = "yaml" | "toml";

/** Front matter found at the start of a text. */
export interface FrontMatterBlock {
  kind: FrontMatterKind;
  /**
   * Where the text after the front matter starts: just past the closing fence's line ending,
   * or the end of the text when the closing fence ends it.
   */
  end: number;
}

/**
 * Reads a front matter block line by line, for parsers that see the text a line at a time.
 * Each line is given without its line ending; at the closing fence, or once a line is refused,
 * the reader is done.
 */
export interface FrontMatterReader {
  readonly kind: FrontMatterKind;
  /**
   * Whether `line` is the block's closing fence, judged on the line alone: a closing fence
   * ends the block whatever comes after it, and the block is front matter only if its lines
   * read right ({@link FrontMatterReader.close}).
   */
  isClosingFence(line: string): boolean;
  /**
   * Takes a line inside the block (not a closing fence); false when no block holding it can be
   * front matter, so reading may stop.
   */
  take(line: string): boolean;
  /** At the closing fence: whether the lines taken make front matter. */
  close(): boolean;
}

const YAML_OPENING = /^---[ \t]*$/;
const YAML_CLOSING = /^(?:---|\.\.\.)[ \t]*$/;
const TOML_FENCE = /^\+\+\+[ \t]*$/;

/** The kind of front matter a first line opens (without its line ending), or null. */
function frontMatterOpening(line: string): FrontMatterKind | null {
  if (YAML_OPENING.test(line)) return "yaml";
  if (TOML_FENCE.test(line)) return "toml";
  return null;
}

/** A reader for the block that a first line opens, or null when the line opens none. */
export function startFrontMatter(firstLine: string): FrontMatterReader | null {
  const kind = frontMatterOpening(firstLine);
  if (kind === "yaml") return yamlReader();
  if (kind === "toml") return tomlReader();
  return null;
}

const LINE = /([^\r\n]*)(\r\n|\r|\n|$)/y;

/**
 * The front matter at the start of `text`, or null when the text has none by the rule above.
 * Lines end at "\r\n", "\r" or "\n", as for the Markdown parser.
 */
export function findFrontMatter(text: string): FrontMatterBlock | null {
  return readFrontMatter(text).block;
}

/**
 * How far into `text` the rule reads to decide on its front matter: past the line (and its
 * line ending) that settled it. An edit that starts beyond this offset leaves
 * {@link findFrontMatter}'s answer as it was; one at or before it may change it, or where the
 * front matter ends. A block not closed so far is settled only by the end of the text.
 */
export function frontMatterReach(text: string): number {
  return readFrontMatter(text).reach;
}

function readFrontMatter(text: string): { block: FrontMatterBlock | null; reach: number } {
  let at = text.charCodeAt(0) === 0xfeff ? 1 : 0;
  const next = (): { content: string; ending: string } | null => {
    if (at >= text.length) return null;
    LINE.lastIndex = at;
    const [, content, ending] = LINE.exec(text)!;
    at += content!.length + ending!.length;
    return { content: content!, ending: ending! };
  };
  const settled = (block: FrontMatterBlock | null) => ({ block, reach: at });
  const first = next();
  // The opening fence needs a line after it.
  if (!first || first.ending === "") return settled(null);
  const reader = startFrontMatter(first.content);
  if (!reader) return settled(null);
  for (let line = next(); line; line = next()) {
    if (reader.isClosingFence(line.content)) return settled(reader.close() ? { kind: reader.kind, end: at } : null);
    if (!reader.take(line.content)) return settled(null);
  }
  return settled(null);
}

const BLANK = /^[ \t]*$/;

function yamlReader(): FrontMatterReader {
  let keys = 0;
  // A sequence may stand in the first column under a key whose value is on the next lines.
  let sequenceAllowed = false;
  return {
    kind: "yaml",
    isClosingFence: (line) => YAML_CLOSING.test(line),
    take(line) {
      if (BLANK.test(line)) return true;
      const first = line[0];
      // Indentation is made of spaces; what is indented belongs to the entry above it: a nested
      // mapping, a sequence, a block scalar's text, a scalar or flow collection going on.
      if (first === " ") return keys > 0;
      if (first === "\t") return false;
      if (first === "#") return true;
      if (/^-(?:[ \t]|$)/.test(line)) return sequenceAllowed;
      const value = yamlEntryValue(line);
      if (value === null) return false;
      keys++;
      sequenceAllowed = value === "" || value.startsWith("#");
      return sequenceAllowed || yamlValueReads(value);
    },
    close: () => keys > 0,
  };
}

// Characters that cannot start a plain key: YAML's indicators.
const INDICATOR = /^[,[\]{}#&*!|>'"%@`]/;
const QUOTED_KEY = /^(?:"(?:[^"\\]|\\.)*"|'(?:[^']|'')*')[ \t]*:(?:[ \t]|$)/;

/** The value of a top-level `key: value` line, trimmed (empty for `key:`), or null for any other line. */
function yamlEntryValue(line: string): string | null {
  const quoted = QUOTED_KEY.exec(line);
  if (quoted) return line.slice(quoted[0].length).trim();
  if (INDICATOR.test(line) || /^[-?:](?:[ \t]|$)/.test(line)) return null;
  const colon = /:(?:[ \t]|$)/.exec(line);
  if (!colon) return null;
  const key = line.slice(0, colon.index);
  // A "#" after white space starts a comment, which cannot come before the colon.
  if (/[ \t]#/.test(key) || key.trim() === "") return null;
  return line.slice(colon.index + 1).trim();
}

const BLOCK_SCALAR = /^[|>](?:[1-9][-+]?|[-+][1-9]?)?(?:[ \t]+#.*)?[ \t]*$/;

/** Whether a value that starts on its key's line reads as YAML there. */
function yamlValueReads(value: string): boolean {
  const first = value[0];
  if (first === "|" || first === ">") return BLOCK_SCALAR.test(value);
  if (first === '"' || first === "'") {
    const closed = first === '"' ? /^"(?:[^"\\]|\\.)*"/.exec(value) : /^'(?:[^']|'')*'/.exec(value);
    // A quoted scalar left open goes on on the next lines.
    if (!closed) return true;
    const rest = value.slice(closed[0].length).trim();
    return rest === "" || rest.startsWith("#");
  }
  // Reserved indicators.
  if (first === "@" || first === "`") return false;
  if (first === "[" || first === "{") return true;
  // A plain scalar: a second "key: " on the line is no YAML; a comment may follow.
  const comment = /[ \t]#/.exec(value);
  const plain = comment ? value.slice(0, comment.index) : value;
  return !/:(?:[ \t]|$)/.test(plain);
}

// A key: bare, or quoted; dotted keys join several with ".".
const TOML_KEY_PART = String.raw`(?:[A-Za-z0-9_-]+|"(?:[^"\\]|\\.)*"|'[^']*')`;
const TOML_KEY = String.raw`${TOML_KEY_PART}(?:[ \t]*\.[ \t]*${TOML_KEY_PART})*`;
const TOML_TABLE = new RegExp(String.raw`^[ \t]*(?:\[[ \t]*${TOML_KEY}[ \t]*\]|\[\[[ \t]*${TOML_KEY}[ \t]*\]\])[ \t]*(?:#.*)?$`);
const TOML_ENTRY = new RegExp(String.raw`^[ \t]*${TOML_KEY}[ \t]*=[ \t]*`);
const TOML_VALUE_START = /^(?:["'[{]|[+-]?(?:\d|inf\b|nan\b)|true\b|false\b)/;

function tomlReader(): FrontMatterReader {
  let keys = 0;
  // What a value spread over lines still has open: a multi-line string, or arrays and tables.
  const value: TomlValueState = { string: null, depth: 0 };
  return {
    kind: "toml",
    isClosingFence: (line) => TOML_FENCE.test(line),
    take(line) {
      if (value.string !== null || value.depth > 0) return scanTomlValue(line, value);
      if (BLANK.test(line) || /^[ \t]*#/.test(line)) return true;
      if (TOML_TABLE.test(line)) {
        keys++;
        return true;
      }
      const entry = TOML_ENTRY.exec(line);
      if (!entry) return false;
      const rest = line.slice(entry[0].length);
      if (!TOML_VALUE_START.test(rest)) return false;
      keys++;
      return scanTomlValue(rest, value);
    },
    close: () => keys > 0 && value.string === null && value.depth === 0,
  };
}

interface TomlValueState {
  /** The delimiter of a multi-line string still open, or null. */
  string: '"""' | "'''" | null;
  /** Arrays and inline tables still open. */
  depth: number;
}

/**
 * Follows a value's strings and brackets through `text`, one line of it, updating `state`;
 * false where no TOML value could read so (a bracket closed that was never opened, a one-line
 * string left open).
 */
function scanTomlValue(text: string, state: TomlValueState): boolean {
  let at = 0;
  while (at < text.length) {
    if (state.string !== null) {
      const close = text.indexOf(state.string, at);
      if (close < 0) return true;
      at = close + 3;
      state.string = null;
      continue;
    }
    const char = text[at]!;
    if (char === "#") return true;
    if (text.startsWith('"""', at) || text.startsWith("'''", at)) {
      state.string = text.slice(at, at + 3) as '"""' | "'''";
      at += 3;
    } else if (char === '"' || char === "'") {
      const closed = char === '"' ? /"(?:[^"\\]|\\.)*"/y : /'[^']*'/y;
      closed.lastIndex = at;
      if (!closed.exec(text)) return false;
      at = closed.lastIndex;
    } else {
      if (char === "[" || char === "{") state.depth++;
      if (char === "]" || char === "}") {
        if (state.depth === 0) return false;
        state.depth--;
      }
      at++;
    }
  }
  return true;
}
