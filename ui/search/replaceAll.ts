import { readTextFile, writeTextFile } from "../bridge";
import { useDocumentStore } from "../stores/documentStore";
import { flushPendingEdits } from "../stores/pendingEdits";

/**
 * The replacement string handed to `String.prototype.replace`: with regular expressions the
 * text as typed, so "$&", "$1" and "$$" keep their meaning; otherwise every "$" doubled, so the
 * text goes in literally.
 */
export function replacementFor(replacement: string, regex: boolean): string {
  return regex ? replacement : replacement.replaceAll("$", "$$$$");
}

/** Reaching the files; the host's commands unless a test gives others. */
export interface ReplaceFiles {
  read: (path: string) => Promise<string>;
  write: (path: string, text: string) => Promise<void>;
}

const HOST_FILES: ReplaceFiles = { read: readTextFile, write: writeTextFile };

// An open document takes the replacement into its editor text, unsaved. Looked up at the moment
// of use, so text typed until then is part of what is replaced and nothing typed is overwritten.
function replaceInOpenDocument(path: string, pattern: RegExp, replacement: string): boolean | null {
  // An editor may still hold the latest keystrokes; they are handed over first.
  flushPendingEdits();
  const store = useDocumentStore.getState();
  const open = store.findByPath(path);
  if (!open) return null;
  const changed = open.content.replace(pattern, replacement);
  if (changed === open.content) return false;
  store.setContent(open.id, changed);
  return true;
}

/**
 * Replaces every match of the global `pattern` in each file, one file after another, and
 * resolves with the number of files that were changed. An open document is changed in its
 * editor text (it becomes dirty and is not saved); any other file is read just before it is
 * written back. A file that cannot be read or written is skipped and not counted.
 */
export async function replaceInFiles(
  paths: readonly string[],
  pattern: RegExp,
  replacement: string,
  files: ReplaceFiles = HOST_FILES,
): Promise<number> {
  let replaced = 0;
  for (const path of paths) {
    const inEditor = replaceInOpenDocument(path, pattern, replacement);
    if (inEditor !== null) {
      if (inEditor) replaced++;
      continue;
    }
    let text: string;
    try {
      text = await files.read(path);
    } catch {
      continue;
    }
    // Opened while it was being read: the editor's text is newer than the disk's.
    const openedMeanwhile = replaceInOpenDocument(path, pattern, replacement);
    if (openedMeanwhile !== null) {
      if (openedMeanwhile) replaced++;
      continue;
    }
    const changed = text.replace(pattern, replacement);
    if (changed === text) continue;
    try {
      await files.write(path, changed);
      replaced++;
    } catch {
      // Skipped, and the other files still get their turn.
    }
  }
  return replaced;
}
