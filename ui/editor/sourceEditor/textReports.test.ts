import { EditorState, Text } from "@codemirror/state";
import { afterEach, describe, expect, it, vi } from "vitest";
import { nextTask } from "../../preview/blocks/nextTask";
import { applyEdit } from "../../preview/blocks/protocol";
import { flushPendingEdits, hasPendingEdits, registerPendingEdits } from "../../stores/pendingEdits";
import { type HandedEdit, handedEdit } from "../handedEdits";
import {
  IMMEDIATE_REPORT_CHARS,
  REPORT_COST_FACTOR,
  LONG_TEXT_MAX_WAIT_MS,
  REPORT_MAX_WAIT_MS,
  REPORT_QUIET_MS,
  TextReporter,
  afterNextFrame,
  type AfterFrame,
} from "./textReports";

const doc = (text: string) => Text.of(text.split("\n"));
const long = (mark: string) => doc(`${"x".repeat(IMMEDIATE_REPORT_CHARS)}${mark}`);

const stops: (() => void)[] = [];
afterEach(() => {
  for (const stop of stops.splice(0)) stop();
});

// A frame scheduler the test runs by hand, and a clock it moves by hand.
function harness() {
  const scheduled: { run: () => void; delay: number; cancelled: boolean }[] = [];
  const afterFrame: AfterFrame = (run, delay) => {
    const entry = { run, delay, cancelled: false };
    scheduled.push(entry);
    return () => {
      entry.cancelled = true;
    };
  };
  let clock = 0;
  const turnEnds: (() => void)[] = [];
  const reporter = new TextReporter(afterFrame, () => clock, (run) => turnEnds.push(run));
  // Nothing one test leaves unreported may count as pending in the next.
  stops.push(() => reporter.flush());
  const runFrame = () => {
    for (const entry of scheduled.splice(0)) if (!entry.cancelled) entry.run();
  };
  const endTurn = () => {
    for (const run of turnEnds.splice(0)) run();
  };
  return { reporter, scheduled, runFrame, endTurn, tick: (ms: number) => (clock += ms) };
}

describe("handing an editor's text over", () => {
  it.each([
    { form: "a short text", text: doc("# Notes\nshort"), typed: false, atOnce: true },
    { form: "a text just under the limit", text: doc("y".repeat(IMMEDIATE_REPORT_CHARS - 1)), typed: false, atOnce: true },
    { form: "a text at the limit", text: doc("y".repeat(IMMEDIATE_REPORT_CHARS)), typed: false, atOnce: false },
    { form: "a short text typed", text: doc("# Notes\nshort"), typed: true, atOnce: false },
    { form: "a text at the limit typed", text: doc("y".repeat(IMMEDIATE_REPORT_CHARS)), typed: true, atOnce: false },
  ])("$form goes at once: $atOnce", ({ text, typed, atOnce }) => {
    const { reporter, runFrame } = harness();
    const deliver = vi.fn();
    reporter.edited(text, "a", deliver, typed);
    expect(deliver).toHaveBeenCalledTimes(atOnce ? 1 : 0);
    expect(hasPendingEdits()).toBe(!atOnce);
    runFrame();
    expect(deliver).toHaveBeenCalledExactlyOnceWith(text.toString());
    expect(hasPendingEdits()).toBe(false);
  });

  it("hands over only the latest of several keystrokes made before the frame", () => {
    const { reporter, runFrame, scheduled } = harness();
    const deliver = vi.fn();
    for (const mark of ["a", "ab", "abc"]) reporter.edited(long(mark), "a", deliver);
    expect(scheduled.filter((entry) => !entry.cancelled)).toHaveLength(1);
    runFrame();
    expect(deliver).toHaveBeenCalledExactlyOnceWith(long("abc").toString());
  });

  it("hands the latest keystroke over when a flow asks for it, and not again after the frame", () => {
    const { reporter, runFrame } = harness();
    stops.push(registerPendingEdits(() => reporter.flush()));
    const deliver = vi.fn();
    reporter.edited(long("a"), "a", deliver);
    reporter.edited(long("ab"), "a", deliver);
    flushPendingEdits();
    expect(deliver).toHaveBeenCalledExactlyOnceWith(long("ab").toString());
    expect(hasPendingEdits()).toBe(false);
    runFrame();
    expect(deliver).toHaveBeenCalledTimes(1);
  });

  it("hands a document's keystrokes to that document before an edit of another one", () => {
    const { reporter } = harness();
    const first = vi.fn();
    const second = vi.fn();
    reporter.edited(long("first"), "a", first);
    reporter.edited(long("second"), "b", second);
    expect(first).toHaveBeenCalledExactlyOnceWith(long("first").toString());
    expect(second).not.toHaveBeenCalled();
    reporter.flush();
    expect(second).toHaveBeenCalledExactlyOnceWith(long("second").toString());
  });

  it.each([
    { form: "a short text", text: (mark: string) => doc(`# Notes ${mark}`), longest: REPORT_MAX_WAIT_MS },
    { form: "a long text", text: long, longest: LONG_TEXT_MAX_WAIT_MS },
  ])("waits for typing to pause in $form, but no longer than the longest wait", ({ text, longest }) => {
    const { reporter, scheduled, tick } = harness();
    const deliver = vi.fn();
    const waits: number[] = [];
    for (let key = 0; key < Math.ceil(longest / 30) + 2; key++) {
      reporter.edited(text(`k${key}`), "a", deliver, true);
      waits.push(scheduled.at(-1)!.delay);
      tick(30);
    }
    // The first key goes right after its frame; the next ones, 30 ms apart, put it off by the
    // quiet time each, until the longest wait is near.
    const expected = waits.map((_, key) =>
      key === 0 ? 0 : Math.max(0, Math.min(REPORT_QUIET_MS, longest - 30 * key)),
    );
    expect(waits).toEqual(expected);
    expect(waits[1]).toBe(REPORT_QUIET_MS);
    expect(waits.at(-1)).toBe(0);
    expect(scheduled.filter((entry) => !entry.cancelled)).toHaveLength(1);
    expect(deliver).not.toHaveBeenCalled();
  });

  it.each([
    { form: "pressed 30 ms apart and handled 60 ms apart", pressedMs: 30, handledMs: 60, waits: true },
    { form: "pressed 60 ms apart and handled 60 ms apart", pressedMs: 60, handledMs: 60, waits: false },
    { form: "pressed 30 ms apart and handled at once", pressedMs: 30, handledMs: 30, waits: true },
  ])("judges whether typing goes on by when the keys were pressed: keys $form", ({ pressedMs, handledMs, waits }) => {
    const { reporter, scheduled, tick } = harness();
    // The page handles the keys later than they were pressed, later and later as it falls behind.
    const pressedAt = (key: number) => 10_000 + key * pressedMs;
    tick(10_000);
    for (let key = 0; key < 4; key++) {
      reporter.edited(long(`k${key}`), "a", vi.fn(), true, undefined, pressedAt(key));
      if (key > 0) expect(scheduled.at(-1)!.delay).toBe(waits ? REPORT_QUIET_MS : 0);
      tick(handledMs);
    }
  });

  it.each([
    { form: "in the future", first: 100_000, second: undefined },
    { form: "too long ago", first: undefined, second: -10_000 },
  ])("takes a press time $form for the time the edit was handled", ({ first, second }) => {
    const { reporter, scheduled, tick } = harness();
    tick(20_000);
    reporter.edited(long("a"), "a", vi.fn(), true, undefined, first === undefined ? undefined : 20_000 + first);
    // Handled 60 ms apart: a pause, unless the unbelievable time were taken for the key's.
    tick(60);
    reporter.edited(long("ab"), "a", vi.fn(), true, undefined, second === undefined ? undefined : 20_060 + second);
    expect(scheduled.at(-1)!.delay).toBe(0);
  });

  it("waits a few times the last hand-over's cost before the next one while typing goes on", () => {
    const { reporter, scheduled, runFrame, tick } = harness();
    const deliver = vi.fn(() => tick(100));
    reporter.edited(long("a"), "a", deliver);
    expect(scheduled[0].delay).toBe(0);
    runFrame();
    reporter.edited(long("ab"), "a", deliver);
    expect(scheduled.at(-1)!.delay).toBe(REPORT_COST_FACTOR * 100);
  });

  it("hands the last key of a run over once typing pauses, however costly the last hand-over", () => {
    const { reporter, scheduled, runFrame, tick } = harness();
    const deliver = vi.fn(() => tick(100));
    reporter.edited(long("a"), "a", deliver);
    runFrame();
    // The page rests 300 ms from here; a key after a pause waits for that.
    reporter.edited(long("ab"), "a", deliver);
    expect(scheduled.at(-1)!.delay).toBe(REPORT_COST_FACTOR * 100);
    // Typing goes on: each key waits only for the pause that may end the run.
    for (const mark of ["abc", "abcd", "abcde"]) {
      tick(30);
      reporter.edited(long(mark), "a", deliver);
      expect(scheduled.at(-1)!.delay).toBe(REPORT_QUIET_MS);
    }
  });

  it("counts what the hand-over set off in its turn as part of its cost", () => {
    const { reporter, scheduled, runFrame, endTurn, tick } = harness();
    // The owner takes the text in 50 ms; the redraw it sets off runs 90 ms more in the same turn.
    reporter.edited(long("a"), "a", () => tick(50));
    runFrame();
    reporter.edited(long("ab"), "a", vi.fn());
    expect(scheduled.at(-1)!.delay).toBe(REPORT_COST_FACTOR * 50);
    tick(90);
    endTurn();
    reporter.edited(long("abc"), "a", vi.fn());
    expect(scheduled.at(-1)!.delay).toBe(REPORT_COST_FACTOR * 140);
  });

  it("still counts the edit as handed over when the owner fails to take it", () => {
    const { reporter } = harness();
    reporter.edited(long("a"), "a", () => {
      throw new Error("broken owner");
    });
    expect(() => reporter.flush()).toThrow("broken owner");
    expect(hasPendingEdits()).toBe(false);
    expect(reporter.pending).toBe(false);
  });
});

describe("the text handed over after edits", () => {
  // A small generator with a fixed seed, so that a failure repeats.
  function randomFrom(seed: number) {
    let state = seed;
    return (below: number) => {
      state = (state * 1_103_515_245 + 12_345) % 2_147_483_648;
      return state % below;
    };
  }

  // One edit of `state` by the editor: one to three changes, each an insertion, a deletion or a
  // replacement, some of them with line breaks.
  function randomEdit(state: EditorState, random: (below: number) => number) {
    const length = state.doc.length;
    const changes = [];
    let from = 0;
    for (let n = 1 + random(3); n > 0 && from <= length; n--) {
      const start = from + random(Math.max(1, Math.floor((length - from) / 2)));
      const end = Math.min(length, start + [0, 0, 1, 7, 300][random(5)]!);
      changes.push({ from: start, to: end, insert: ["", "q", "line\nbreak", "é😀", "\n\n"][random(5)]! });
      from = end + 1;
    }
    return state.update({ changes });
  }

  it.each([
    { form: "every edit handed over", seed: 1, flushEvery: 1 },
    { form: "every few edits handed over", seed: 2, flushEvery: 4 },
    { form: "a long run of edits handed over once", seed: 3, flushEvery: 40 },
  ])("is the editor's text with $form", ({ seed, flushEvery }) => {
    const { reporter } = harness();
    const random = randomFrom(seed);
    let state = EditorState.create({ doc: `${"word ".repeat(30_000)}\n# end\n` });
    const delivered: string[] = [];
    for (let edit = 1; edit <= 120; edit++) {
      const tr = randomEdit(state, random);
      const change = { from: state.doc, changes: tr.changes };
      reporter.edited(tr.state.doc, "a", (text) => delivered.push(text), true, change);
      state = tr.state;
      if (edit % flushEvery === 0) {
        reporter.flush();
        expect(delivered.at(-1)).toBe(state.doc.toString());
      }
    }
    reporter.flush();
    expect(delivered.at(-1)).toBe(state.doc.toString());
  });

  it("splices the edits into the last text instead of reading the whole editor's text again", () => {
    const { reporter } = harness();
    const start = EditorState.create({ doc: long("a").toString() });
    const first = start.update({ changes: { from: 0, insert: "b" } });
    reporter.edited(first.state.doc, "a", vi.fn(), true, { from: start.doc, changes: first.changes });
    reporter.flush();
    const second = first.state.update({ changes: { from: 5, to: 7, insert: "cd" } });
    const joined = vi.spyOn(second.state.doc, "toString");
    const deliver = vi.fn();
    reporter.edited(second.state.doc, "a", deliver, true, { from: first.state.doc, changes: second.changes });
    reporter.flush();
    expect(joined).not.toHaveBeenCalled();
    expect(deliver).toHaveBeenCalledExactlyOnceWith(`bxxxxcd${"x".repeat(IMMEDIATE_REPORT_CHARS - 6)}a`);
  });

  it.each([
    { form: "a text written in from outside between two edits", outside: true },
    { form: "an edit that does not say where it came from", unknown: true },
    { form: "the last text was forgotten", forgot: true },
  ])("reads the editor's whole text after $form", ({ outside, unknown, forgot }) => {
    const { reporter } = harness();
    const start = EditorState.create({ doc: long("a").toString() });
    const first = start.update({ changes: { from: 0, insert: "b" } });
    reporter.edited(first.state.doc, "a", vi.fn(), true, { from: start.doc, changes: first.changes });
    reporter.flush();
    if (forgot) reporter.forgetText();
    // The outside text reaches the editor without an edit of its own.
    const before = outside ? first.state.update({ changes: { from: 3, insert: "OUTSIDE" } }).state : first.state;
    const second = before.update({ changes: { from: 1, to: 2, insert: "z" } });
    const deliver = vi.fn();
    const joined = vi.spyOn(second.state.doc, "toString");
    const change = unknown ? undefined : { from: before.doc, changes: second.changes };
    reporter.edited(second.state.doc, "a", deliver, true, change);
    reporter.flush();
    expect(joined).toHaveBeenCalled();
    expect(deliver).toHaveBeenCalledExactlyOnceWith(second.state.doc.toString());
  });
});

describe("the edit told with the text handed over", () => {
  // Hands over each list of edits of a long text in turn; answers each text handed over with the
  // edit told beside it.
  function handOver(editLists: Array<Array<{ from: number; to?: number; insert: string }>>) {
    const { reporter } = harness();
    let state = EditorState.create({ doc: long("a").toString() });
    let before: string | null = null;
    const told: Array<{ before: string | null; text: string; edit: HandedEdit | null }> = [];
    for (const edits of editLists) {
      let text = "";
      for (const changes of edits) {
        const tr = state.update({ changes });
        reporter.edited(tr.state.doc, "a", (handed) => (text = handed), true, { from: state.doc, changes: tr.changes });
        state = tr.state;
      }
      reporter.flush();
      told.push({ before, text, edit: before === null ? null : handedEdit(before, text) });
      before = text;
    }
    return told;
  }

  it("is the one stretch the edits since the last text changed", () => {
    const told = handOver([
      [{ from: 0, insert: "first" }],
      [{ from: 3, insert: "a" }, { from: 4, insert: "b" }, { from: 5, insert: "c" }],
      [{ from: 10, to: 20, insert: "" }],
      [{ from: 2, to: 4, insert: "line\nbreak é😀" }],
    ]);
    for (const { before, text, edit } of told.slice(1)) {
      expect(edit).not.toBeNull();
      expect(applyEdit(before!, edit!)).toBe(text);
    }
    expect(told[1].edit).toEqual({ at: 3, remove: 0, insert: "abc" });
  });

  it("is not told for edits of two stretches, nor once the turn has ended", async () => {
    const told = handOver([[{ from: 0, insert: "first" }], [{ from: 1, insert: "x" }, { from: 900, insert: "y" }], [{ from: 2, insert: "z" }]]);
    expect(told[1].edit).toBeNull();
    expect(told[2].edit).not.toBeNull();
    await nextTask();
    expect(handedEdit(told[2].before!, told[2].text)).toBeNull();
  });
});

describe("waiting for the frame and the wait after the edit", () => {
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.useRealTimers();
  });

  it.each([
    { form: "a frame quicker than the wait", frameMs: 10, waitMs: 40, runsAt: 40 },
    { form: "a frame that used most of the wait", frameMs: 30, waitMs: 40, runsAt: 40 },
    { form: "a frame longer than the wait", frameMs: 60, waitMs: 40, runsAt: 60 },
    { form: "no wait", frameMs: 25, waitMs: 0, runsAt: 25 },
  ])("counts the wait from the edit with $form", ({ frameMs, waitMs, runsAt }) => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance"] });
    let drawFrame = () => {};
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => {
      drawFrame = () => callback(performance.now());
      return 1;
    });
    vi.stubGlobal("cancelAnimationFrame", vi.fn());
    const started = performance.now();
    const ranAt: number[] = [];
    afterNextFrame(() => ranAt.push(performance.now() - started), waitMs);
    vi.advanceTimersByTime(frameMs);
    expect(ranAt).toEqual([]);
    drawFrame();
    vi.advanceTimersByTime(200);
    expect(ranAt).toEqual([runsAt]);
  });
});
