import { invoke, listen } from "./host";

/** Resolves with the version of the running application, as the host reports it. */
export function appVersion(): Promise<string> {
  return invoke<string>("app.version");
}

/** Asks the host to end the process and start the application again. */
export async function restartApp(): Promise<void> {
  await invoke<unknown>("process.restart");
}

/** Asks the host to end the process with the exit code `code` (0 by default). */
export async function exitApp(code = 0): Promise<void> {
  await invoke<unknown>("process.exit", { code });
}

/**
 * Tells the host whether any open document has unsaved changes, so that closing the window can
 * ask before losing them even while the page is too busy to answer.
 */
export async function reportUnsavedChanges(unsaved: boolean): Promise<void> {
  await invoke<unknown>("window.set_unsaved_changes", { unsaved });
}

/**
 * Takes the files the system handed to the program (its command line, the file manager, a later
 * start) since the last call: absolute paths, oldest first. The host forgets them once taken.
 */
export async function takeOpenedFiles(): Promise<string[]> {
  const paths = await invoke<unknown>("app.opened_files");
  return Array.isArray(paths) ? paths.filter((path): path is string => typeof path === "string") : [];
}

/**
 * Calls `callback` whenever the system hands the program more files (take them with
 * `takeOpenedFiles`); resolves with the function that ends the subscription.
 */
export function onOpenedFiles(callback: () => void): Promise<() => void> {
  return listen("open-files", () => callback());
}
