import { isolateHistory } from "@codemirror/commands";
import { Annotation, type ChangeSpec } from "@codemirror/state";
import type { EditorView } from "@codemirror/view";
import { commonEnds } from "../commonEnds";

/** How long after the user's last edit an outside text has to wait before it replaces the editor's. */
export const OUTSIDE_TEXT_QUIET_MS = 200;

/** Marks a transaction that writes an outside text into the editor; such changes are not reported back. */
export const outsideText = Annotation.define<boolean>();

/**
 * Returns the change that turns `current` into `next`, trimmed to the span between their common
 * start and common end, or null when the texts are equal. The result is the whole new text all
 * the same; trimming only keeps the caret and the scroll position where the texts agree.
 */
export function textReplacement(current: string, next: string): ChangeSpec | null {
  if (current === next) return null;
  let { prefix: start, suffix: end } = commonEnds(current, next);
  // Never split a surrogate pair: widen the span to include both halves.
  if (start > 0 && isHighSurrogate(current.charCodeAt(start - 1))) start--;
  if (end > 0 && isLowSurrogate(current.charCodeAt(current.length - end))) end--;
  return { from: start, to: current.length - end, insert: next.slice(start, next.length - end) };
}

function isHighSurrogate(code: number): boolean {
  return code >= 0xd800 && code <= 0xdbff;
}

function isLowSurrogate(code: number): boolean {
  return code >= 0xdc00 && code <= 0xdfff;
}

/**
 * Keeps one editor in step with the text its owner holds. The owner reports every edit the user
 * makes (`userEdited`), every text the editor hands it (`reported`) and offers every text it holds
 * (`offer`); an offered text that differs from
 * the last one the editor knows of is an outside change, written into the editor as one undo step,
 * but never sooner than OUTSIDE_TEXT_QUIET_MS after the user's last edit.
 */
export class OutsideTextSync {
  // The text the owner is known to hold: what the editor last reported or last took in. Owners
  // hand back the very string they were given, so the common comparison is by reference.
  private known: string;
  private lastUserEdit = Number.NEGATIVE_INFINITY;
  private pending: string | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;

  /** `view` is read at each write, so a view whose state was replaced keeps working. */
  constructor(
    private readonly view: EditorView,
    initial: string,
    private readonly now: () => number = Date.now,
  ) {
    this.known = initial;
  }

  /**
   * Records that the user changed the editor's text. When an outside text was still waiting for
   * the user to pause, the edit was made on the older text: the waiting text is dropped and
   * returned, so that the owner can ask which one wins; otherwise returns null.
   */
  userEdited(): string | null {
    const overtaken = this.pending;
    this.cancel();
    this.lastUserEdit = this.now();
    return overtaken;
  }

  /** Records that the owner now holds `text`, handed over by the editor. */
  reported(text: string): void {
    this.known = text;
  }

  /** Takes the owner's current text; writes it into the editor now or once the user pauses. */
  offer(value: string): void {
    if (value === this.known) {
      // The owner holds the editor's text again (the user's later edit won): nothing is left to write.
      this.cancel();
      return;
    }
    this.pending = value;
    this.schedule();
  }

  /** Starts over with `text` as the known text (another document); drops any waiting write. */
  reset(text: string): void {
    this.cancel();
    this.known = text;
    this.lastUserEdit = Number.NEGATIVE_INFINITY;
  }

  /** Drops any waiting write and its timer. */
  dispose(): void {
    this.cancel();
  }

  private schedule(): void {
    const wait = this.lastUserEdit + OUTSIDE_TEXT_QUIET_MS - this.now();
    if (wait <= 0) {
      this.apply();
      return;
    }
    // An edit during the wait moves the deadline: the timer then looks again instead of writing.
    this.timer ??= setTimeout(() => {
      this.timer = null;
      if (this.pending !== null) this.schedule();
    }, wait);
  }

  private apply(): void {
    const value = this.pending;
    this.cancel();
    if (value === null) return;
    this.known = value;
    const change = textReplacement(this.view.state.doc.toString(), value);
    if (!change) return;
    this.view.dispatch({
      changes: change,
      annotations: [outsideText.of(true), isolateHistory.of("full")],
    });
  }

  private cancel(): void {
    this.pending = null;
    if (this.timer !== null) {
      clearTimeout(this.timer);
      this.timer = null;
    }
  }
}
