import type { SearchResult } from "./searchFolder";

/** Delay after the last change before a search starts, in ms. */
export const SEARCH_DELAY_MS = 300;

/** Runs one search; it asks `isCancelled` before each step and resolves null once it is true. */
export type SearchRun = (isCancelled: () => boolean) => Promise<SearchResult | null>;

/**
 * Starts searches a moment after the last change, one generation each: a newer schedule or an
 * invalidation cancels the timer of the older one and makes a running older search stop and
 * drop its result, so only the current generation's result ever reaches `onResult`.
 */
export class SearchScheduler {
  private generation = 0;
  private timer: ReturnType<typeof setTimeout> | null = null;

  constructor(private readonly onResult: (result: SearchResult) => void) {}

  /** Starts `run` after the delay, as the new current generation. */
  schedule(run: SearchRun): void {
    const generation = this.invalidate();
    this.timer = setTimeout(() => {
      this.timer = null;
      const isCancelled = () => generation !== this.generation;
      run(isCancelled).then(
        (result) => {
          if (result && !isCancelled()) this.onResult(result);
        },
        () => {
          // A search reports unreadable files by leaving them out; it does not fail as a whole.
        },
      );
    }, SEARCH_DELAY_MS);
  }

  /** Cancels the pending timer and any running search; returns the new generation number. */
  invalidate(): number {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    return ++this.generation;
  }
}
