/** Texts are compared this many UTF-16 units at a time before the last stretch is searched. */
const CHUNK = 4_096;

/**
 * The lengths of the longest common start and, after it, the longest common end of two texts,
 * in UTF-16 units; the two never overlap in either text.
 */
export function commonEnds(a: string, b: string): { prefix: number; suffix: number } {
  const shorter = Math.min(a.length, b.length);
  // Whole stretches first: comparing two strings is one memory comparison in the engine, far
  // quicker than a character at a time over a text of megabytes.
  let prefix = 0;
  while (prefix + CHUNK <= shorter && a.slice(prefix, prefix + CHUNK) === b.slice(prefix, prefix + CHUNK)) {
    prefix += CHUNK;
  }
  while (prefix < shorter && a.charCodeAt(prefix) === b.charCodeAt(prefix)) prefix++;
  const room = shorter - prefix;
  let suffix = 0;
  while (
    suffix + CHUNK <= room &&
    a.slice(a.length - suffix - CHUNK, a.length - suffix) === b.slice(b.length - suffix - CHUNK, b.length - suffix)
  ) {
    suffix += CHUNK;
  }
  while (suffix < room && a.charCodeAt(a.length - 1 - suffix) === b.charCodeAt(b.length - 1 - suffix)) suffix++;
  return { prefix, suffix };
}
