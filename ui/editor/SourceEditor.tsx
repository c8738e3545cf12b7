import type { EditorState, Text, TransactionSpec } from "@codemirror/state";
import { EditorView } from "@codemirror/view";
import { useImperativeHandle, useLayoutEffect, useMemo, useRef, useState, type Ref } from "react";
import { useTheme } from "../shell/useTheme";
import { registerPendingEdits } from "../stores/pendingEdits";
import { useSettingsStore } from "../stores/settingsStore";
import {
  createSourceEditorState,
  reconfigureEffects,
  type SourceEditorOptions,
} from "./sourceEditor/configuration";
import {
  insertAtCursorSpec,
  insertBlockSpec,
  scrollToLineSpec,
  toggleLinePrefixSpec,
  wrapSelectionSpec,
} from "./sourceEditor/handleCommands";
import { OutsideTextSync } from "./sourceEditor/outsideText";
import { type EditChanges, TextReporter } from "./sourceEditor/textReports";
import styles from "./SourceEditor.module.css";

/**
 * The source editor's operations for its owner. Each does nothing while no editor exists; each
 * that changes the text does so as one undoable edit; all but `getScroller` and `getView` give
 * the keyboard focus to the editor afterwards.
 */
export interface SourceEditorHandle {
  /** Puts the caret at the start of a 1-based line (clamped to the document) and scrolls it to the top. */
  scrollToLine(line: number): void;
  /** The editor's scrolling element, for synchronised scrolling; null while no editor exists. */
  getScroller(): HTMLElement | null;
  /** Replaces the main selection by `text`; the caret goes right after it. */
  insertAtCursor(text: string): void;
  /**
   * Replaces the main selection by before + inner + after (inner: the selected text, or
   * `placeholder` when nothing is selected) and selects inner.
   */
  wrapSelection(before: string, after: string, placeholder?: string): void;
  /** Removes `prefix` from every selected line when all have it, else puts it before each. */
  toggleLinePrefix(prefix: string): void;
  /** Inserts `text` at the selection's start, on a line of its own start; the caret goes after it. */
  insertBlock(text: string): void;
  /** Gives the keyboard focus to the editor. */
  focus(): void;
  /** The CodeMirror view, or null while no editor exists. */
  getView(): EditorView | null;
}

/** Inputs of {@link SourceEditor}. */
export interface SourceEditorProps {
  /** Identifies the document; another id starts over with `value` and an empty undo history. */
  docId: string;
  /** The document's current text. */
  value: string;
  /** Receives the whole new text after every change made in the editor (not after outside texts). */
  onChange(text: string): void;
  /**
   * Called right after `onChange` when the user's edit was made while an outside `value` still
   * waited to be written into the editor; receives that outside text, which the editor dropped.
   */
  onOvertaken?(outside: string): void;
  /** Receives the editor's operations. */
  ref?: Ref<SourceEditorHandle>;
  /** Added to the container's classes. */
  className?: string;
}

/**
 * The Markdown source editor. It reports every edit at once through `onChange`, writes a
 * `value` that differs from its text into the editor (waiting while the user types), follows the
 * theme, font size, spell-check and focus-mode settings without losing its state, and exposes a
 * {@link SourceEditorHandle} through `ref`.
 */
export function SourceEditor({ docId, value, onChange, onOvertaken, ref, className }: SourceEditorProps) {
  const { resolved: theme } = useTheme();
  const spellCheck = useSettingsStore((state) => state.spellCheck);
  const focusMode = useSettingsStore((state) => state.focusMode);
  const fontSize = useSettingsStore((state) => state.editorFontSize);
  const options = useMemo<SourceEditorOptions>(
    () => ({ theme, spellCheck, focusMode, fontSize }),
    [theme, spellCheck, focusMode, fontSize],
  );

  const containerRef = useRef<HTMLDivElement>(null);
  const viewRef = useRef<EditorView | null>(null);
  const syncRef = useRef<OutsideTextSync | null>(null);
  const shownDocRef = useRef(docId);
  // The editor lives across renders and reads these when it needs them, so a new `onChange`
  // each render neither rebuilds nor reconfigures it.
  const latest = useRef({ docId, value, onChange, onOvertaken, options });

  useLayoutEffect(() => {
    latest.current = { docId, value, onChange, onOvertaken, options };
  });

  const [reporter] = useState(() => new TextReporter());

  // Part of every editor state this component creates, so it has to stay the same function.
  const reportUserChange = useMemo(
    () => (doc: Text, typed: boolean, change: EditChanges, pressedAt?: number) => {
      const sync = syncRef.current;
      const overtaken = sync?.userEdited() ?? null;
      // Bound now: the text belongs to the document shown while it was typed, whenever it goes.
      const { docId: owner, onChange, onOvertaken } = latest.current;
      reporter.edited(
        doc,
        owner,
        (text) => {
          sync?.reported(text);
          onChange(text);
        },
        typed,
        change,
        pressedAt,
      );
      if (overtaken !== null) {
        // Which text wins is decided on the edited one.
        reporter.flush();
        onOvertaken?.(overtaken);
      }
    },
    [reporter],
  );

  // One view per mount; another document gets a new state in the same view.
  useLayoutEffect(() => {
    const { docId: shown, value: text, options: initial } = latest.current;
    const view = new EditorView({
      parent: containerRef.current!,
      state: createSourceEditorState(text, initial, reportUserChange),
    });
    const sync = new OutsideTextSync(view, text);
    viewRef.current = view;
    syncRef.current = sync;
    shownDocRef.current = shown;
    // Saves, closes, questions and the host read the document through its owner; they first
    // take over what the editor has not handed over yet.
    const unregister = registerPendingEdits(() => reporter.flush());
    return () => {
      unregister();
      reporter.flush();
      sync.dispose();
      view.destroy();
      viewRef.current = null;
      syncRef.current = null;
    };
  }, [reportUserChange, reporter]);

  useLayoutEffect(() => {
    const view = viewRef.current;
    const sync = syncRef.current;
    if (!view || !sync) return;
    if (shownDocRef.current !== docId) {
      reporter.forgetText();
      shownDocRef.current = docId;
      // A new state rather than a new text: undo must never bring back another document's text.
      view.setState(createSourceEditorState(value, latest.current.options, reportUserChange));
      sync.reset(value);
      view.scrollDOM.scrollTop = 0;
      return;
    }
    sync.offer(value);
  }, [docId, value, reportUserChange, reporter]);

  useLayoutEffect(() => {
    const view = viewRef.current;
    if (!view) return;
    const effects = reconfigureEffects(view.state, options);
    if (effects.length > 0) view.dispatch({ effects });
  }, [options]);

  const handle = useMemo<SourceEditorHandle>(() => {
    const edit = (spec: (state: EditorState) => TransactionSpec) => {
      const view = viewRef.current;
      if (!view) return;
      view.dispatch(spec(view.state));
      view.focus();
    };
    return {
      scrollToLine: (line) => edit((state) => scrollToLineSpec(state, line)),
      getScroller: () => viewRef.current?.scrollDOM ?? null,
      insertAtCursor: (text) => edit((state) => insertAtCursorSpec(state, text)),
      wrapSelection: (before, after, placeholder = "") =>
        edit((state) => wrapSelectionSpec(state, before, after, placeholder)),
      toggleLinePrefix: (prefix) => edit((state) => toggleLinePrefixSpec(state, prefix)),
      insertBlock: (text) => edit((state) => insertBlockSpec(state, text)),
      focus: () => viewRef.current?.focus(),
      getView: () => viewRef.current,
    };
  }, []);

  useImperativeHandle(ref, () => handle, [handle]);

  const classes = [styles.sourceEditor, focusMode ? styles.focus : null, className].filter(Boolean).join(" ");
  return <div ref={containerRef} className={classes} />;
}
