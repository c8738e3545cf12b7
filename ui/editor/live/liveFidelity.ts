// What the live editor is given of a document, and how its Markdown becomes the document's text
// again without changing anything the person did not change.
import { joinFrontMatter, splitFrontMatter } from "./frontMatter";
import { createSourceKeeper } from "./sourceKeeper";

/** A document's text on its way into the live editor and back. */
export interface LiveText {
  /** The Markdown the editor is given: the document without its front matter. */
  readonly editorText: string;
  /** Takes the editor's own writing of `editorText`, read once the editor is built. */
  start(baseline: string): void;
  /**
   * The document's text for the editor's Markdown: the front matter as it was, then the
   * original source of every block the person did not change.
   */
  documentText(markdown: string): string;
}

/** Prepares `text` for a live editing session. */
export function createLiveText(text: string): LiveText {
  const { frontMatter, body } = splitFrontMatter(text);
  let keep = (markdown: string) => markdown;
  return {
    editorText: body,
    start(baseline) {
      keep = createSourceKeeper(body, baseline);
    },
    documentText(markdown) {
      let kept = markdown;
      try {
        kept = keep(markdown);
      } catch {
        // Keeping the original source is a refinement; the editor's own writing is still the
        // person's document.
      }
      return joinFrontMatter(frontMatter, kept);
    },
  };
}
