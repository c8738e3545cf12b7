import { describe, expect, it } from "vitest";
import type { DownloadEvent } from "../../bridge/updates";
import { downloadPercentCounter } from "./downloadPercent";

function reports(events: DownloadEvent[]): number[] {
  const seen: number[] = [];
  const count = downloadPercentCounter((percent) => seen.push(percent));
  events.forEach(count);
  return seen;
}

const started = (contentLength?: number): DownloadEvent =>
  contentLength === undefined ? { event: "Started" } : { event: "Started", contentLength };
const block = (chunkLength: number): DownloadEvent => ({ event: "Progress", chunkLength });
const finished: DownloadEvent = { event: "Finished" };

describe("download percent", () => {
  it.each([
    ["thirds of 1,000 bytes", [started(1000), block(333), block(333), block(334), finished], [33, 67, 100, 100]],
    ["a half rounds up", [started(8), block(1), block(3), finished], [13, 50, 100]],
    ["0.4% rounds down, 0.5% up", [started(1000), block(4), block(1), finished], [0, 1, 100]],
    ["no total: nothing until finished", [started(), block(500), block(500), finished], [100]],
    ["a total of 0 counts as none", [started(0), block(10), finished], [100]],
    ["more than announced stays at 100", [started(10), block(8), block(8), finished], [80, 100, 100]],
  ])("%s", (_name, events, expected) => {
    expect(reports(events)).toEqual(expected);
  });
});
