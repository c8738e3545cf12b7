import type { ChangeSet, Text } from "@codemirror/state";
import { nextTask } from "../../preview/blocks/nextTask";
import { setHoldsPendingEdits } from "../../stores/pendingEdits";
import { type HandedEdit, noteHandedEdit } from "../handedEdits";

/**
 * Texts shorter than this are handed over at once after an edit other than typing (a command, a
 * paste, an undo). Typed text, and every edit of a longer text, is handed over after the frame
 * that shows it, and once typing pauses: storing a text and drawing what depends on it takes
 * longer than a frame on a slow machine, even for a short one, and the person must see the
 * character they typed first, and the next one as soon.
 */
export const IMMEDIATE_REPORT_CHARS = 100_000;

/**
 * A keystroke made within this long of the one before counts as typing going on: the text is
 * then handed over once no key came for this long...
 */
export const REPORT_QUIET_MS = 40;

/** ...and while typing goes on, no later than this after the first edit it has not seen... */
export const REPORT_MAX_WAIT_MS = 150;

/**
 * ...or this, for a text of {@link IMMEDIATE_REPORT_CHARS} or more. Keys closer together than
 * the quiet time come from a held key or from a machine, rarely from a person, who pauses longer
 * between words; with a long text every hand-over in such a run is work that the keys still
 * coming have to wait for.
 */
export const LONG_TEXT_MAX_WAIT_MS = 1_000;

/** A key's press time further back than this is not believed: its edit counts as made now. */
export const PRESS_TIME_TRUSTED_MS = 5_000;

/**
 * While typing goes on, a long text is handed over again only after this many times the last
 * hand-over's own cost has passed, so that handing over never takes most of the page's thread.
 * The cost runs until the turn that handed over has ended: most of it is the redraw of what
 * shows the text, which runs after the owner took it.
 */
export const REPORT_COST_FACTOR = 3;

/**
 * Runs `run` after the next frame, and no sooner than `delayMs` after it was asked to: a frame
 * that took long has used up that much of the wait already. Returns the function that cancels it.
 */
export type AfterFrame = (run: () => void, delayMs: number) => () => void;

/** Runs `run` once the current turn of the page's event loop, with its microtasks, has ended. */
export type AfterTurn = (run: () => void) => void;

const afterThisTurn: AfterTurn = (run) => void nextTask().then(run);

export const afterNextFrame: AfterFrame = (run, delayMs) => {
  const asked = performance.now();
  let timer: ReturnType<typeof setTimeout> | null = null;
  let frame: number | null = null;
  const later = () => {
    frame = null;
    timer = setTimeout(run, Math.max(0, delayMs - (performance.now() - asked)));
  };
  if (typeof requestAnimationFrame === "function") frame = requestAnimationFrame(later);
  else later();
  return () => {
    if (frame !== null) cancelAnimationFrame(frame);
    if (timer !== null) clearTimeout(timer);
  };
};

/** An edit as the editor made it: the text it started from and the changes it made to it. */
export interface EditChanges {
  from: Text;
  changes: ChangeSet;
}

/**
 * `text` with `changes` made to it. The pieces are joined with `+`, which the engine keeps as a
 * list of pieces until something reads the characters: handing the text over then copies nothing.
 */
export function applyChanges(text: string, changes: ChangeSet): string {
  let out = "";
  let kept = 0;
  changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    out += text.slice(kept, fromA) + inserted.toString();
    kept = toA;
  });
  return out + text.slice(kept);
}

/** `changes` as one edit, when they change one stretch of the text; else null. */
function singleEdit(changes: ChangeSet): HandedEdit | null {
  let edit: HandedEdit | null = null;
  let stretches = 0;
  changes.iterChanges((fromA, toA, _fromB, _toB, inserted) => {
    stretches++;
    edit = { at: fromA, remove: toA - fromA, insert: inserted.toString() };
  });
  return stretches === 1 ? edit : null;
}

/**
 * Hands an editor's text to its owner. Short texts go at once; a long one goes after the frame
 * that draws the edit, at most once per few times its own cost while typing goes on, and
 * always at once when `flush` is called. Meanwhile the editor counts as holding unreported edits
 * (`setHoldsPendingEdits`), so that the host and every flow that reads the document first take
 * the latest keystroke.
 */
export class TextReporter {
  private latest: Text | null = null;
  private owner: unknown = null;
  private deliver: ((text: string) => void) | null = null;
  private cancelTimer: (() => void) | null = null;
  private holds = false;
  private readyAt = 0;
  // When the oldest edit not handed over yet was made, and when the last one was.
  private waitingSince = 0;
  private lastEditAt = Number.NEGATIVE_INFINITY;
  // The last text handed over, and the edits made to it since, up to the latest text: the next
  // string is that one with the edits spliced in. Joining the editor's lines again would copy
  // the whole document line by line at every hand-over.
  private handedOver: { doc: Text; text: string } | null = null;
  private since: ChangeSet | null = null;

  constructor(
    private readonly afterFrame: AfterFrame = afterNextFrame,
    private readonly now: () => number = () => performance.now(),
    private readonly afterTurn: AfterTurn = afterThisTurn,
  ) {}

  /**
   * Records that the user changed the text of `owner` (a document) to `doc`, by typing when
   * `typed` is set. `deliver` receives it as a string, now or soon; it is bound to the owner as
   * it was when the edit was made, so that an edit is never handed to a document the editor
   * shows later. `change` tells how `doc` came from the text before the edit, when the editor
   * knows it, and `pressedAt` when the key that made it was pressed, on the page's clock.
   */
  edited(
    doc: Text,
    owner: unknown,
    deliver: (text: string) => void,
    typed = false,
    change?: EditChanges,
    pressedAt?: number,
  ): void {
    if (this.deliver !== null && this.owner !== owner) this.flush();
    this.follow(doc, change);
    this.latest = doc;
    this.owner = owner;
    this.deliver = deliver;
    const now = this.now();
    // Whether typing goes on is judged by when the keys were pressed: a page that fell behind
    // handles them further apart than they were typed, and would take its own delay for a pause
    // and hand over at every key, which puts it further behind.
    const at = pressedAt !== undefined && pressedAt <= now && now - pressedAt < PRESS_TIME_TRUSTED_MS ? pressedAt : now;
    const typing = at - this.lastEditAt < REPORT_QUIET_MS;
    this.lastEditAt = at;
    if (doc.length < IMMEDIATE_REPORT_CHARS && !typed) {
      this.flush();
      return;
    }
    this.setHolds(true);
    if (this.cancelTimer === null) {
      this.waitingSince = now;
    } else {
      this.cancelTimer();
    }
    // A single keystroke goes right after its frame, once the page has rested from the last
    // hand-over, so that handing over never takes more than a part of the page's thread. While
    // typing goes on, each keystroke puts the hand-over off until typing pauses; it goes with
    // typing still going on only once the longest wait is over and the page has rested. The
    // last key of a run is handed over as soon as typing pauses.
    const longest = doc.length < IMMEDIATE_REPORT_CHARS ? REPORT_MAX_WAIT_MS : LONG_TEXT_MAX_WAIT_MS;
    const untilLongest = this.waitingSince + longest - now;
    const untilRested = this.readyAt - now;
    const wait = Math.max(0, typing ? Math.min(REPORT_QUIET_MS, Math.max(untilLongest, untilRested)) : untilRested);
    this.cancelTimer = this.afterFrame(() => {
      this.cancelTimer = null;
      this.flush();
    }, wait);
  }

  /**
   * Forgets the last text handed over, after the latest has gone: the editor shows another
   * document now, and the text of one that was closed must not stay in memory for it.
   */
  forgetText(): void {
    this.flush();
    this.follow(null, undefined);
  }

  /** True while an edit has not been handed over yet. */
  get pending(): boolean {
    return this.deliver !== null;
  }

  /** Hands over the latest text now, if an edit has not been handed over yet. */
  flush(): void {
    this.cancelTimer?.();
    this.cancelTimer = null;
    const { latest, deliver } = this;
    this.latest = null;
    this.owner = null;
    this.deliver = null;
    if (latest === null || deliver === null) return;
    const started = this.now();
    const charge = () => {
      const finished = this.now();
      this.readyAt = finished + REPORT_COST_FACTOR * (finished - started);
    };
    const { handedOver, since } = this;
    let text: string;
    if (handedOver !== null && since !== null) {
      text = applyChanges(handedOver.text, since);
      const edit = singleEdit(since);
      if (edit !== null) noteHandedEdit(handedOver.text, text, edit);
    } else {
      text = latest.toString();
    }
    this.handedOver = { doc: latest, text };
    this.since = null;
    try {
      deliver(text);
    } finally {
      this.setHolds(false);
      // What the owner did itself counts at once, and what its taking set off in this turn
      // once the turn has ended. Counting the owner alone let a page that fell behind hand over
      // at every key, which put it further behind.
      charge();
      this.afterTurn(charge);
    }
  }

  // Keeps the chain of edits from the last text handed over unbroken, or drops it: a text the
  // editor took from outside, or another document's, reaches it without an edit of its own.
  private follow(doc: Text | null, change: EditChanges | undefined): void {
    // While edits are being followed, the chain ends at the latest text.
    const end = this.since !== null ? this.latest : this.handedOver?.doc;
    if (doc !== null && change !== undefined && end != null && change.from === end) {
      this.since = this.since === null ? change.changes : this.since.compose(change.changes);
      return;
    }
    this.handedOver = null;
    this.since = null;
  }

  private setHolds(holds: boolean): void {
    if (this.holds === holds) return;
    this.holds = holds;
    setHoldsPendingEdits(this, holds);
  }
}
