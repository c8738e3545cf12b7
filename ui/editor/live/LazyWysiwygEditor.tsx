import { lazy, Suspense } from "react";
import type { WysiwygEditorProps } from "./WysiwygEditor";
import styles from "./LazyWysiwygEditor.module.css";

// The rich-text editor and everything it brings (ProseMirror, its own code editor setup, KaTeX)
// is by far the largest part of the interface and many sessions never use it, so it is fetched
// the first time the live mode is shown.
// The module is part of the application's own files, so failing to fetch it is not expected to
// pass; the area then stays empty rather than taking the whole window down with it.
const WysiwygEditor = lazy(() =>
  import("./WysiwygEditor").then(
    (module) => ({ default: module.WysiwygEditor }),
    () => ({ default: NoLiveEditor }),
  ),
);

function NoLiveEditor() {
  return <div className={styles.loading} />;
}

/** Shows a centred "…" while the live editor is fetched the first time. */
export function LiveEditorLoading() {
  return (
    <div className={styles.loading} aria-busy="true">
      …
    </div>
  );
}

/**
 * The live editor ({@link WysiwygEditorProps} are its inputs), fetched on first use; until it
 * has arrived the place shows {@link LiveEditorLoading}.
 */
export function LazyWysiwygEditor(props: WysiwygEditorProps) {
  return (
    <Suspense fallback={<LiveEditorLoading />}>
      <WysiwygEditor {...props} />
    </Suspense>
  );
}
