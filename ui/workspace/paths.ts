// Path rules shared by the whole front end. Plain string work: the host may run on a system
// with either separator, so "/" and "\" both count, and nothing here touches the disk.

function forwardSlashes(path: string): string {
  return path.replaceAll("\\", "/");
}

/**
 * The last component of `path` ("a.md" for "C:\notes\a.md"). A path that ends with a separator
 * has no last component and is returned unchanged.
 */
export function fileNameOf(path: string): string {
  const normalized = forwardSlashes(path);
  const name = normalized.slice(normalized.lastIndexOf("/") + 1);
  return name === "" ? path : name;
}

/**
 * The folder that holds `path`, written with forward slashes ("C:/notes" for "C:\notes\a.md").
 * The empty string for a bare name and for an entry directly under the root ("/a.md").
 */
export function parentDirOf(path: string): string {
  const normalized = forwardSlashes(path);
  const last = normalized.lastIndexOf("/");
  return last <= 0 ? "" : normalized.slice(0, last);
}

/**
 * `name` with its extension replaced by `ext` (given without the dot), or with `ext` added
 * when it has none. A leading dot marks a hidden name, not an extension: ".hidden" becomes
 * ".hidden.md".
 */
export function replaceExtension(name: string, ext: string): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? `${name.slice(0, dot)}.${ext}` : `${name}.${ext}`;
}

const MARKDOWN_PATH = /\.(md|markdown|mdx|txt)$/i;

/**
 * True when `path` names a Markdown or text file by its extension (md, markdown, mdx or txt, in
 * any case): the files that open as tabs when the system hands them over or they are dropped.
 */
export function isMarkdownPath(path: string): boolean {
  return MARKDOWN_PATH.test(path);
}
