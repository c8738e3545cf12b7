import { commonEnds } from "../../editor/commonEnds";

/** Word, character and line counts of a text. */
export interface DocumentStats {
  /** Pieces of the trimmed text between runs of white space; 0 for a blank text. */
  words: number;
  /** UTF-16 code units, line breaks and white space included. */
  characters: number;
  /** Line breaks plus one; 0 for the empty text. */
  lines: number;
}

/** Words a reader gets through in a minute. */
export const WORDS_PER_MINUTE = 200;

// The characters of JavaScript's `\s` (and of `String.prototype.trim`): counting word starts
// against this set gives the same number as splitting the trimmed text at /\s+/, without
// building an array of a million strings for a large document.
function isWhiteSpace(code: number): boolean {
  if (code <= 0x20) return code === 0x20 || (code >= 0x09 && code <= 0x0d);
  if (code < 0xa0) return false;
  return (
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

// Word starts and line breaks in text[from, to), where `from` is 0 or follows white space.
function countRange(text: string, from: number, to: number): { words: number; breaks: number } {
  let words = 0;
  let breaks = 0;
  let inWord = false;
  for (let i = from; i < to; i++) {
    const code = text.charCodeAt(i);
    if (code === 0x0a) breaks++;
    if (isWhiteSpace(code)) {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      words++;
    }
  }
  return { words, breaks };
}

function statsOf(length: number, words: number, breaks: number): DocumentStats {
  return { words, characters: length, lines: length === 0 ? 0 : breaks + 1 };
}

/**
 * The statistics of `text`: words are the pieces left when the trimmed text is split at runs of
 * white space, characters its length, lines its "\n" count plus one (0 for the empty text).
 */
export function documentStats(text: string): DocumentStats {
  const { words, breaks } = countRange(text, 0, text.length);
  return statsOf(text.length, words, breaks);
}

/**
 * Counts a text that changes a little at a time, as a document does while someone types: each
 * text after the first is counted by recounting only the stretch that differs from the one
 * before, widened to the white space around it so that no word is cut in two. A keystroke in a
 * document of megabytes then costs a comparison of memory, not a pass over every character.
 */
export class StatsCounter {
  private last: { text: string; words: number; breaks: number } | null = null;

  /** Forgets the last text, so that it is not kept in memory after its document went away. */
  forget(): void {
    this.last = null;
  }

  count(text: string): DocumentStats {
    const last = this.last;
    let words: number;
    let breaks: number;
    if (last === null) {
      ({ words, breaks } = countRange(text, 0, text.length));
    } else {
      const old = last.text;
      const { prefix, suffix } = commonEnds(old, text);
      let from = prefix;
      while (from > 0 && !isWhiteSpace(old.charCodeAt(from - 1))) from--;
      // The common end is the same in both texts, so it widens both the same way.
      let oldTo = old.length - suffix;
      let newTo = text.length - suffix;
      while (oldTo < old.length && !isWhiteSpace(old.charCodeAt(oldTo))) {
        oldTo++;
        newTo++;
      }
      const removed = countRange(old, from, oldTo);
      const added = countRange(text, from, newTo);
      words = last.words - removed.words + added.words;
      breaks = last.breaks - removed.breaks + added.breaks;
    }
    this.last = { text, words, breaks };
    return statsOf(text.length, words, breaks);
  }
}

/** Minutes to read `words` words at 200 a minute, rounded to the nearest (halves up), at least 1. */
export function readingMinutes(words: number): number {
  return Math.max(1, Math.round(words / WORDS_PER_MINUTE));
}

/** How far `words` has come towards a goal. */
export interface GoalProgress {
  /** Whole percent of the goal, never above 100. */
  percent: number;
  /** True once the words reach the goal. */
  reached: boolean;
}

/** The progress of `words` towards a positive `goal`. */
export function goalProgress(words: number, goal: number): GoalProgress {
  return { percent: Math.min(100, Math.round((words / goal) * 100)), reached: words >= goal };
}
