import { readDocuments, type DocumentRead } from "../../bridge/fs";
import type { TreeNode } from "../../bridge/commands";
import type { DocumentRecord } from "../../stores/documentStore";
import { fileNameOf, parentDirOf } from "../../workspace/paths";

/** One document of a batch export. */
export interface ExportItem {
  /** The name the output's name is made from. */
  name: string;
  /** The Markdown text to convert. */
  content: string;
  /** The folder relative picture paths are read from, or null (an untitled document). */
  basePath: string | null;
}

/** Every open document in tab order, with its current text, unsaved edits included. */
export function itemsOfTabs(documents: readonly DocumentRecord[]): ExportItem[] {
  return documents.map((record) => ({
    name: record.name,
    content: record.content,
    basePath: record.path === null ? null : parentDirOf(record.path),
  }));
}

/** The files of the tree, depth first in tree order: each folder's children as listed. */
export function filesOfTree(root: TreeNode): string[] {
  const files: string[] = [];
  const visit = (node: TreeNode) => {
    if (!node.isDir) files.push(node.path);
    else node.children.forEach(visit);
  };
  visit(root);
  return files;
}

// Bounds each request's list of paths; the host bounds the size of its answer itself.
const PATHS_PER_READ = 500;

/** Reads documents by path; answers one entry per path as `readDocuments` does. */
export type DocumentReader = (paths: readonly string[]) => Promise<DocumentRead[]>;

/**
 * Every file of the workspace tree as saved on disk (not as open and edited), in tree order. A
 * file that cannot be read is left out. The files are read in batches, so a large folder costs
 * few host calls.
 */
export async function itemsOfFolder(root: TreeNode, read: DocumentReader = readDocuments): Promise<ExportItem[]> {
  const paths = filesOfTree(root);
  const items: ExportItem[] = [];
  let next = 0;
  while (next < paths.length) {
    const answers = await read(paths.slice(next, next + PATHS_PER_READ));
    let taken = 0;
    for (const answer of answers) {
      // The host stops answering where its reply is full; the rest is asked for again.
      if (answer === null) break;
      const path = paths[next + taken];
      taken += 1;
      if (typeof answer === "string") items.push({ name: fileNameOf(path), content: answer, basePath: parentDirOf(path) });
    }
    // A reply that answered nothing would never end the loop; read that one file alone instead.
    if (taken === 0) throw new Error(`No answer for ${paths[next]}`);
    next += taken;
  }
  return items;
}
