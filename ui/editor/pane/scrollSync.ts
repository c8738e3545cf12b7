import { wasCorrection } from "../../preview/previewScroll";
import { scrollFraction, scrollTopForFraction } from "./scrollFraction";

/** How long the side that scrolled last keeps the lead after its latest scroll event. */
export const SCROLL_LEADER_HOLD_MS = 80;

/**
 * How long after the person's last wheel turn, key or button in the preview its scrolling still
 * counts as theirs: a wheel's smooth scroll and a link's jump run on for a while.
 */
export const HAND_SCROLL_MS = 1_000;

// What the person does in the preview that may scroll it.
const HAND_EVENTS = ["wheel", "pointerdown", "pointerup", "pointercancel", "keydown", "touchstart"] as const;

/** Finds one of the two scrolling elements; null while it is not (yet) on the page. */
export type ScrollerLookup = () => HTMLElement | null;

type Side = "source" | "preview";

/**
 * Keeps the preview scrolled to the same fraction as the source editor and the other way round,
 * and returns the function that stops it. Until both elements exist it looks for them once per
 * display frame. The side that scrolls first leads; the follower's own scroll events are ignored
 * until the leader has been quiet for {@link SCROLL_LEADER_HOLD_MS}, which keeps the two
 * handlers from driving each other. While `paused` answers true, neither side follows the other.
 * While `previewHoldsLead` answers true, the source follows the preview but never leads it: the
 * source editor also scrolls by itself (it corrects its position once it has measured lines it
 * only estimated before), and after a jump inside the preview that must not move the preview.
 */
export function startScrollSync(
  findSource: ScrollerLookup,
  findPreview: ScrollerLookup,
  paused: () => boolean = () => false,
  previewHoldsLead: () => boolean = () => false,
): () => void {
  let frame: number | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let leader: Side | null = null;
  let detach: (() => void) | null = null;
  // The position the sync itself last gave each side: a scroll event that only reports it is
  // an echo of the sync, not the person scrolling, and must not take the lead.
  const written = new Map<HTMLElement, number>();
  // When the person last turned the wheel over the preview, pressed a key or a button in it
  // (its scroll bar included), and whether a button is still held there.
  let handAt = Number.NEGATIVE_INFINITY;
  let handHeld = false;
  const readerScrolls = () => handHeld || performance.now() - handAt <= HAND_SCROLL_MS;

  const follow = (side: Side, from: HTMLElement, to: HTMLElement) => {
    // A jump that places both sides itself (the outline's) must not be undone by the sync.
    if (paused()) return;
    if (side === "source" && previewHoldsLead()) return;
    // The preview keeping what is in view in place while its layout changes is not the reader
    // scrolling it: the source stays, and keeps its lead. Nor is any move of the preview that
    // no hand on it began: the page draws, corrects and settles itself.
    if (side === "preview" && (wasCorrection(from) || !readerScrolls())) return;
    const echo = written.get(from);
    written.delete(from);
    if (echo !== undefined && Math.abs(from.scrollTop - echo) <= 1) return;
    const other: Side = side === "source" ? "preview" : "source";
    if (leader === other) return;
    leader = side;
    to.scrollTop = scrollTopForFraction(scrollFraction(from), to);
    written.set(to, to.scrollTop);
    if (timer !== null) clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      leader = null;
    }, SCROLL_LEADER_HOLD_MS);
  };

  const look = () => {
    frame = null;
    const source = findSource();
    const preview = findPreview();
    if (!source || !preview) {
      frame = requestAnimationFrame(look);
      return;
    }
    const onSource = () => follow("source", source, preview);
    const onPreview = () => follow("preview", preview, source);
    const onHand = (event: Event) => {
      handAt = performance.now();
      if (event.type === "pointerdown") handHeld = true;
      if (event.type === "pointerup" || event.type === "pointercancel") handHeld = false;
    };
    source.addEventListener("scroll", onSource, { passive: true });
    preview.addEventListener("scroll", onPreview, { passive: true });
    for (const type of HAND_EVENTS) preview.addEventListener(type, onHand, { passive: true, capture: true });
    detach = () => {
      source.removeEventListener("scroll", onSource);
      preview.removeEventListener("scroll", onPreview);
      for (const type of HAND_EVENTS) preview.removeEventListener(type, onHand, { capture: true });
    };
  };

  frame = requestAnimationFrame(look);

  return () => {
    if (frame !== null) cancelAnimationFrame(frame);
    frame = null;
    if (timer !== null) clearTimeout(timer);
    timer = null;
    detach?.();
    detach = null;
  };
}
