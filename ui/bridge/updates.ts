import { invoke, listen } from "./host";

/** One download report of the host's update service, in the order the host sends them. */
export type DownloadEvent =
  | { event: "Started"; contentLength?: number }
  | { event: "Progress"; chunkLength: number }
  | { event: "Finished" };

/** What the host's check found: the newer release's version, notes and date. */
export interface FoundUpdate {
  version: string;
  /** The release notes; absent when the release has none. */
  body?: string | null;
  date?: string | null;
}

/** The host event that carries {@link DownloadEvent}s. */
export const DOWNLOAD_EVENT = "update-progress";

/**
 * Asks the host's update service to check the configured manifest. Resolves with the newer
 * release, or null when the running version is the latest; rejects on any failure.
 */
export async function checkUpdate(): Promise<FoundUpdate | null> {
  return (await invoke<FoundUpdate | null>("update.check")) ?? null;
}

/**
 * Downloads, verifies and installs the release found by the last check, passing every download
 * report to `onEvent` while it runs. Resolves once the new executable is in place.
 */
export async function downloadAndInstall(onEvent: (event: DownloadEvent) => void): Promise<void> {
  const stop = await listen(DOWNLOAD_EVENT, (payload) => onEvent(payload as DownloadEvent));
  try {
    await invoke<unknown>("update.download_and_install");
  } finally {
    stop();
  }
}
