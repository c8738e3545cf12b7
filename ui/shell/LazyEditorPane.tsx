import { lazy, Suspense, type ComponentProps } from "react";
import styles from "./App.module.css";

// The editor pane brings the source editor and the whole rendering chain, by far the most of the
// interface's code; a window without a document never needs them, so they are fetched and
// compiled only when the first document is shown.
const EditorPane = lazy(() => import("../editor/EditorPane").then((module) => ({ default: module.EditorPane })));

/** The editor pane ({@link EditorPane}'s inputs), fetched on first use; the place stays empty until then. */
export function LazyEditorPane(props: ComponentProps<typeof EditorPane>) {
  return (
    <Suspense fallback={<div className={styles.empty} />}>
      <EditorPane {...props} />
    </Suspense>
  );
}
