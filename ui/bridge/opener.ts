import { invoke } from "./host";

// A scheme of at least two characters, so a Windows drive letter ("C:\…") stays a path.
const ADDRESS = /^[a-z][a-z0-9+.-]+:/i;

/**
 * Hands `target` to the system's default handler: an address with a scheme ("https:",
 * "mailto:", "file:" …) opens as an address, anything else as a local path.
 */
export async function openWithSystem(target: string): Promise<void> {
  if (ADDRESS.test(target)) {
    await invoke<null>("opener.open_url", { url: target });
  } else {
    await invoke<null>("opener.open_path", { path: target });
  }
}

/** Shows the item at `path` selected in the system's file manager. */
export async function revealInFileManager(path: string): Promise<void> {
  await invoke<null>("opener.reveal", { path });
}
