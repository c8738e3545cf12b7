import type { DownloadEvent } from "../../bridge/updates";

/**
 * Turns the download reports into whole percents for `report`: each block reports
 * received / total rounded half up, and "Finished" reports 100. Without a total, blocks report
 * nothing, so the shown percent stays where it was (0) until the download finishes.
 */
export function downloadPercentCounter(report: (percent: number) => void): (event: DownloadEvent) => void {
  let received = 0;
  let total = 0;
  return (event) => {
    switch (event.event) {
      case "Started":
        total = event.contentLength ?? 0;
        break;
      case "Progress":
        received += event.chunkLength;
        if (total > 0) report(Math.min(100, Math.floor((received / total) * 100 + 0.5)));
        break;
      case "Finished":
        report(100);
        break;
    }
  };
}
