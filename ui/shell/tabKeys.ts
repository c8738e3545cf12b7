/**
 * Returns the index of the tab that a key press on the tab at `current` (of `count` tabs) moves
 * the focus to: the arrow keys go to the neighbour, wrapping at both ends; Home and End go to the
 * first and the last tab. Null for any other key, or when there are no tabs.
 */
export function tabIndexForKey(key: string, current: number, count: number): number | null {
  if (count <= 0) return null;
  switch (key) {
    case "ArrowRight":
      return (current + 1) % count;
    case "ArrowLeft":
      return (current - 1 + count) % count;
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}
