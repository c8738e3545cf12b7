import { useCallback, useEffect, useRef, type SyntheticEvent } from "react";
import { MarkdownPreview } from "../preview/MarkdownPreview";
import { scrollToSlug } from "../preview/previewScroll";
import { toggleRenderedTask } from "../preview/toggleTaskAtLine";
import { isDirty, useDocumentStore, type DocumentRecord, type ViewMode } from "../stores/documentStore";
import { useEditorBridge } from "../stores/editorBridge";
import { takeEditorFocusRequest } from "../stores/editorFocus";
import { flushPendingEdits } from "../stores/pendingEdits";
import { parentDirOf } from "../workspace/paths";
import { SourceEditor, type SourceEditorHandle } from "./SourceEditor";
import { editorTextOf, withLineEndingsOf } from "./lineEndings";
import { FormattingToolbar } from "./formatting/FormattingToolbar";
import { LazyWysiwygEditor } from "./live/LazyWysiwygEditor";
import { DocumentToolbar } from "./pane/DocumentToolbar";
import { paneLayoutOf } from "./pane/paneLayout";
import { startScrollSync } from "./pane/scrollSync";
import { SplitView } from "./pane/SplitView";
import styles from "./EditorPane.module.css";

/** How long a jump to a line or heading keeps the scroll sync still. */
const JUMP_SETTLE_MS = 900;

/** Inputs of {@link EditorPane}. */
export interface EditorPaneProps {
  /** The active document. */
  doc: DocumentRecord;
  /** Saves the active document. */
  onSave: () => void;
  /** Reports a failure to the person (the window's toast). */
  notifyError: (message: string) => void;
  /**
   * Asks the person about a document whose file changed on disk while they were typing: the
   * text read from disk reached the editor only after a keystroke made on the older text.
   */
  onConflict?: (record: DocumentRecord) => void;
  /** The export flows; each entry of the export menu stays disabled while its flow is missing. */
  onExportHtml?: () => void;
  onExportPdf?: () => void;
  onExportDocx?: () => void;
}

/**
 * The main area for the active document: its toolbar over the content in the document's view
 * mode (source alone, source beside the preview, or the live editor). While shown it registers
 * the editor bridge, whose operations reach whichever source editor and preview it shows at the
 * time of the call; in split mode it keeps the two scrolled alike.
 */
export function EditorPane({
  doc,
  onSave,
  notifyError,
  onConflict,
  onExportHtml,
  onExportPdf,
  onExportDocx,
}: EditorPaneProps) {
  const source = useRef<SourceEditorHandle>(null);
  const preview = useRef<HTMLDivElement>(null);
  const layout = paneLayoutOf(doc.mode);
  const docId = doc.id;

  // Until this moment the scroll sync stands still: a jump places the source and the preview
  // each at its own target, and the preview's smooth scroll takes a while to arrive.
  const syncPausedUntil = useRef(0);
  const pauseSync = () => {
    syncPausedUntil.current = performance.now() + JUMP_SETTLE_MS;
  };

  // After a jump inside the preview (an in-page link) the source follows the preview but does
  // not lead it, until the person acts outside the preview: the source editor's own corrections
  // of its position would otherwise move the preview off the link's target.
  const previewLeads = useRef(false);
  const releasePreviewLead = (event: SyntheticEvent) => {
    if (!preview.current?.contains(event.target as Node)) previewLeads.current = false;
  };

  useEffect(() => {
    useEditorBridge.getState().register({
      scrollToLine: (line) => {
        previewLeads.current = false;
        pauseSync();
        source.current?.scrollToLine(line);
      },
      scrollToSlug: (slug) => {
        pauseSync();
        if (preview.current) scrollToSlug(preview.current, slug);
      },
      insertText: (text) => source.current?.insertAtCursor(text),
    });
    return () => useEditorBridge.getState().clear();
  }, []);

  // A document just made or opened takes the keyboard; switching tabs leaves it where it is.
  useEffect(() => {
    if (layout !== "wysiwyg" && takeEditorFocusRequest(docId)) source.current?.focus();
  }, [docId, layout]);

  useEffect(() => {
    if (layout !== "split") return;
    previewLeads.current = false;
    return startScrollSync(
      () => source.current?.getScroller() ?? null,
      () => preview.current,
      () => performance.now() < syncPausedUntil.current,
      () => previewLeads.current,
    );
  }, [docId, layout]);

  // The editors see every line ending as "\n"; the document keeps the file's own endings. The
  // last text an editor reported is remembered beside what the store made of it, so that the
  // editor is handed back the very string it reported and never takes it for an outside change.
  const lastReport = useRef({ stored: "", shown: "" });
  // Flows run after the render that made them, so they read the document as the store holds it now.
  const currentDoc = useCallback(
    () => useDocumentStore.getState().documents.find((record) => record.id === docId),
    [docId],
  );
  const editorValue = lastReport.current.stored === doc.content ? lastReport.current.shown : editorTextOf(doc.content);
  // The preview hears of each new text as the store takes it, so that its renderer starts while
  // the window still redraws everything else that shows the text. Each listener hears only the
  // texts of the document it was shown for: a text can reach its document after another one
  // took the pane.
  const textListeners = useRef(new Set<{ docId: string; listener: (text: string) => void }>());
  const subscribeText = useCallback(
    (listener: (text: string) => void) => {
      const entry = { docId, listener };
      textListeners.current.add(entry);
      return () => void textListeners.current.delete(entry);
    },
    [docId],
  );
  const setContent = useCallback(
    (text: string) => {
      const current = currentDoc();
      if (!current) return;
      const stored = withLineEndingsOf(current.content, text);
      lastReport.current = { stored, shown: text };
      useDocumentStore.getState().setContent(docId, stored);
      for (const entry of textListeners.current) if (entry.docId === docId) entry.listener(stored);
    },
    [docId, currentDoc],
  );
  const latestConflict = useRef(onConflict);
  latestConflict.current = onConflict;
  // Only a text that came from disk makes a conflict; the document then holds the person's
  // text with the disk's as its saved text, and nothing is written until they have answered.
  const overtaken = useCallback(
    (outside: string) => {
      const current = currentDoc();
      if (current && current.path !== null && editorTextOf(current.savedContent) === outside && isDirty(current)) {
        latestConflict.current?.(current);
      }
    },
    [currentDoc],
  );
  const setMode = useCallback(
    (mode: ViewMode) => useDocumentStore.getState().setMode(docId, mode),
    [docId],
  );
  // A click on a page that is older than the document's text is dropped: its line number may
  // name another line by now.
  const toggleTask = useCallback(
    (line: number, renderedText: string) => {
      // Decided on the latest keystroke: the editor may not have handed it over yet.
      flushPendingEdits();
      const current = currentDoc();
      const toggled = current ? toggleRenderedTask(current.content, renderedText, line) : null;
      if (toggled !== null) setContent(toggled);
    },
    [currentDoc, setContent],
  );

  const editor = (
    <SourceEditor ref={source} docId={docId} value={editorValue} onChange={setContent} onOvertaken={overtaken} />
  );

  return (
    <section className={styles.pane}>
      <DocumentToolbar
        doc={{ ...doc, mode: layout }}
        dirty={isDirty(doc)}
        onModeChange={setMode}
        onSave={onSave}
        onExportHtml={onExportHtml}
        onExportPdf={onExportPdf}
        onExportDocx={onExportDocx}
      />
      {layout !== "wysiwyg" && <FormattingToolbar handle={source} />}
      <div
        className={styles.content}
        onPointerDownCapture={releasePreviewLead}
        onWheelCapture={releasePreviewLead}
        onKeyDownCapture={releasePreviewLead}
      >
        {layout === "source" && editor}
        {layout === "split" && (
          <SplitView
            left={editor}
            right={
              <MarkdownPreview
                // One preview per document: a page, its task boxes and its scroll position
                // never carry over to the next document.
                key={docId}
                ref={preview}
                content={doc.content}
                subscribeText={subscribeText}
                basePath={doc.path !== null ? parentDirOf(doc.path) : undefined}
                onToggleTask={toggleTask}
                onFragmentJump={() => {
                  previewLeads.current = true;
                }}
              />
            }
          />
        )}
        {layout === "wysiwyg" && (
          <div className={styles.live} data-testid="live-area">
            {/* Keyed by document, so every document gets an editor of its own. */}
            <LazyWysiwygEditor
              key={docId}
              docId={docId}
              value={editorValue}
              documentPath={doc.path}
              onChange={setContent}
              notifyError={notifyError}
            />
          </div>
        )}
      </div>
    </section>
  );
}
