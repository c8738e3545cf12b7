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

// Where each scroller was put by the page's own last correction of its layout.
const corrections = new WeakMap<HTMLElement, number>();

/**
 * Moves `scroller` to `top` to keep what the reader sees in place while the page's layout
 * changes under it (blocks drawn with other heights than guessed, a page that grows at its end):
 * whatever follows the reader's scrolling can tell it apart with {@link wasCorrection}.
 */
export function correctScroll(scroller: HTMLElement, top: number): void {
  scroller.scrollTop = top;
  corrections.set(scroller, scroller.scrollTop);
}

/**
 * Whether `scroller` is where the page's own last correction put it, so that the scroll just
 * reported was not the reader's. Answers once for each correction.
 */
export function wasCorrection(scroller: HTMLElement): boolean {
  const top = corrections.get(scroller);
  corrections.delete(scroller);
  return top !== undefined && Math.abs(scroller.scrollTop - top) <= 1;
}

/** How long the preview must stay still before a jump counts as having come to rest. */
export const JUMP_REST_MS = 200;
/** How long a jump is watched at most. */
export const JUMP_WATCH_MS = 6_000;

// The watch of the latest jump in each preview; a new jump ends the one before.
const jumpWatches = new WeakMap<HTMLElement, () => void>();

/**
 * Makes sure a jump of `scroller` to `target` arrives: once the scroller has stayed still for
 * {@link JUMP_REST_MS}, a target that is not at the top although the scroller could bring it
 * there is put there at once. A smooth scroll can stop short: the engine cuts it off when
 * something else sets the position meanwhile, or when the page's layout changes under it. The
 * watch ends when the target has arrived, after {@link JUMP_WATCH_MS}, when the person scrolls,
 * presses a key or a button, or when the next jump starts; the returned function ends it early.
 */
export function settleJump(scroller: HTMLElement, target: Element): () => void {
  jumpWatches.get(scroller)?.();
  const started = performance.now();
  let timer: ReturnType<typeof setTimeout> | null = null;
  const view = scroller.ownerDocument;
  const personActs = ["wheel", "pointerdown", "keydown", "touchstart"] as const;

  const end = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
    scroller.removeEventListener("scroll", restart);
    for (const type of personActs) view.removeEventListener(type, end, true);
    if (jumpWatches.get(scroller) === end) jumpWatches.delete(scroller);
  };
  const check = () => {
    timer = null;
    if (!scroller.isConnected || !target.isConnected || performance.now() - started > JUMP_WATCH_MS) return end();
    const offset = target.getBoundingClientRect().top - scroller.getBoundingClientRect().top;
    const room = scroller.scrollHeight - scroller.clientHeight;
    const canMove = offset > 0 ? scroller.scrollTop < room - 1 : scroller.scrollTop > 0;
    if (Math.abs(offset) > 1 && canMove) scroller.scrollTo({ top: scroller.scrollTop + offset, behavior: "auto" });
    end();
  };
  function restart() {
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(check, JUMP_REST_MS);
  }

  scroller.addEventListener("scroll", restart, { passive: true });
  for (const type of personActs) view.addEventListener(type, end, true);
  jumpWatches.set(scroller, end);
  restart();
  return end;
}

/**
 * Follows an in-page link (`href` starting with "#") inside the preview `scroller`: "#" and
 * "#top" go to the top, as in a browser; anything else to its target when there is one, which
 * ends at the preview's top (as far as the page can scroll) even when the smooth scroll there
 * is cut short. `beforeMove` is called just before the preview moves. Returns whether it moved.
 */
export function followFragmentLink(scroller: HTMLElement, href: string, beforeMove?: () => void): boolean {
  const target = findFragmentTarget(scroller, href);
  if (target) {
    beforeMove?.();
    scrollToElement(scroller, target);
    settleJump(scroller, target);
    return true;
  }
  const name = decodeFragment(href.slice(1));
  if (name === "" || name.toLowerCase() === "top") {
    beforeMove?.();
    scroller.scrollTo({ top: 0, behavior: motion("smooth") });
    return true;
  }
  return false;
}

// Compared as strings rather than through a selector, because ids may hold any character.
function elementWithId(root: ParentNode, id: string): Element | null {
  const found = drawnElementWithId(root, id);
  if (found || !(root instanceof Element)) return found;
  // A long page draws only what is near the view; the element may still have to be drawn.
  const reveal = revealers.get(root);
  if (!reveal) return null;
  reveal(id);
  return drawnElementWithId(root, id);
}

function drawnElementWithId(root: ParentNode, id: string): Element | null {
  for (const element of root.querySelectorAll("[id]")) {
    if (element.id === id) return element;
  }
  return null;
}

const revealers = new WeakMap<Element, (id: string) => void>();

/**
 * Lets jumps inside `scroller` reach elements that are not drawn yet: `reveal` is asked to draw
 * the element with the given id, at once. Answers the function that removes it again.
 */
export function registerRevealer(scroller: Element, reveal: (id: string) => void): () => void {
  revealers.set(scroller, reveal);
  return () => {
    if (revealers.get(scroller) === reveal) revealers.delete(scroller);
  };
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
