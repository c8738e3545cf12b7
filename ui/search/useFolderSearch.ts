import { useEffect, useRef, useState } from "react";
import type { TreeNode } from "../bridge";
import type { SearchOptions } from "./pattern";
import { searchFolder, type SearchResult } from "./searchFolder";
import { SearchScheduler } from "./searchScheduler";

/** What {@link useFolderSearch} shows: the current result, if any, and whether one is coming. */
export interface FolderSearchState {
  result: SearchResult | null;
  searching: boolean;
}

/**
 * Searches the tree a moment after the query, the options, the tree or `refresh` last changed.
 * No folder or a blank query clears the result at once and stops any running search; the query
 * itself is searched as typed, blanks included.
 */
export function useFolderSearch(
  root: TreeNode | null,
  query: string,
  options: SearchOptions,
  refresh: number,
): FolderSearchState {
  const [state, setState] = useState<FolderSearchState>({ result: null, searching: false });
  const scheduler = useRef<SearchScheduler | null>(null);
  if (scheduler.current === null) {
    scheduler.current = new SearchScheduler((result) => setState({ result, searching: false }));
  }

  useEffect(() => {
    const current = scheduler.current!;
    if (!root || query.trim() === "") {
      current.invalidate();
      setState({ result: null, searching: false });
      return;
    }
    setState((previous) => ({ result: previous.result, searching: true }));
    current.schedule((isCancelled) => searchFolder(root, query, options, isCancelled));
  }, [root, query, options, refresh]);

  // The timer and a running search end with the panel.
  useEffect(() => () => void scheduler.current?.invalidate(), []);

  return state;
}
