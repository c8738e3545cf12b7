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
export const BATCH_SIZE = 512;
/** Host requests of one search under way at once. */
export const REQUESTS_IN_FLIGHT = 2;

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
  const request = (start: number) => {
    const batch = paths.slice(start, start + BATCH_SIZE);
    // A failed request counts its files as unreadable, as one failed read would.
    const answers = read(batch, required, match).catch(() => batch.map((): DocumentRead => false));
    return { start, batch, answers };
  };
  // Requests in flight, in path order, each starting where the one before it ends: the host
  // reads the next batches on its workers while this one is matched here.
  const pending: ReturnType<typeof request>[] = [];
  const topUp = (from: number) => {
    let start = pending.length > 0 ? pending[pending.length - 1].start + BATCH_SIZE : from;
    while (pending.length < REQUESTS_IN_FLIGHT && start < paths.length && !isCancelled()) {
      pending.push(request(start));
      start += BATCH_SIZE;
    }
  };
  topUp(0);
  while (pending.length > 0) {
    const { start, batch, answers: answered } = pending.shift()!;
    const answers = await answered;
    if (isCancelled()) return null;
    // The answer was full where the first null stands: the next request starts at that file.
    let used = answers.findIndex((text) => text === null || text === undefined);
    if (used < 0) used = batch.length;
    // A host that answers nothing for the first file would otherwise be asked forever.
    const next = start + Math.max(used, 1);
    // Requests that started past a file this answer had no room for are asked again from it.
    if (pending.length > 0 && pending[0].start !== next) pending.length = 0;
    topUp(next);
    for (let index = 0; index < used; index++) {
      const text = answers[index];
      if (typeof text !== "string" || !mayMatch(text)) continue;
      const matches = matchLines(text, pattern, Math.min(MAX_FILE_MATCHES, MAX_TOTAL_MATCHES - total));
      if (matches.length === 0) continue;
      files.push({ path: batch[index], name: fileNameOf(batch[index]), matches });
      total += matches.length;
      if (total >= MAX_TOTAL_MATCHES) return { files, totalMatches: total, truncated: true };
    }
  }
  return { files, totalMatches: total, truncated: false };
}
