import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SearchResult } from "./searchFolder";
import { SEARCH_DELAY_MS, SearchScheduler } from "./searchScheduler";

const resultOf = (total: number): SearchResult => ({ files: [], totalMatches: total, truncated: false });

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

/** A search that waits for the test to finish it, reporting whether it was cancelled by then. */
function controllableRun(total: number) {
  let finish: () => void = () => {};
  let cancelledAtEnd: boolean | null = null;
  const run = vi.fn((isCancelled: () => boolean) => {
    return new Promise<SearchResult | null>((resolve) => {
      finish = () => {
        cancelledAtEnd = isCancelled();
        resolve(cancelledAtEnd ? null : resultOf(total));
      };
    });
  });
  return { run, finish: () => finish(), cancelled: () => cancelledAtEnd };
}

describe("SearchScheduler", () => {
  it("starts a search only after the delay since the last change", () => {
    const shown: SearchResult[] = [];
    const scheduler = new SearchScheduler((r) => shown.push(r));
    const first = controllableRun(1);
    const second = controllableRun(2);
    scheduler.schedule(first.run);
    vi.advanceTimersByTime(SEARCH_DELAY_MS - 1);
    scheduler.schedule(second.run);
    vi.advanceTimersByTime(SEARCH_DELAY_MS - 1);
    expect(first.run).not.toHaveBeenCalled();
    expect(second.run).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(first.run).not.toHaveBeenCalled();
    expect(second.run).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["a newer search", (s: SearchScheduler) => s.schedule(controllableRun(9).run)],
    ["an invalidation", (s: SearchScheduler) => void s.invalidate()],
  ])("drops a running search's result once %s came", async (_name, overtake) => {
    const shown: SearchResult[] = [];
    const scheduler = new SearchScheduler((r) => shown.push(r));
    const old = controllableRun(1);
    scheduler.schedule(old.run);
    vi.advanceTimersByTime(SEARCH_DELAY_MS);
    overtake(scheduler);
    old.finish();
    await vi.runAllTimersAsync();
    expect(old.cancelled()).toBe(true);
    expect(shown.map((r) => r.totalMatches)).not.toContain(1);
  });

  it("shows a result that is still current", async () => {
    const shown: SearchResult[] = [];
    const scheduler = new SearchScheduler((r) => shown.push(r));
    const run = controllableRun(7);
    scheduler.schedule(run.run);
    vi.advanceTimersByTime(SEARCH_DELAY_MS);
    run.finish();
    await vi.runAllTimersAsync();
    expect(shown).toStrictEqual([resultOf(7)]);
  });
});
