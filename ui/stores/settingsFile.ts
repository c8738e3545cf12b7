import { isHosted, loadStore, type KeyValueStore } from "../bridge";

/** The store file, in the application's per-user data folder, that holds the settings. */
export const SETTINGS_FILE = "settings.json";

// One load per run: every reader and writer shares this promise, so a file that failed to load
// keeps failing the same way instead of being loaded again and then overwritten.
let handle: Promise<KeyValueStore> | null = null;

/**
 * Resolves with the handle of the settings store file, loaded on the first call with the
 * service's own saving switched off, and the same handle on every later call. Rejects on every
 * call, with the same error, when that one load failed. Resolves with null outside the host.
 */
export function settingsFile(): Promise<KeyValueStore | null> {
  if (handle) return handle;
  if (!isHosted()) return Promise.resolve(null);
  handle = loadStore(SETTINGS_FILE, { autoSave: false });
  return handle;
}

/** Forgets the shared handle so the next request loads the file again. For tests only. */
export function resetSettingsFileForTests(): void {
  handle = null;
}
