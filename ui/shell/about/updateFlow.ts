import type { DownloadEvent, FoundUpdate } from "../../bridge/updates";
import { downloadPercentCounter } from "./downloadPercent";

/** The about dialog's update section: exactly one of these at a time. */
export type UpdateState =
  | { kind: "idle" }
  | { kind: "checking" }
  | { kind: "upToDate" }
  | { kind: "available"; version: string; notes?: string; install: () => Promise<void> }
  | { kind: "downloading"; percent: number }
  | { kind: "installing" }
  | { kind: "error" };

/** What the flows need of the host; the dialog loads the real ones on first use. */
export interface UpdateServices {
  checkUpdate: () => Promise<FoundUpdate | null>;
  downloadAndInstall: (onEvent: (event: DownloadEvent) => void) => Promise<void>;
  restartApp: () => Promise<void>;
}

/**
 * Installs the found release: downloading with its percent, then installing, then the restart.
 * Any failure on the way ends in the error state.
 */
export async function installUpdate(services: UpdateServices, setState: (state: UpdateState) => void): Promise<void> {
  setState({ kind: "downloading", percent: 0 });
  try {
    await services.downloadAndInstall(downloadPercentCounter((percent) => setState({ kind: "downloading", percent })));
    setState({ kind: "installing" });
    await services.restartApp();
  } catch {
    setState({ kind: "error" });
  }
}

/**
 * Checks for a newer release: checking, then up to date, available (with the install step
 * ready to run) or error.
 */
export async function checkForUpdates(
  services: () => Promise<UpdateServices>,
  setState: (state: UpdateState) => void,
): Promise<void> {
  setState({ kind: "checking" });
  try {
    const loaded = await services();
    const found = await loaded.checkUpdate();
    if (!found) {
      setState({ kind: "upToDate" });
      return;
    }
    setState({
      kind: "available",
      version: found.version ?? "",
      notes: found.body ? found.body : undefined,
      install: () => installUpdate(loaded, setState),
    });
  } catch {
    setState({ kind: "error" });
  }
}
