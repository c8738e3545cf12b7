/** How much a finding matters: warnings are counted as warnings, everything else as suggestions. */
export type LintSeverity = "warning" | "info";

/** One finding of the style checks. */
export interface LintIssue {
  /** 1-based line of the source. */
  line: number;
  /** Id of the rule that found it. */
  rule: LintRuleId;
  /** Text shown to the user. */
  message: string;
  severity: LintSeverity;
}

/** The ids of the rules, in the order they are tried on a line. */
export type LintRuleId =
  | "fenced-code-language"
  | "no-multiple-blanks"
  | "no-trailing-spaces"
  | "no-hard-tabs"
  | "heading-space"
  | "single-h1"
  | "heading-increment"
  | "heading-punctuation"
  | "ul-style"
  | "no-empty-links"
  | "img-alt"
  | "line-length";

/** Lines longer than this many UTF-16 code units are reported. */
export const MAX_LINE_LENGTH = 120;

// The messages belong to the rules alone, so they live beside them rather than in the shared
// catalogue.
const RULES = {
  "fenced-code-language": { severity: "info", message: () => "Fenced code block has no language specified." },
  "no-multiple-blanks": { severity: "info", message: () => "Multiple consecutive blank lines." },
  "no-trailing-spaces": { severity: "warning", message: () => "Trailing whitespace." },
  "no-hard-tabs": { severity: "info", message: () => "Line contains a hard tab; use spaces." },
  "heading-space": { severity: "warning", message: () => "Add a space after the # in a heading." },
  "single-h1": { severity: "info", message: () => "Multiple top-level (H1) headings." },
  "heading-increment": {
    severity: "warning",
    message: (from: number, to: number) => `Heading level jumps from H${from} to H${to}.`,
  },
  "heading-punctuation": { severity: "info", message: () => "Heading ends with punctuation." },
  "ul-style": {
    severity: "info",
    message: (marker: string, expected: string) => `Inconsistent list marker "${marker}" (expected "${expected}").`,
  },
  "no-empty-links": { severity: "warning", message: () => "Link or image has an empty URL." },
  "img-alt": { severity: "info", message: () => "Image is missing alt text." },
  "line-length": {
    severity: "info",
    message: (length: number) => `Line exceeds ${MAX_LINE_LENGTH} characters (${length}).`,
  },
} as const satisfies Record<LintRuleId, { severity: LintSeverity; message: (...values: never[]) => string }>;

type MessageValues<R extends LintRuleId> = Parameters<(typeof RULES)[R]["message"]>;

/** The finding of rule `rule` on `line`, its message built from `values`. */
export function issue<R extends LintRuleId>(line: number, rule: R, ...values: MessageValues<R>): LintIssue {
  const { severity, message } = RULES[rule];
  return { line, rule, severity, message: (message as (...v: MessageValues<R>) => string)(...values) };
}
