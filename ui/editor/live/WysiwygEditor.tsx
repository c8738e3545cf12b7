import { useLayoutEffect, useRef, useState } from "react";
import "@milkdown/crepe/theme/common/style.css";
import "@milkdown/crepe/theme/classic.css";
import { registerPendingEdits } from "../../stores/pendingEdits";
import { liveImageOptions } from "./liveImages";
import { startLiveSession, type LiveSession } from "./liveSession";
import styles from "./WysiwygEditor.module.css";

/** Inputs of {@link WysiwygEditor}. */
export interface WysiwygEditorProps {
  /** Identifies the document; another id starts a new editor with `value`. */
  docId: string;
  /** The document's current text. A text the editor did not report starts a new editor with it. */
  value: string;
  /** The document's path, null while it is untitled; pasted images are saved beside it. */
  documentPath: string | null;
  /** Receives the whole document as Markdown after every change made in the editor. */
  onChange(markdown: string): void;
  /** Shows a catalogue text, e.g. when an image is pasted into an untitled document. */
  notifyError(message: string): void;
}

/**
 * The live editor: the document edited as formatted text. It starts from `value`, reports every
 * change as the whole document in Markdown through the most recent `onChange`, and starts over
 * whenever `value` becomes a text it did not report (a reload from disk, a replace across the
 * folder), so it never writes back a text older than the document's. Pasted, dropped and
 * uploaded images are saved into the "assets" folder beside the document.
 */
export function WysiwygEditor({ docId, value, documentPath, onChange, notifyError }: WysiwygEditorProps) {
  const containerRef = useRef<HTMLDivElement>(null);
  // The editor outlives renders and reads these when it needs them, so new callbacks on each
  // render neither rebuild it nor go stale.
  const latest = useRef({ value, documentPath, onChange, notifyError });
  // The text the document has as far as the editor knows: what it started from or last reported.
  const known = useRef(value);
  // Set when an outside text replaces the editor: its unreported typing is older and is dropped.
  const discardPending = useRef(false);
  const [generation, setGeneration] = useState(0);

  // Declared first: the effect below reads the props of this render.
  useLayoutEffect(() => {
    latest.current = { value, documentPath, onChange, notifyError };
  });

  // Layout effects, so that the clean-up of one document's editor still reports to that
  // document's `onChange`, before the props of the next render are stored.
  useLayoutEffect(() => {
    const text = latest.current.value;
    known.current = text;
    const session: LiveSession = startLiveSession(containerRef.current!, {
      text,
      className: styles.surface,
      images: liveImageOptions({
        documentPath: () => latest.current.documentPath,
        notifyError: (message) => latest.current.notifyError(message),
      }),
      onMarkdown: (markdown) => {
        known.current = markdown;
        latest.current.onChange(markdown);
      },
    });
    // Saves, closes and questions read the document through the store; they first take over
    // what the editor has not reported yet.
    const unregister = registerPendingEdits(() => session.flush());
    return () => {
      unregister();
      session.stop(!discardPending.current);
      discardPending.current = false;
    };
  }, [docId, generation]);

  // Checked after every render rather than when `value` changes: a reported text and an
  // outside one can reach the same render, and then `value` may equal the previous one while
  // the editor holds something else.
  useLayoutEffect(() => {
    if (value === known.current) return;
    discardPending.current = true;
    setGeneration((count) => count + 1);
  });

  return <div ref={containerRef} className={styles.wysiwyg} />;
}
