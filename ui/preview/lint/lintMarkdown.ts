import { issue, MAX_LINE_LENGTH, type LintIssue } from "./lintRules";

export type { LintIssue, LintRuleId, LintSeverity } from "./lintRules";

const FENCE = /^\s*(```|~~~)/;
const BLANK = /^\s*$/;
const TRAILING_SPACES = / +$/;
// One to six hashes followed by white space or the end of the line; seven hashes are no heading.
const HEADING = /^(#{1,6})(?:\s|$)/;
const HEADING_PUNCTUATION = /[.,;:!]$/;
const BULLET = /^\s*([-*+])\s/;
const EMPTY_LINK = /\]\(\s*\)/;
const IMAGE_WITHOUT_ALT = /!\[\s*\]\(/;

// The checks run over every line of documents of several megabytes. The expressions that are not
// anchored at the start would scan each whole line; a look at the last character or a native
// substring search rules most lines out far faster, and the expressions decide the rest exactly.
const endsInSpace = (line: string) => line.charCodeAt(line.length - 1) === 0x20;

/**
 * The style findings of a Markdown text, in line order and, within a line, in rule order. Every
 * rule looks at single lines of the text split at "\n"; nothing is parsed as Markdown, and the
 * lines inside fenced code blocks are skipped.
 */
export function lintMarkdown(text: string): LintIssue[] {
  const issues: LintIssue[] = [];
  let fence: string | null = null;
  let blankRun = 0;
  let topLevelHeadings = 0;
  let previousLevel = 0;
  let firstMarker: string | null = null;

  const lines = text.split("\n");
  for (let index = 0; index < lines.length; index++) {
    const line = lines[index];
    const number = index + 1;

    const fenceMatch = FENCE.exec(line);
    if (fenceMatch) {
      if (fence !== null) {
        if (fenceMatch[1] === fence) fence = null;
      } else {
        fence = fenceMatch[1];
        if (line.slice(fenceMatch[0].length).trim() === "") issues.push(issue(number, "fenced-code-language"));
      }
      blankRun = 0;
      continue;
    }
    if (fence !== null) continue;

    if (BLANK.test(line)) {
      blankRun++;
      if (blankRun === 2) issues.push(issue(number, "no-multiple-blanks"));
      continue;
    }
    blankRun = 0;

    // Exactly two trailing spaces are a hard line break, not an accident.
    const trailing = endsInSpace(line) ? TRAILING_SPACES.exec(line) : null;
    if (trailing && trailing[0].length !== 2) issues.push(issue(number, "no-trailing-spaces"));
    if (line.includes("\t")) issues.push(issue(number, "no-hard-tabs"));

    const heading = HEADING.exec(line);
    if (heading) {
      const hashes = heading[1];
      const level = hashes.length;
      if (line.length === level) issues.push(issue(number, "heading-space"));
      if (level === 1 && ++topLevelHeadings > 1) issues.push(issue(number, "single-h1"));
      if (previousLevel > 0 && level > previousLevel + 1) {
        issues.push(issue(number, "heading-increment", previousLevel, level));
      }
      previousLevel = level;
      // Closing hashes stay part of the text, so "# Title #" does not end in punctuation.
      if (HEADING_PUNCTUATION.test(line.slice(level + 1).trim())) issues.push(issue(number, "heading-punctuation"));
    }

    const bullet = BULLET.exec(line);
    if (bullet) {
      const marker = bullet[1];
      if (firstMarker === null) firstMarker = marker;
      else if (marker !== firstMarker) issues.push(issue(number, "ul-style", marker, firstMarker));
    }

    if (line.includes("](") && EMPTY_LINK.test(line)) issues.push(issue(number, "no-empty-links"));
    if (line.includes("![") && IMAGE_WITHOUT_ALT.test(line)) issues.push(issue(number, "img-alt"));
    if (line.length > MAX_LINE_LENGTH) issues.push(issue(number, "line-length", line.length));
  }
  return issues;
}
