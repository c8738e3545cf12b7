import { assetUrl, isHosted } from "../bridge";

// Sources the web view can load as they are: web and inline schemes, the host's own schemes,
// and absolute paths (POSIX or a Windows drive).
const LOADABLE_AS_IS = /^(?:https?:|data:|asset:|file:|blob:|\/|[a-z]:[/\\])/i;
const TRAILING_SEPARATORS = /[/\\]+$/;

/**
 * The image source to put on the page for `src`, written in a document whose folder is
 * `basePath`. Inside the native host a relative source becomes the asset URL of the file next
 * to the document (`basePath` + "/" + `src`, one leading "./" dropped, "../" left for the file
 * system to resolve). Everything else is returned unchanged: empty sources, web and absolute
 * sources, any source of an unsaved document (no `basePath`), and every source in a plain
 * browser or when the conversion fails.
 */
export function resolveImageSource(src: string, basePath: string | null | undefined): string {
  if (!src || !basePath || !isHosted() || LOADABLE_AS_IS.test(src)) return src;

  const relative = src.startsWith("./") ? src.slice(2) : src;
  const path = `${basePath.replace(TRAILING_SEPARATORS, "")}/${decodePercentEscapes(relative)}`;
  try {
    return assetUrl(path);
  } catch {
    return src;
  }
}

// The Markdown parser percent-encodes link destinations ("my pic.png" arrives as
// "my%20pic.png"); the host's conversion wants the name as it is on disk.
function decodePercentEscapes(path: string): string {
  try {
    return decodeURIComponent(path);
  } catch {
    return path;
  }
}
