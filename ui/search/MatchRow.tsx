import type { SearchMatch } from "./matchLines";
import styles from "./SearchPanel.module.css";

/** The three parts of a match's preview: what comes before (leading blanks removed), the match
 * and the rest of the kept text. A match past the kept text leaves the highlight empty. */
export function previewParts(match: SearchMatch): { before: string; found: string; after: string } {
  const end = match.matchStart + match.matchLength;
  return {
    before: match.text.slice(0, match.matchStart).trimStart(),
    found: match.text.slice(match.matchStart, end),
    after: match.text.slice(end),
  };
}

/** Inputs of {@link MatchRow}. */
export interface MatchRowProps {
  match: SearchMatch;
  onJump: (line: number) => void;
}

/** One match: its line number and a one-line preview with the match highlighted. */
export function MatchRow({ match, onJump }: MatchRowProps) {
  const { before, found, after } = previewParts(match);
  return (
    <button type="button" className={styles.match} onClick={() => onJump(match.line)}>
      <span className={styles.lineNumber}>{match.line}</span>
      <span className={styles.preview}>
        <span className={styles.dim}>{before}</span>
        <mark className={styles.mark}>{found}</mark>
        <span className={styles.dim}>{after}</span>
      </span>
    </button>
  );
}
