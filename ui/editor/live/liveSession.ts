// One live editor from creation to destruction. Building the editor is asynchronous and cannot
// be interrupted, so a session stopped while it builds finishes building first and is destroyed
// right after; destroying it earlier would leave a second editor behind (React mounts every
// effect twice in development).
import { Crepe, CrepeFeature } from "@milkdown/crepe";
import { setCodeMirrorTheme } from "@milkdown/crepe/feature/code-mirror";
import { codeBlockTheme } from "./codeBlockTheme";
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
   * Takes the editor off the page and destroys it (once it has finished building). With
   * `flush`, a change the editor has not reported yet (it reports after a short pause in
   * typing) is reported first; without it, that change is dropped.
   */
  stop(flush: boolean): void;
}

/** The one setting of the base editor's uploader that is changed here. */
interface UploadSettings {
  uploader: (...args: never[]) => Promise<unknown>;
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

  const crepe = new Crepe({
    root,
    defaultValue: text,
    featureConfigs: { [CrepeFeature.ImageBlock]: images },
  });
  // Pasted and dropped files go through the base editor's uploader, which would turn an image
  // that was not stored into an empty image block. The slice is addressed by name so that no
  // second copy of the editor's packages is needed to reach it.
  crepe.editor.config((ctx) => {
    // Set before the first code block is drawn; the library's default is a dark theme in both
    // of the application's themes.
    setCodeMirrorTheme(codeBlockTheme)(ctx);
    ctx.update<UploadSettings, "uploadConfig">("uploadConfig", (settings) => ({
      ...settings,
      uploader: withoutUnsavedImages(settings.uploader),
    }));
  });

  let state: "building" | "ready" | "failed" | "stopped" = "building";
  // The Markdown the document last had as far as the owner knows: the editor's own writing of
  // the starting text, then each reported text.
  let reported = "";

  crepe.create().then(
    () => {
      if (state === "stopped") {
        void crepe.destroy().catch(() => undefined);
        return;
      }
      state = "ready";
      reported = crepe.getMarkdown();
      crepe.on((listener) => {
        listener.markdownUpdated((_ctx, markdown) => {
          if (state !== "ready") return;
          reported = markdown;
          onMarkdown(markdown);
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
    stop(flush) {
      const wasReady = state === "ready";
      if (state === "stopped") return;
      state = "stopped";
      root.remove();
      if (!wasReady) return;
      if (flush) {
        let markdown = reported;
        try {
          markdown = crepe.getMarkdown();
        } catch {
          // Nothing more can be read from a broken editor; what it reported stands.
        }
        if (markdown !== reported) onMarkdown(markdown);
      }
      void crepe.destroy().catch(() => undefined);
    },
  };
}
