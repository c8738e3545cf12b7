import { commonEnds } from "./commonEnds";

// Editors work on text whose lines end in "\n" alone; files may end their lines in "\r\n" (or
// "\r"). The document keeps the file's own endings, so that an edit changes only the lines the
// person touched and a one-character edit stays a one-line change in version control.

/** The text with every "\r\n" and lone "\r" turned into "\n"; the same string when it has no "\r". */
export function editorTextOf(text: string): string {
  if (text.indexOf("\r") < 0) return text;
  return text.replace(/\r\n?/g, "\n");
}

/** The line ending most lines of `text` use; "\n" when it has none or ties with it. */
export function dominantLineEnding(text: string): "\n" | "\r\n" | "\r" {
  let crlf = 0;
  let cr = 0;
  let lf = 0;
  for (let i = text.indexOf("\r"); i >= 0; i = text.indexOf("\r", i + 1)) {
    if (text.charCodeAt(i + 1) === 10) crlf++;
    else cr++;
  }
  for (let i = text.indexOf("\n"); i >= 0; i = text.indexOf("\n", i + 1)) lf++;
  lf -= crlf;
  if (crlf > lf && crlf >= cr) return "\r\n";
  if (cr > lf && cr > crlf) return "\r";
  return "\n";
}

const LF = 10;
const CR = 13;

/**
 * Puts `stored`'s line endings back into `edited`, an editor's version of `stored` with "\n"
 * endings. The lines before and after the edited span keep exactly the endings they had; the
 * lines inside it take the document's dominant ending. When `stored` has no "\r", `edited` is
 * returned as it is.
 */
export function withLineEndingsOf(stored: string, edited: string): string {
  if (stored.indexOf("\r") < 0) return edited;
  const shown = editorTextOf(stored);
  if (shown === edited) return stored;

  const { prefix, suffix } = commonEnds(shown, edited);

  // Where the common start ends in `stored`: every "\r\n" there is one "\n" in `shown`.
  let head = 0;
  for (let seen = 0; seen < prefix; seen++) {
    head += stored.charCodeAt(head) === CR && stored.charCodeAt(head + 1) === LF ? 2 : 1;
  }
  // Where the common end starts in `stored`, counted from its end the same way.
  let tail = stored.length;
  for (let seen = 0; seen < suffix; seen++) {
    tail -= stored.charCodeAt(tail - 1) === LF && stored.charCodeAt(tail - 2) === CR ? 2 : 1;
  }
  // A common start that ends between the "\r" and "\n" of one ending keeps the whole ending
  // on its side.
  if (head > tail) tail = head;

  const ending = dominantLineEnding(stored);
  let middle = edited.slice(prefix, edited.length - suffix);
  if (ending !== "\n") middle = middle.replace(/\n/g, ending);
  return stored.slice(0, head) + middle + stored.slice(tail);
}
