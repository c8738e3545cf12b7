import { lazy, Suspense } from "react";
import type { WysiwygEditorProps } from "./WysiwygEditor";
import styles from "./LazyWysiwygEditor.module.css";

// The rich-text editor and everything it brings (ProseMirror, its own code editor setup, KaTeX)
// is by far the largest part of the interface and many sessions never use it, so it is fetched
// the first time the live mode is shown.
const WysiwygEditor = lazy(() =>
  import("./WysiwygEditor").then(
    (module) => ({ default: module.WysiwygEditor }),
    // The module is one of the application's own files, so this is not expected to happen; the
    // area then stays empty rather than taking the whole window down with it.
    () => ({ default: NoLiveEditor }),
  ),
);

function NoLiveEditor() {
  return <div className={styles.loading} />;
}

function LiveEditorLoading() {
  return (
    <div className={styles.loading} aria-busy="true">
      …
    </div>
  );
}

/**
 * The live editor ({@link WysiwygEditorProps} are its inputs), fetched on first use; until it
 * has arrived the place shows a centred "…".
 */
export function LazyWysiwygEditor(props: WysiwygEditorProps) {
  return (
    <Suspense fallback={<LiveEditorLoading />}>
      <WysiwygEditor {...props} />
    </Suspense>
  );
}
