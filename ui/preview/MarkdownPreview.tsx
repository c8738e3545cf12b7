import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type Ref } from "react";
import { RenderGuard } from "../components/RenderGuard";
import { text } from "../text/catalogue";
import { createPreviewOverrides } from "./previewOverrides";
import { BlockList, blockComponents } from "./blocks/PageBlocks";
import { WindowedPage } from "./blocks/WindowedPage";
import { openRenderSession, type RenderedPage, type RenderSession } from "./blocks/renderClient";
import styles from "./MarkdownPreview.module.css";

/** Inputs of {@link MarkdownPreview}. */
export interface MarkdownPreviewProps {
  /** The document's whole Markdown text, front matter included. */
  content: string;
  /**
   * Folder of the document's file ("/" separators, no trailing separator), against which
   * relative image sources load. Absent for a document that was never saved.
   */
  basePath?: string | null;
  /** The document's file; its folder stands in for `basePath` when that is not given. */
  documentPath?: string | null;
  /**
   * Called with the 1-based source line of a task box the user clicked, and the text the page
   * that holds the box was rendered from (which may be older than `content`).
   */
  onToggleTask?: (line: number, renderedText: string) => void;
  /** Told just before an in-page link (a fragment, a footnote) moves the preview. */
  onFragmentJump?: () => void;
  /**
   * Tells the preview of each new text of the document as soon as it is made, before it comes
   * as `content` with the next render of the window: the page is rendered from it meanwhile.
   */
  subscribeText?: (listener: (text: string) => void) => () => void;
  /** Receives the scroll container, for synchronised scrolling and `scrollToSlug`. */
  ref?: Ref<HTMLDivElement>;
}

/**
 * The rendered, read-only page of a Markdown document inside its own scroll container. Holds no
 * state of the document: the page is rebuilt from `content` whenever the text changes. A newly
 * shown preview starts blank and renders its first page in the background, so showing it never
 * waits for a slow page. Owners show one preview per document (keyed by it), so a page never
 * outlives the document it was rendered from.
 */
export function MarkdownPreview({
  content,
  subscribeText,
  basePath,
  documentPath,
  onToggleTask,
  onFragmentJump,
  ref,
}: MarkdownPreviewProps) {
  const folder = basePath ?? (documentPath ? folderOf(documentPath) : undefined);

  // Owners tend to pass a fresh callback on every render; reading it through a ref keeps the
  // override table (and with it every rendered element) stable while the text is unchanged.
  const latestToggle = useRef(onToggleTask);
  const latestJump = useRef(onFragmentJump);
  useLayoutEffect(() => {
    latestToggle.current = onToggleTask;
    latestJump.current = onFragmentJump;
  });
  const canToggle = onToggleTask !== undefined;

  // The text of the page on the screen: a box belongs to it, not to a newer text still rendering.
  const renderedText = useRef<string | null>(null);

  const scroller = useRef<HTMLDivElement | null>(null);
  const components = useMemo(
    () =>
      createPreviewOverrides({
        basePath: folder,
        toggleTask: canToggle
          ? (line) => {
              if (renderedText.current !== null) latestToggle.current?.(line, renderedText.current);
            }
          : undefined,
        scroller,
        onFragmentJump: () => latestJump.current?.(),
      }),
    [folder, canToggle],
  );

  const pageComponents = useMemo(() => blockComponents(components), [components]);
  const { page, want } = useRenderedPage(content, subscribeText);
  renderedText.current = page.text;

  const attach = useCallback(
    (element: HTMLDivElement | null) => {
      scroller.current = element;
      if (typeof ref === "function") ref(element);
      else if (ref) ref.current = element;
    },
    [ref],
  );

  const notice = <p className={styles.renderNotice}>{text.errors.renderFailed}</p>;
  return (
    <div ref={attach} className={classNames(styles.preview)}>
      {/* Busy while a first page is still being rendered (long documents show it as it comes). */}
      <article className={classNames(styles.markdownBody, "markdown-body")} aria-busy={!page.complete}>
        {/* A document too deep or too slow for the rendering chain takes down its own page
            only; the next change of the text tries again. */}
        {page.failed ? (
          notice
        ) : (
          // Drawing only the blocks in view is the page's own work, not the document's: should
          // it fail, the page is drawn whole instead, and only a page that cannot be drawn at
          // all shows the notice.
          <RenderGuard
            retryKey={page}
            fallback={
              <RenderGuard retryKey={page} fallback={notice}>
                <BlockList blocks={page.blocks} components={pageComponents} />
              </RenderGuard>
            }
          >
            <WindowedPage
              blocks={page.blocks}
              components={pageComponents}
              scroller={scroller}
              text={page.text}
              onWant={page.lazy ? want : undefined}
            />
          </RenderGuard>
        )}
      </article>
    </div>
  );
}

const EMPTY_PAGE: RenderedPage = { blocks: [], text: null, failed: false, complete: false };

// The page of `content`, rendered away from the page's thread where it can be: it follows the
// text as soon as a rendering is ready, and a text that changes meanwhile is rendered instead.
function useRenderedPage(
  content: string,
  subscribeText?: (listener: (text: string) => void) => () => void,
): { page: RenderedPage; want: (from: number, to: number) => void } {
  const [page, setPage] = useState(EMPTY_PAGE);
  const session = useRef<RenderSession | null>(null);
  useEffect(() => {
    const opened = openRenderSession(setPage);
    session.current = opened;
    return () => {
      opened.close();
      session.current = null;
    };
  }, []);
  useEffect(() => {
    session.current?.render(content);
  }, [content]);
  // The same text again as `content` is not rendered twice.
  useEffect(() => subscribeText?.((text) => session.current?.render(text)), [subscribeText]);
  const want = useCallback((from: number, to: number) => session.current?.want(from, to), []);
  return { page, want };
}

// The folder of a file path, written with "/"; empty for a bare name or a file in the root.
function folderOf(path: string): string {
  const normalised = path.replaceAll("\\", "/");
  const slash = normalised.lastIndexOf("/");
  return slash <= 0 ? "" : normalised.slice(0, slash);
}

function classNames(...names: Array<string | undefined>): string {
  return names.filter(Boolean).join(" ");
}
