import { EditorSelection, EditorState, type TransactionSpec } from "@codemirror/state";
import type { IconName } from "../../components";
import { text } from "../../text/catalogue";
import type { SourceEditorHandle } from "../SourceEditor";
import {
  insertBlockSpec,
  toggleLinePrefixSpec,
  wrapSelectionSpec,
} from "../sourceEditor/handleCommands";

/** The table the table button inserts: a header, its delimiter row and two body rows. */
export const TABLE_TEMPLATE =
  "| Column A | Column B |\n| --- | --- |\n| Cell 1 | Cell 2 |\n| Cell 3 | Cell 4 |\n";

/**
 * The horizontal-rule block. The leading line break keeps the rule from turning the text above
 * it into a setext heading.
 */
export const HORIZONTAL_RULE_BLOCK = "\n---\n";

/** One edit of the source editor's handle, as data, so the toolbar and its tests share it. */
export type FormatEdit =
  | { kind: "wrap"; before: string; after: string; placeholder: string }
  | { kind: "prefix"; prefix: string }
  | { kind: "block"; text: string };

/** The catalogue keys of the formatting buttons; each is also the button's id. */
export type FormatCommandId =
  | "bold"
  | "italic"
  | "strikethrough"
  | "code"
  | "heading"
  | "bulletList"
  | "numberedList"
  | "quote"
  | "link"
  | "table"
  | "rule";

/** One button of the formatting toolbar. */
export interface FormatCommand {
  id: FormatCommandId;
  icon: IconName;
  /** Tooltip and accessible name. */
  label: string;
  edit: FormatEdit;
}

function wrap(before: string, after: string, placeholder = ""): FormatEdit {
  return { kind: "wrap", before, after, placeholder };
}

function prefix(value: string): FormatEdit {
  return { kind: "prefix", prefix: value };
}

function block(value: string): FormatEdit {
  return { kind: "block", text: value };
}

function command(id: FormatCommandId, icon: IconName, edit: FormatEdit): FormatCommand {
  return { id, icon, label: text.format[id], edit };
}

/**
 * The toolbar's buttons in display order, in their three groups: inline marks, line prefixes,
 * inserted constructs. Headings always use level 2 and numbered lists always "1. ": the
 * commands never read the document around the selection.
 */
export const FORMAT_GROUPS: readonly (readonly FormatCommand[])[] = [
  [
    command("bold", "bold", wrap("**", "**", text.format.boldText)),
    command("italic", "italic", wrap("*", "*", text.format.italicText)),
    command("strikethrough", "strikethrough", wrap("~~", "~~")),
    command("code", "code", wrap("`", "`")),
  ],
  [
    command("heading", "heading", prefix("## ")),
    command("bulletList", "list", prefix("- ")),
    command("numberedList", "list-ordered", prefix("1. ")),
    command("quote", "quote", prefix("> ")),
  ],
  [
    // The target is left for the user to complete after the scheme.
    command("link", "link", wrap("[", "](https://)", text.format.linkText)),
    command("table", "table", block(TABLE_TEMPLATE)),
    command("rule", "hr", block(HORIZONTAL_RULE_BLOCK)),
  ],
];

/**
 * Applies `edit` through the one matching operation of the source editor's handle, which makes
 * it a single undoable edit and gives the editor the keyboard focus.
 */
export function runFormatEdit(handle: SourceEditorHandle, edit: FormatEdit): void {
  switch (edit.kind) {
    case "wrap":
      handle.wrapSelection(edit.before, edit.after, edit.placeholder);
      return;
    case "prefix":
      handle.toggleLinePrefix(edit.prefix);
      return;
    case "block":
      handle.insertBlock(edit.text);
      return;
  }
}

/** A text with its main selection, `from` ≤ `to` (equal for a caret). */
export interface TextWithSelection {
  text: string;
  from: number;
  to: number;
}

// The same transaction builders the handle dispatches, so the text model below cannot drift
// from what the editor does.
function formatEditSpec(state: EditorState, edit: FormatEdit): TransactionSpec {
  switch (edit.kind) {
    case "wrap":
      return wrapSelectionSpec(state, edit.before, edit.after, edit.placeholder);
    case "prefix":
      return toggleLinePrefixSpec(state, edit.prefix);
    case "block":
      return insertBlockSpec(state, edit.text);
  }
}

/**
 * The text and selection that `edit` leaves behind when applied to `input`, computed without an
 * editor view by the transformations the source editor's handle applies.
 */
export function applyFormatEdit(edit: FormatEdit, input: TextWithSelection): TextWithSelection {
  const state = EditorState.create({
    doc: input.text,
    selection: EditorSelection.single(input.from, input.to),
  });
  const result = state.update(formatEditSpec(state, edit)).state;
  const { from, to } = result.selection.main;
  return { text: result.doc.toString(), from, to };
}
