// One live editor from creation to destruction. Building the editor is asynchronous and cannot
// be interrupted, so a session stopped while it builds finishes building first and is destroyed
// right after; destroying it earlier would leave a second editor behind (React mounts every
// effect twice in development).
import { Crepe, CrepeFeature } from "@milkdown/crepe";
import { setCodeMirrorTheme } from "@milkdown/crepe/feature/code-mirror";
import { codeBlockTheme } from "./codeBlockTheme";
import { setHoldsPendingEdits } from "../../stores/pendingEdits";
import { createLiveText } from "./liveFidelity";
import { withoutUnsavedImages, type LiveImageOptions } from "./liveImages";

/** What a live editing session starts from and reports to. */
export interface LiveSessionOptions {
  /** The Markdown the editor starts with; read once. */
  text: string;
  /** Where the editor's images are stored and how they are displayed. */
  images: LiveImageOptions;
  /** Receives the whole document as Markdown after every change made in the editor. */
  onMarkdown(markdown: string): void;
  /** Added to the element the editor is built in. */
  className?: string;
}

/** A running live editing session. */
export interface LiveSession {
  /**
   * Reports at once a change the user made that the editor has not reported yet (it reports
   * after a short pause in typing), so that whoever reads the document next sees it.
   */
  flush(): void;
  /**
   * Takes the editor off the page and destroys it (once it has finished building). With
   * `flush`, a change the user made that the editor has not reported yet (it reports after a
   * short pause in typing) is reported first; without it, that change is dropped.
   */
  stop(flush: boolean): void;
}

/** The one setting of the base editor's uploader that is changed here. */
interface UploadSettings {
  uploader: (...args: never[]) => Promise<unknown>;
}

/** The parts of the rich-text view and its transactions that the session looks at. */
interface TransactionLike {
  docChanged: boolean;
  getMeta(key: string): unknown;
}
interface ViewLike {
  state: { apply(tr: TransactionLike): unknown };
  updateState(state: unknown): void;
}
interface ViewOptions {
  dispatchTransaction?: (this: ViewLike, tr: TransactionLike) => void;
}

/**
 * Builds a live editor inside a new element appended to `container`, starting from
 * `options.text`, and reports its changes to `options.onMarkdown` once it is built. A failure
 * while building is swallowed and leaves `container` without an editor.
 */
export function startLiveSession(container: HTMLElement, options: LiveSessionOptions): LiveSession {
  const { text, images, onMarkdown, className } = options;
  // Each session has its own element, so a stopped editor leaves the page at once, even while
  // it still builds and a new one is already being built beside it.
  const root = container.ownerDocument.createElement("div");
  if (className) root.className = className;
  container.append(root);

  // Front matter stays out of the editor, and what the editor rewrites without being asked is
  // given back its original source.
  const live = createLiveText(text);
  const crepe = new Crepe({
    root,
    defaultValue: live.editorText,
    featureConfigs: { [CrepeFeature.ImageBlock]: images },
  });
  let state: "building" | "ready" | "failed" | "stopped" = "building";
  // The Markdown the document last had as far as the owner knows: the editor's own writing of
  // the starting text, then each reported text.
  let reported = "";
  // Whether the user changed the document since the last report. The editor also rewrites its
  // document by itself (list labels, heading ids), outside the undo history and without
  // reporting it; that alone must not count as a change when the session stops.
  let unreported = false;
  // Identifies this session among the editors that hold unreported edits.
  const holder = {};
  const markUnreported = (value: boolean) => {
    unreported = value;
    setHoldsPendingEdits(holder, value);
  };
  const report = (markdown: string) => {
    reported = markdown;
    markUnreported(false);
    onMarkdown(markdown);
  };
  // Reads the editor's whole text now and reports it when the user changed it since the last report.
  const reportPending = () => {
    if (state !== "ready" || !unreported) return;
    let markdown = reported;
    try {
      markdown = live.documentText(crepe.getMarkdown());
    } catch {
      // Nothing more can be read from a broken editor; what it reported stands.
    }
    if (markdown !== reported) report(markdown);
    else markUnreported(false);
  };

  crepe.editor.config((ctx) => {
    // Set before the first code block is drawn; the library's default is a dark theme in both
    // of the application's themes.
    setCodeMirrorTheme(codeBlockTheme)(ctx);
    // Pasted and dropped files go through the base editor's uploader, which would turn an image
    // that was not stored into an empty image block. Slices are addressed by name so that no
    // second copy of the editor's packages is needed to reach them.
    ctx.update<UploadSettings, "uploadConfig">("uploadConfig", (settings) => ({
      ...settings,
      uploader: withoutUnsavedImages(settings.uploader),
    }));
    // Lists come back with "-" markers, as people most often write them, so a visit to the live
    // mode does not rewrite every bullet of a document.
    ctx.update<Record<string, unknown>, "remarkStringifyOptions">("remarkStringifyOptions", (options) => ({
      ...options,
      bullet: "-",
    }));
    // The view's own way of applying a transaction, noting the changes the editor's Markdown
    // notification counts as edits.
    ctx.update<ViewOptions, "editorViewOptions">("editorViewOptions", (options) => ({
      ...options,
      dispatchTransaction(tr) {
        if (tr.docChanged && tr.getMeta("addToHistory") !== false) markUnreported(true);
        this.updateState(this.state.apply(tr));
      },
    }));
  });

  crepe.create().then(
    () => {
      if (state === "stopped") {
        void crepe.destroy().catch(() => undefined);
        return;
      }
      state = "ready";
      const baseline = crepe.getMarkdown();
      live.start(baseline);
      reported = live.documentText(baseline);
      crepe.on((listener) => {
        listener.markdownUpdated((_ctx, written) => {
          if (state !== "ready") return;
          const markdown = live.documentText(written);
          // The editor also tidies its own document (a trailing paragraph after a list, list
          // labels) without anyone typing; reporting that would rewrite a file nobody edited.
          if (!unreported) {
            reported = markdown;
            return;
          }
          report(markdown);
        });
      });
    },
    () => {
      // An editor that failed to build cannot be destroyed either: it never leaves its
      // building state.
      if (state === "building") state = "failed";
      root.remove();
    },
  );

  return {
    flush: reportPending,
    stop(flush) {
      if (state === "stopped") return;
      if (flush) reportPending();
      const wasReady = state === "ready";
      state = "stopped";
      setHoldsPendingEdits(holder, false);
      root.remove();
      if (wasReady) void crepe.destroy().catch(() => undefined);
    },
  };
}
