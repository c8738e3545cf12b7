import { lazy, Suspense, type ReactNode } from "react";
import styles from "./App.module.css";

// The editor pane brings the source editor and the whole rendering chain, by far the most of the
// interface's code; a window without a document never needs them, so they are fetched and
// compiled only when the first document is shown.
/** Fetches the editor pane's code; once is enough, later calls share the first fetch. */
export const preloadEditorPane = () => import("../editor/EditorPane");

/** The editor pane, fetched on first use; render it inside an {@link EditorPaneBoundary}. */
export const LazyEditorPane = lazy(() => preloadEditorPane().then((module) => ({ default: module.EditorPane })));

/**
 * Holds back `children` (the tab bar and the pane) until the pane's code has arrived, so that a
 * first document appears with its tab and its editor at once; the place stays empty until then.
 */
export function EditorPaneBoundary({ children }: { children: ReactNode }) {
  return <Suspense fallback={<div className={styles.empty} />}>{children}</Suspense>;
}
