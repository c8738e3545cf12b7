import { readdirSync, readFileSync, realpathSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";

// Markdown that nobody on the project wrote: the documents the installed packages ship, and the
// CommonMark examples, alone and put together into documents.

/** A CommonMark example, tabs written as tabs. */
export interface MarkdownExample {
  markdown: string;
  html: string;
  number: number;
  section: string;
}

/** Every CommonMark example, in order. The examples show a tab as an arrow. */
export const commonMarkExamples: MarkdownExample[] = (
  createRequire(import.meta.url)("commonmark-spec").tests as MarkdownExample[]
).map((example) => ({ ...example, markdown: example.markdown.replace(/→/g, "\t"), html: example.html.replace(/→/g, "\t") }));

/**
 * The path (from the project's folder) of every Markdown file under node_modules, symbolic
 * links followed, in a fixed order, with none larger than `maxChars`.
 */
export function packageDocuments(maxChars = Infinity): string[] {
  const found: string[] = [];
  // By where they really are: a file or folder reached through two links is read once.
  const seen = new Set<string>();
  const pending = ["node_modules"];
  while (pending.length > 0) {
    const folder = pending.pop()!;
    if (seen.has(realpathSync(folder))) continue;
    seen.add(realpathSync(folder));
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const place = path.join(folder, entry.name);
      const stat = statSync(place, { throwIfNoEntry: false });
      if (stat?.isDirectory()) pending.push(place);
      else if (stat?.isFile() && /\.md$/i.test(entry.name) && stat.size <= maxChars && !seen.has(realpathSync(place))) {
        seen.add(realpathSync(place));
        found.push(place);
      }
    }
  }
  return found.sort();
}

/** The text of a document {@link packageDocuments} found. */
export function readDocument(place: string): string {
  return readFileSync(place, "utf8");
}

function random(seed: number): () => number {
  let state = seed;
  return () => (state = (state * 1103515245 + 12345) % 2147483648) / 2147483648;
}

function shuffled<T>(items: T[], seed: number): T[] {
  const next = random(seed);
  const result = [...items];
  for (let i = result.length - 1; i > 0; i--) {
    const j = Math.floor(next() * (i + 1));
    [result[i], result[j]] = [result[j], result[i]];
  }
  return result;
}

const joined = (examples: MarkdownExample[]) => examples.map((example) => example.markdown).join("\n");

/**
 * Documents made of CommonMark examples put one after another, so that what each leaves open
 * (a fence, an HTML block, a list, a paragraph a later line continues) reaches into the next:
 * each section's examples, all of them in order, backwards (uses before their definitions), in
 * shuffled orders, and the definitions gathered far from their uses.
 */
export function exampleDocuments(): Array<[string, string]> {
  const sections = [...new Set(commonMarkExamples.map((example) => example.section))];
  const bySection = sections.map((section): [string, string] => [
    `the examples of ${section}`,
    joined(commonMarkExamples.filter((example) => example.section === section)),
  ]);
  const references = commonMarkExamples.filter((example) => /^ {0,3}\[[^\]]+\]:/m.test(example.markdown));
  const uses = references.map((example) => example.markdown.replace(/^ {0,3}\[[^\]]+\]:.*$/gm, ""));
  const definitions = references.map((example) => example.markdown.match(/^ {0,3}\[[^\]]+\]:.*$/gm)!.join("\n"));
  return [
    ...bySection,
    ["every example in order", joined(commonMarkExamples)],
    ["every example backwards", joined([...commonMarkExamples].reverse())],
    ...[1, 2, 3].map((seed): [string, string] => [`every example shuffled (${seed})`, joined(shuffled(commonMarkExamples, seed))]),
    [
      "definitions far from their uses",
      `${definitions.slice(0, 20).join("\n\n")}\n\n${uses.join("\n\n")}\n\n${"filler\n\n".repeat(40)}${definitions.join("\n\n")}\n`,
    ],
  ];
}
