import { useEffect, useState } from "react";
import { readDirTree, type TreeNode } from "../../bridge";

/** One Markdown file of the user's templates folder. */
export interface CustomTemplate {
  /** The file name as the folder listing gives it, extension included. */
  name: string;
  path: string;
}

/**
 * Every file below the folder `root`, depth-first in the tree's own order; folders contribute
 * their files, never themselves, so subfolder names do not show.
 */
export function templateFilesOf(root: TreeNode): CustomTemplate[] {
  const found: CustomTemplate[] = [];
  const walk = (node: TreeNode) => {
    if (!node.isDir) {
      found.push({ name: node.name, path: node.path });
      return;
    }
    node.children.forEach(walk);
  };
  root.children.forEach(walk);
  return found;
}

/**
 * Lists the templates of `folder`. Which files count, how deep and in which order is the host's
 * listing rule; a folder that cannot be listed gives no templates rather than an error, since
 * the list is background work nobody asked to be told about.
 */
export async function loadCustomTemplates(folder: string): Promise<CustomTemplate[]> {
  try {
    return templateFilesOf(await readDirTree(folder));
  } catch {
    return [];
  }
}

/**
 * The custom templates of `folder` while `open`, read afresh each time the chooser opens or the
 * folder changes, so new files show without a restart. Empty while closed or without a folder;
 * a listing that ends after the chooser closed or the folder changed again is dropped.
 */
export function useCustomTemplates(open: boolean, folder: string | null): CustomTemplate[] {
  const [loaded, setLoaded] = useState<{ folder: string; templates: CustomTemplate[] } | null>(null);
  useEffect(() => {
    if (!open || folder === null) return;
    let current = true;
    void loadCustomTemplates(folder).then((templates) => {
      if (current) setLoaded({ folder, templates });
    });
    return () => {
      current = false;
      setLoaded(null);
    };
  }, [open, folder]);
  return open && loaded !== null && loaded.folder === folder ? loaded.templates : [];
}
