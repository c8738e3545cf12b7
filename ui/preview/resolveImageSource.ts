import { assetUrl, isHosted } from "../bridge";

// Sources the web view can load as they are: web and inline schemes, the host's own schemes,
// and absolute paths (POSIX or a Windows drive).
const LOADABLE_AS_IS = /^(?:https?:|data:|asset:|file:|blob:|\/|[a-z]:[/\\])/i;
const TRAILING_SEPARATORS = /[/\\]+$/;

/**
 * The sources to try, in order, for an image whose source is `src` in a document whose folder is
 * `basePath`. Inside the native host a relative source becomes the asset URL of the file next to
 * the document (`basePath` + "/" + `src`, one leading "./" dropped, "../" left for the file
 * system to resolve): first with the name exactly as written, then, when it holds percent
 * escapes, with them decoded. The Markdown parser writes a name with blanks as "my%20pic.png",
 * but a file may also be named with a literal "%20". Everything else is the one source `src`
 * unchanged: empty sources, web and absolute sources, any source of an unsaved document (no
 * `basePath`), and every source in a plain browser or when the conversion fails.
 */
export function imageSourceCandidates(src: string, basePath: string | null | undefined): string[] {
  if (!src || !basePath || !isHosted() || LOADABLE_AS_IS.test(src)) return [src];

  const relative = src.startsWith("./") ? src.slice(2) : src;
  const folder = basePath.replace(TRAILING_SEPARATORS, "");
  const names = [...new Set([relative, decodePercentEscapes(relative)])];
  try {
    return names.map((name) => assetUrl(`${folder}/${name}`));
  } catch {
    return [src];
  }
}

/**
 * The one image source to put on the page for `src` (see {@link imageSourceCandidates}), for
 * views that cannot fall back to a second one: the name with its percent escapes decoded.
 */
export function resolveImageSource(src: string, basePath: string | null | undefined): string {
  return imageSourceCandidates(src, basePath).at(-1)!;
}

function decodePercentEscapes(path: string): string {
  try {
    return decodeURIComponent(path);
  } catch {
    return path;
  }
}
