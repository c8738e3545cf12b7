import { invoke } from "./host";

/** One file or folder of a workspace tree, as the host lists it. */
export interface TreeNode {
  /** Full path of the entry; for the root, the folder's canonical path. */
  path: string;
  /** Last component of `path`. */
  name: string;
  isDir: boolean;
  /** The kept entries of a folder in tree order; always present, empty for a file. */
  children: TreeNode[];
}

/** Lists the Markdown documents under `path` as a tree rooted at that folder. */
export function readDirTree(path: string): Promise<TreeNode> {
  return invoke<TreeNode>("read_dir_tree", { path });
}

/** Reads the whole document at `path` as text. */
export function readTextFile(path: string): Promise<string> {
  return invoke<string>("read_file", { path });
}

/** Writes `content` as the whole new text of the document at `path`. */
export async function writeTextFile(path: string, content: string): Promise<void> {
  await invoke<null>("write_file", { path, content });
}
