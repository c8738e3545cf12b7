import { useState, type ComponentProps, type JSX, type MouseEvent, type RefObject } from "react";
import type { Components, ExtraProps } from "react-markdown";
import { isHosted, openWithSystem } from "../bridge";
import { PreviewCode } from "./diagrams/PreviewCode";
import { followFragmentLink } from "./previewScroll";
import { imageSourceCandidates } from "./resolveImageSource";
import styles from "./MarkdownPreview.module.css";

/** What the element overrides of the preview depend on. */
export interface PreviewOverrideOptions {
  /** Folder of the document's file, for relative image sources; absent while unsaved. */
  basePath: string | null | undefined;
  /** Called with the task box's 1-based source line; absent makes task boxes read-only. */
  toggleTask: ((line: number) => void) | undefined;
  /** The preview's scroll container, for in-page links. */
  scroller: RefObject<HTMLElement | null>;
  /** Told just before an in-page link moves the preview. */
  onFragmentJump?: () => void;
}

type Props<Tag extends keyof JSX.IntrinsicElements> = ComponentProps<Tag> & ExtraProps;

/**
 * The element overrides of the preview: links leave the application (or jump inside the page),
 * images load from the document's folder, task boxes edit the source, mermaid blocks become
 * diagrams. Build the table only when
 * an option changes: a new table makes every element of the page render again.
 */
export function createPreviewOverrides({ basePath, toggleTask, scroller, onFragmentJump }: PreviewOverrideOptions): Components {
  function PreviewLink({ node: _node, href, ...rest }: Props<"a">) {
    const onClick = (event: MouseEvent<HTMLAnchorElement>) => {
      // The web view must never navigate away from the application's own page.
      event.preventDefault();
      if (!href) return;
      if (href.startsWith("#")) {
        if (scroller.current) followFragmentLink(scroller.current, href, onFragmentJump);
      } else if (isHosted()) {
        openWithSystem(href).catch(() => {
          // The system had no handler for it; there is nothing the preview could add.
        });
      } else {
        window.open(href, "_blank", "noopener");
      }
    };
    // A target the URL filter emptied stays plain text instead of a link to this page.
    return <a {...rest} href={href || undefined} onClick={onClick} />;
  }

  function PreviewImage({ node: _node, src, alt, ...rest }: Props<"img">) {
    const sources = typeof src === "string" ? imageSourceCandidates(src, basePath) : [""];
    // A new source starts over at its first candidate.
    return <FallbackImage key={sources.join("\n")} {...rest} sources={sources} alt={alt ?? ""} />;
  }

  function PreviewInput({ node: _node, type, checked, ...rest }: Props<"input">) {
    if (type === "checkbox" && toggleTask) {
      const line = sourceLineOf(rest["data-line" as keyof typeof rest]);
      return (
        <input
          type="checkbox"
          className={styles.taskCheckbox}
          // Controlled by the text: the box changes only when the edited text comes back.
          checked={checked === true}
          disabled={line === null}
          data-line={line ?? undefined}
          onChange={() => {
            if (line !== null) toggleTask(line);
          }}
        />
      );
    }
    return <input {...rest} type={type} checked={checked} readOnly />;
  }

  function PreviewTable({ node: _node, ...rest }: Props<"table">) {
    // The wrapper scrolls a table that is wider than the column; the table itself fills it.
    return (
      <div className={styles.tableScroll}>
        <table {...rest} />
      </div>
    );
  }

  return { a: PreviewLink, code: PreviewCode, img: PreviewImage, input: PreviewInput, table: PreviewTable };
}

/** An image that moves on to the next of its `sources` each time one fails to load. */
function FallbackImage({ sources, ...rest }: ComponentProps<"img"> & { sources: string[] }) {
  const [index, setIndex] = useState(0);
  return (
    <img
      {...rest}
      src={sources[index] || undefined}
      onError={() => {
        if (index + 1 < sources.length) setIndex(index + 1);
      }}
    />
  );
}

/** The whole number a `data-line` attribute holds, or null when it holds anything else. */
export function sourceLineOf(value: unknown): number | null {
  const text = typeof value === "number" ? String(value) : value;
  return typeof text === "string" && /^\d+$/.test(text) ? Number.parseInt(text, 10) : null;
}
