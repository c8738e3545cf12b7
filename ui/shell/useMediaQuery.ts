import { useEffect, useState } from "react";

function queryList(query: string): MediaQueryList | null {
  return typeof window.matchMedia === "function" ? window.matchMedia(query) : null;
}

/**
 * Returns whether the window matches the media `query`, following every change for as long as
 * the caller is mounted. Without media-query support the answer is false.
 */
export function useMediaQuery(query: string): boolean {
  const [matches, setMatches] = useState(() => queryList(query)?.matches ?? false);

  useEffect(() => {
    const list = queryList(query);
    if (!list) {
      setMatches(false);
      return;
    }
    // The window may have changed between the first render and this subscription.
    setMatches(list.matches);
    const follow = (event: MediaQueryListEvent) => setMatches(event.matches);
    list.addEventListener("change", follow);
    return () => list.removeEventListener("change", follow);
  }, [query]);

  return matches;
}
