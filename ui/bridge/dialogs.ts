import { invoke } from "./host";

/** One file-type filter of a native file dialog. */
export interface FileFilter {
  name: string;
  extensions: string[];
}

const MARKDOWN_EXTENSIONS = ["md", "markdown", "mdx", "txt"] as const;

// The dialog answers a path for a single selection, a list for a multiple one and null when
// cancelled; only a single path counts as a choice.
function singlePath(answer: unknown): string | null {
  return typeof answer === "string" ? answer : null;
}

/** Shows the native folder picker; resolves with the chosen folder, or null when cancelled. */
export async function pickFolder(title: string): Promise<string | null> {
  return singlePath(await invoke("dialog.open", { title, directory: true, multiple: false }));
}

/**
 * Shows the native open dialog for one Markdown or text file; resolves with its path, or null
 * when cancelled.
 */
export async function pickMarkdownFile(title: string): Promise<string | null> {
  return singlePath(
    await invoke("dialog.open", {
      title,
      directory: false,
      multiple: false,
      filters: [{ name: "Markdown", extensions: [...MARKDOWN_EXTENSIONS] }],
    }),
  );
}

/**
 * Shows the native save dialog starting at `defaultPath` with one filter for `extension`
 * (given without the dot; the filter is named by it in upper case). Resolves with the chosen
 * path, or null when cancelled.
 */
export async function pickSavePath(title: string, defaultPath: string, extension: string): Promise<string | null> {
  const filter: FileFilter = { name: extension.toUpperCase(), extensions: [extension] };
  return singlePath(await invoke("dialog.save", { title, defaultPath, filters: [filter] }));
}

/** Severity of a native message box. */
export type MessageKind = "info" | "warning" | "error";

/** Shows a native message box and resolves once the user has closed it. */
export async function showMessage(
  message: string,
  options: { title?: string; kind?: MessageKind } = {},
): Promise<void> {
  const args: Record<string, unknown> = { message };
  if (options.title !== undefined) args.title = options.title;
  if (options.kind !== undefined) args.kind = options.kind;
  await invoke<null>("dialog.message", args);
}
