// Carrying one change from one writing of a text over to another writing of it: the person
// edited the editor's writing, and the same edit is wanted in the original source.
import { commonEnds } from "../commonEnds";

/** The most characters of context used to find where a change belongs. */
const CONTEXT = 64;
/** The fewest, unless the text next to the change is shorter: a letter or two occur anywhere. */
const MIN_CONTEXT = 8;

/**
 * Applies the change that turns `before` into `after` (everything between their common start
 * and common end) to `original`, another writing of `before`. The change is placed where the
 * text next to it in `before` occurs exactly once in `original` and the replaced text follows
 * there too. Returns null when no such place exists.
 */
export function spliceChange(original: string, before: string, after: string): string | null {
  const { prefix, suffix } = commonEnds(before, after);
  const removed = before.slice(prefix, before.length - suffix);
  const inserted = after.slice(prefix, after.length - suffix);
  const at = locate(original, before, prefix, suffix, removed);
  if (at < 0) return null;
  return original.slice(0, at) + inserted + original.slice(at + removed.length);
}

/** Where `removed` starts in `original`, or -1. */
function locate(original: string, before: string, prefix: number, suffix: number, removed: string): number {
  const fits = (at: number) => at >= 0 && original.startsWith(removed, at);
  const leading = before.slice(Math.max(0, prefix - CONTEXT), prefix);
  const afterLeading = uniqueContext(original, leading, "end");
  if (afterLeading >= 0 && fits(afterLeading)) return afterLeading;
  const trailingStart = before.length - suffix;
  const beforeTrailing = uniqueContext(original, before.slice(trailingStart, trailingStart + CONTEXT), "start");
  if (beforeTrailing >= 0 && fits(beforeTrailing - removed.length)) return beforeTrailing - removed.length;
  // A change at the very start or end of the text needs no context.
  if (prefix === 0 && fits(0)) return 0;
  if (suffix === 0 && fits(original.length - removed.length)) return original.length - removed.length;
  return -1;
}

/**
 * Finds the longest piece of `context` that touches the change (its end for text before the
 * change, its start for text after it) and occurs exactly once in `text`; returns the index in
 * `text` where that piece meets the change, or -1.
 */
function uniqueContext(text: string, context: string, side: "end" | "start"): number {
  for (let length = context.length; length >= Math.min(MIN_CONTEXT, context.length) && length > 0; length--) {
    const part = side === "end" ? context.slice(context.length - length) : context.slice(0, length);
    const found = onlyOccurrence(text, part);
    if (found === "many") return -1;
    if (found >= 0) return side === "end" ? found + length : found;
  }
  return -1;
}

/**
 * The index of the only occurrence of `part` in `text`, -1 when there is none, "many" when there
 * are several (then every shorter piece of it occurs several times too).
 */
function onlyOccurrence(text: string, part: string): number | "many" {
  const first = text.indexOf(part);
  if (first < 0) return -1;
  return text.indexOf(part, first + 1) >= 0 ? "many" : first;
}
