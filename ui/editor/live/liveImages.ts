// How the live editor treats image files. Left to itself it refers to a pasted, dropped or
// uploaded image by an in-memory "blob:" address that is gone after a restart; here the file is
// saved beside the document like an image pasted into the source editor, and the Markdown gets
// the relative reference.
import { isHosted } from "../../bridge";
import { resolveImageSource } from "../../preview/resolveImageSource";
import { parentDirOf } from "../../workspace/paths";
import { savePastedImage } from "../../workspace/pastedImages";

/** What the image handling needs to know at the moment an image arrives or is shown. */
export interface LiveImageContext {
  /** The document's path now; null while it is untitled. */
  documentPath(): string | null;
  /** Shows a catalogue text to the user. */
  notifyError(message: string): void;
}

/** The image settings of the live editor's image feature. */
export interface LiveImageOptions {
  /** Stores `file` and resolves with the source to write into the Markdown; "" when nothing was stored. */
  onUpload(file: File): Promise<string>;
  /** The address the editor displays for the source `url` that the Markdown keeps. */
  proxyDomURL(url: string): string;
}

/**
 * The image settings for a live editor of the document `context` describes. Inside the native
 * host an image is saved into the document's "assets" folder and its relative reference is
 * used; an untitled document, or a failed write, is reported through `notifyError` and gives "".
 * In a plain browser, where nothing can be written, the image keeps the library's in-memory
 * address. Relative sources are displayed through the host's local-file scheme, resolved
 * against the document's folder as the preview resolves them.
 */
export function liveImageOptions(context: LiveImageContext): LiveImageOptions {
  return {
    async onUpload(file) {
      if (!isHosted()) return URL.createObjectURL(file);
      return (await savePastedImage(file, context.documentPath(), (message) => context.notifyError(message))) ?? "";
    },
    proxyDomURL(url) {
      const path = context.documentPath();
      return resolveImageSource(url, path === null ? null : parentDirOf(path));
    },
  };
}

/** The part of a created node that tells whether it refers to a stored image. */
interface NodeWithSource {
  attrs?: { src?: unknown };
}

function hasSource(node: unknown): boolean {
  const src = (node as NodeWithSource | null)?.attrs?.src;
  return typeof src === "string" && src !== "";
}

/**
 * Wraps the editor's uploader (which turns pasted or dropped files into image nodes through
 * `onUpload`) so that images `onUpload` did not store are left out instead of becoming empty
 * image blocks, and so that a failing uploader inserts nothing: the editor shows a placeholder
 * while an upload runs and only takes it away when the uploader resolves.
 */
export function withoutUnsavedImages<A extends unknown[]>(
  uploader: (...args: A) => Promise<unknown>,
): (...args: A) => Promise<unknown> {
  return async (...args) => {
    let result: unknown;
    try {
      result = await uploader(...args);
    } catch {
      return [];
    }
    return Array.isArray(result) ? result.filter(hasSource) : result;
  };
}
