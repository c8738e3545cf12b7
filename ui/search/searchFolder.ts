import type { TreeNode } from "../bridge";
import { readDocuments, type DocumentRead, type RequiredMatch, type RequiredText } from "../bridge/fs";
import { fileNameOf } from "../workspace/paths";
import { matchLines, type SearchMatch } from "./matchLines";
import { buildPattern, fileFilterExpression, fileFilterFor, type SearchOptions } from "./pattern";
import { requiredTextOf } from "./requiredText";

/** One file with at least one match. */
export interface FileMatches {
  path: string;
  /** The last path component. */
  name: string;
  /** In line order, then by position within a line. */
  matches: SearchMatch[];
}

/** What a folder search found. */
export interface SearchResult {
  /** In search (tree) order. */
  files: FileMatches[];
  /** The number of matches collected. */
  totalMatches: number;
  /** True when the search stopped at the total cap. */
  truncated: boolean;
}

/** Matches collected in total. */
export const MAX_TOTAL_MATCHES = 500;
/** Matches collected per file. */
export const MAX_FILE_MATCHES = 50;
/** Paths asked for in one host request. */
export const BATCH_SIZE = 256;

/** Reads documents in batches; the host's {@link readDocuments} unless a test gives another. */
export type DocumentReader = (
  paths: readonly string[],
  required?: RequiredText,
  match?: RequiredMatch,
) => Promise<DocumentRead[]>;

/** The file paths of the tree, depth-first in tree order; folders themselves are not listed. */
export function filePathsOf(root: TreeNode): string[] {
  const paths: string[] = [];
  const visit = (node: TreeNode) => {
    for (const child of node.children) {
      if (child.isDir) visit(child);
      else paths.push(child.path);
    }
  };
  visit(root);
  return paths;
}

const EMPTY: SearchResult = { files: [], totalMatches: 0, truncated: false };

/**
 * Searches every document of the tree for the query, file after file in tree order, collecting
 * at most MAX_FILE_MATCHES per file and MAX_TOTAL_MATCHES in all. Files that cannot be read are
 * skipped. Resolves null as soon as `isCancelled` answers true, which it asks before every
 * request to the host; between requests the page is free to handle input and draw.
 */
export async function searchFolder(
  root: TreeNode,
  query: string,
  options: SearchOptions,
  isCancelled: () => boolean,
  read: DocumentReader = readDocuments,
): Promise<SearchResult | null> {
  const pattern = buildPattern(query, options);
  if (!pattern) return EMPTY;
  const needle = requiredTextOf(query, options);
  const required = needle === null ? undefined : { text: needle, ignoreCase: !options.caseSensitive };
  const mayMatch = fileFilterFor(pattern);
  // The host tests each file with the same expression, in the same engine, before it sends the
  // text: a file without a match never crosses the bridge.
  const match = fileFilterExpression(pattern) ?? undefined;

  const paths = filePathsOf(root);
  const files: FileMatches[] = [];
  let total = 0;
  let next = 0;
  while (next < paths.length) {
    if (isCancelled()) return null;
    const batch = paths.slice(next, next + BATCH_SIZE);
    let answers: DocumentRead[];
    try {
      answers = await read(batch, required, match);
    } catch {
      // The whole request failed: its files count as unreadable, as one failed read would.
      answers = batch.map(() => false);
    }
    if (isCancelled()) return null;
    let used = 0;
    for (; used < batch.length; used++) {
      const text = answers[used];
      // The answer was full: the next request starts at this file.
      if (text === null || text === undefined) break;
      if (typeof text !== "string" || !mayMatch(text)) continue;
      const matches = matchLines(text, pattern, Math.min(MAX_FILE_MATCHES, MAX_TOTAL_MATCHES - total));
      if (matches.length === 0) continue;
      files.push({ path: batch[used], name: fileNameOf(batch[used]), matches });
      total += matches.length;
      if (total >= MAX_TOTAL_MATCHES) return { files, totalMatches: total, truncated: true };
    }
    // A host that answers nothing for the first file would otherwise be asked forever.
    next += Math.max(used, 1);
  }
  return { files, totalMatches: total, truncated: false };
}
