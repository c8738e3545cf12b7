/** The prefix the sanitising step writes in front of every id that came from the document. */
export const USER_CONTENT_PREFIX = "user-content-";

/**
 * The element inside `root` that an in-page link to `#fragment` means. Ids in the page carry
 * the "user-content-" prefix, so a link written against the bare slug ("#intro") is looked up
 * with the prefix first, then as written (footnote links already name the prefixed id, so
 * their targets end up with the prefix twice and are found by the first lookup). The fragment
 * may be percent-encoded, as link targets with non-ASCII slugs are. Null when nothing matches.
 */
export function findFragmentTarget(root: ParentNode, fragment: string): Element | null {
  const name = decodeFragment(fragment.startsWith("#") ? fragment.slice(1) : fragment);
  if (name === "") return null;
  return elementWithId(root, USER_CONTENT_PREFIX + name) ?? elementWithId(root, name);
}

/**
 * Scrolls `scroller` so that `target`, one of its descendants, sits at its top. Smooth unless
 * `behavior` says otherwise or the user asked the system for reduced motion.
 */
export function scrollToElement(scroller: HTMLElement, target: Element, behavior: ScrollBehavior = "smooth"): void {
  const offset = target.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
  // Only the preview's own container moves; scrollIntoView would also move outer panes.
  scroller.scrollTo({ top: scroller.scrollTop + offset, behavior: motion(behavior) });
}

/**
 * Brings the heading whose id is "user-content-" + `slug` to the top of the preview `scroller`.
 * Returns false, and leaves the scroll position alone, when the preview has no such heading.
 */
export function scrollToSlug(scroller: HTMLElement, slug: string, behavior: ScrollBehavior = "smooth"): boolean {
  const target = elementWithId(scroller, USER_CONTENT_PREFIX + slug);
  if (!target) return false;
  scrollToElement(scroller, target, behavior);
  return true;
}

/**
 * Follows an in-page link (`href` starting with "#") inside the preview `scroller`: "#" and
 * "#top" go to the top, as in a browser; anything else to its target when there is one.
 * Returns whether the preview moved.
 */
export function followFragmentLink(scroller: HTMLElement, href: string): boolean {
  const target = findFragmentTarget(scroller, href);
  if (target) {
    scrollToElement(scroller, target);
    return true;
  }
  const name = decodeFragment(href.slice(1));
  if (name === "" || name.toLowerCase() === "top") {
    scroller.scrollTo({ top: 0, behavior: motion("smooth") });
    return true;
  }
  return false;
}

// Compared as strings rather than through a selector, because ids may hold any character.
function elementWithId(root: ParentNode, id: string): Element | null {
  for (const element of root.querySelectorAll("[id]")) {
    if (element.id === id) return element;
  }
  return null;
}

function decodeFragment(fragment: string): string {
  try {
    return decodeURIComponent(fragment);
  } catch {
    return fragment;
  }
}

function motion(behavior: ScrollBehavior): ScrollBehavior {
  if (behavior !== "smooth" || typeof window.matchMedia !== "function") return behavior;
  return window.matchMedia("(prefers-reduced-motion: reduce)").matches ? "auto" : "smooth";
}
