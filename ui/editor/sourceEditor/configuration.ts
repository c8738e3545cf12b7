import { closeBrackets, closeBracketsKeymap } from "@codemirror/autocomplete";
import { defaultKeymap, history, historyKeymap, indentWithTab } from "@codemirror/commands";
import { bracketMatching, foldKeymap, indentOnInput } from "@codemirror/language";
import { highlightSelectionMatches, search, searchKeymap } from "@codemirror/search";
import { Compartment, EditorState, type Extension, type StateEffect, type Text } from "@codemirror/state";
import {
  drawSelection,
  dropCursor,
  EditorView,
  highlightActiveLine,
  highlightActiveLineGutter,
  highlightSpecialChars,
  keymap,
  lineNumbers,
  rectangularSelection,
} from "@codemirror/view";
import type { ResolvedTheme } from "../../shell/useTheme";
import { caretCentring } from "./focusMode";
import { markdownSupport } from "./markdownLanguage";
import { outsideText } from "./outsideText";
import { editorTheme } from "./theme";
import type { EditChanges } from "./textReports";

/** The accessible name of the editable area. */
export const SOURCE_EDITOR_LABEL = "Markdown source editor";

/** The settings the running editor follows; each lives in a compartment of its own. */
export interface SourceEditorOptions {
  theme: ResolvedTheme;
  spellCheck: boolean;
  focusMode: boolean;
  /** The editor font size in px, as the settings hold it. */
  fontSize: number;
}

// Compartments are only keys: one set serves every editor instance.
const themeCompartment = new Compartment();
const spellCheckCompartment = new Compartment();
const focusModeCompartment = new Compartment();
const fontSizeCompartment = new Compartment();

const spellCheckOn = EditorView.contentAttributes.of({ spellcheck: "true", autocorrect: "on" });
const spellCheckOff = EditorView.contentAttributes.of({ spellcheck: "false", autocorrect: "off" });
const focusModeOff: Extension = [];
const fontSizeMarkers = new Map<number, Extension>();

/** Returns the text-service attributes of the editable area for the `spellCheck` setting. */
export function spellCheckAttributes(enabled: boolean): Extension {
  return enabled ? spellCheckOn : spellCheckOff;
}

/** Returns what focus mode adds to the editor: the caret centring when on, nothing when off. */
export function focusModeExtension(enabled: boolean): Extension {
  return enabled ? caretCentring : focusModeOff;
}

/**
 * Returns a marker of the font size on the editor element. The size itself comes from the
 * custom property `--editor-font-size`; changing the marker is what makes the view measure its
 * line heights again instead of keeping those of the old size.
 */
export function fontSizeMarker(px: number): Extension {
  let marker = fontSizeMarkers.get(px);
  if (!marker) {
    marker = EditorView.editorAttributes.of({ "data-font-size": String(px) });
    fontSizeMarkers.set(px, marker);
  }
  return marker;
}

function compartmentContents(options: SourceEditorOptions): [Compartment, Extension][] {
  return [
    [themeCompartment, editorTheme(options.theme)],
    [spellCheckCompartment, spellCheckAttributes(options.spellCheck)],
    [focusModeCompartment, focusModeExtension(options.focusMode)],
    [fontSizeCompartment, fontSizeMarker(options.fontSize)],
  ];
}

/**
 * Returns the complete editor configuration: Markdown with fenced-code languages, soft wrapping,
 * the search panel at the top with its keys, the basic editing set (without fold gutter,
 * autocompletion or crosshair cursor), Tab / Shift-Tab indentation, the settings of `options`
 * and a listener that receives the whole new document after every change made in the editor
 * (never after an outside text was written in), whether the change was only typed text, and
 * the text before it with the changes made.
 */
export function sourceEditorExtensions(
  options: SourceEditorOptions,
  onUserChange: (doc: Text, typed: boolean, change: EditChanges, pressedAt?: number) => void,
): Extension[] {
  // When the latest key went down, on the page's clock: the time it was typed, however late
  // the page gets to it.
  let pressedAt: number | undefined;
  return [
    lineNumbers(),
    highlightActiveLineGutter(),
    highlightSpecialChars(),
    history(),
    drawSelection(),
    dropCursor(),
    EditorState.allowMultipleSelections.of(true),
    indentOnInput(),
    bracketMatching(),
    closeBrackets(),
    rectangularSelection(),
    highlightActiveLine(),
    highlightSelectionMatches(),
    search({ top: true }),
    EditorView.lineWrapping,
    markdownSupport(),
    keymap.of([
      ...closeBracketsKeymap,
      ...defaultKeymap,
      ...searchKeymap,
      ...historyKeymap,
      ...foldKeymap,
      indentWithTab,
    ]),
    EditorView.contentAttributes.of({ "aria-label": SOURCE_EDITOR_LABEL }),
    ...compartmentContents(options).map(([compartment, content]) => compartment.of(content)),
    EditorView.domEventHandlers({
      keydown: (event) => {
        pressedAt = event.timeStamp;
        return false;
      },
    }),
    EditorView.updateListener.of((update) => {
      if (!update.docChanged) return;
      if (update.transactions.some((tr) => tr.annotation(outsideText))) return;
      const typed = update.transactions.every((tr) => !tr.docChanged || tr.isUserEvent("input.type"));
      const change = { from: update.startState.doc, changes: update.changes };
      onUserChange(update.state.doc, typed, change, typed ? pressedAt : undefined);
    }),
  ];
}

/** Returns a fresh editor state for one document: `text`, the caret at the start, no history. */
export function createSourceEditorState(
  text: string,
  options: SourceEditorOptions,
  onUserChange: (doc: Text, typed: boolean, change: EditChanges, pressedAt?: number) => void,
): EditorState {
  return EditorState.create({ doc: text, extensions: sourceEditorExtensions(options, onUserChange) });
}

/**
 * Returns the effects that bring a running editor's settings to `options`, only for the
 * compartments whose content changes; text, selection and history stay as they are.
 */
export function reconfigureEffects(state: EditorState, options: SourceEditorOptions): StateEffect<unknown>[] {
  const effects: StateEffect<unknown>[] = [];
  for (const [compartment, content] of compartmentContents(options)) {
    if (compartment.get(state) !== content) effects.push(compartment.reconfigure(content));
  }
  return effects;
}
