import type { DocumentRecord } from "../../stores/documentStore";
import { parentDirOf } from "../paths";

/**
 * The folders to watch for `documents`: the distinct, non-empty parent folders of every
 * document that has a path, sorted by plain code-unit order. Untitled documents have no folder,
 * and neither has a file directly under the root, which is never watched.
 */
export function watchedFolders(documents: readonly DocumentRecord[]): string[] {
  const folders = new Set<string>();
  for (const record of documents) {
    if (record.path === null) continue;
    const folder = parentDirOf(record.path);
    if (folder !== "") folders.add(folder);
  }
  // The default sort compares UTF-16 code units, which is the order wanted; a locale-aware
  // order could change with the system's settings and restart the watch for nothing.
  return [...folders].sort();
}

/**
 * The text that names a set of watched folders: equal texts mean the same folders. Built from
 * paths alone, so typing into a document never changes it.
 */
export function watchSignature(folders: readonly string[]): string {
  return folders.join("|");
}
