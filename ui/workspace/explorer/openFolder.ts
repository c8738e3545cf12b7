import { pickFolder } from "../../bridge";
import { useExplorerStore } from "../../stores/explorerStore";
import { useSettingsStore } from "../../stores/settingsStore";
import { text } from "../../text/catalogue";
import type { NotifyError } from "../documentActions";
import { fileNameOf } from "../paths";
import type { SessionFolder } from "../session";

/**
 * The user's way of opening a folder: asks for one with the folder picker, opens it in the
 * explorer and puts it first in the recent folders. A cancelled picker does nothing; a folder
 * that cannot be read is reported through `notifyError` and leaves the previous folder open.
 * Open documents are never touched. Never rejects.
 */
export async function openFolderFlow(notifyError: NotifyError): Promise<void> {
  let path: string | null;
  try {
    path = await pickFolder(text.dialogs.openFolderTitle);
  } catch {
    notifyError(text.errors.readFolder);
    return;
  }
  if (path === null) return;
  let opened: boolean;
  try {
    opened = await useExplorerStore.getState().openFolder(path);
  } catch {
    notifyError(text.errors.readFolder);
    return;
  }
  // An open overtaken by a later one never became the folder the user works in.
  if (opened) useSettingsStore.getState().pushRecentFolder({ path, name: fileNameOf(path) });
}

/**
 * The explorer's folder as the session sees it. Its `openFolder` is the session restore's
 * way in: no picker, no message and no recent-folder entry; it rejects when the folder cannot
 * be read. Subscribers hear only changes of the open folder, not of expanded rows.
 */
export const explorerSessionFolder: SessionFolder = Object.freeze({
  getFolderPath: () => useExplorerStore.getState().root?.path ?? null,
  subscribe: (listener: () => void) =>
    useExplorerStore.subscribe((state, previous) => {
      if ((state.root?.path ?? null) !== (previous.root?.path ?? null)) listener();
    }),
  openFolder: (path: string) => useExplorerStore.getState().openFolder(path),
});
