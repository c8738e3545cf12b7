import type { LaidOutBlock } from "./blockSession";
import { commonEnds } from "../../editor/commonEnds";
import { handedEdit, type HandedEdit } from "../../editor/handedEdits";
import { WORKER_READY, type RenderedBlock, type RenderReply, type RenderRequest } from "./protocol";

/**
 * The longest one block may take to render. A block that takes longer is given up, with its
 * worker: documents built to be slow (thousands of nested quotes or list levels) must not keep
 * the preview, or the machine, busy for minutes.
 */
export const BLOCK_TIME_LIMIT_MS = 5_000;

/**
 * One block of a page: where it is in the document, and its rendering; null for a block of a
 * very long text that was not asked for yet (see {@link RenderSession.want}).
 */
export interface PageBlock extends LaidOutBlock {
  block: RenderedBlock | null;
}

/** What a preview shows. */
export interface RenderedPage {
  /** The blocks, in document order; while a long text still renders, the blocks ready so far. */
  blocks: PageBlock[];
  /** The text the page's blocks were rendered from; null when there are none. */
  text: string | null;
  /** The text could not be rendered (too deep, or over the time limit). */
  failed: boolean;
  /** Every block of the text is on the page; false while a first page is still rendering. */
  complete: boolean;
  /**
   * Only the blocks asked for are rendered (a very long text): the others are in `blocks`
   * without a rendering.
   */
  lazy?: boolean;
}

/** A preview's connection to the renderer. */
export interface RenderSession {
  /** Renders `text`; the page follows through the session's listener. */
  render(text: string): void;
  /**
   * Asks for the renderings of the blocks from index `from` up to `to` of the page last shown,
   * when it is lazy: the part that comes into view.
   */
  want(from: number, to: number): void;
  /** Ends the session and frees what it holds. */
  close(): void;
}

interface SessionState {
  onPage: (page: RenderedPage) => void;
  generation: number;
  text: string;
  /** Whether the renderer holds `text`, so that the next text can go as an edit of it. */
  rendererHas: boolean;
  cache: Map<number, RenderedBlock>;
  layout: LaidOutBlock[] | null;
  /** Whether a whole page is shown, so that a newer text waits until it is complete. */
  shown: boolean;
  busy: boolean;
  /** Whether the page is lazy, and the range of blocks last asked for. */
  lazy: boolean;
  wanted: string;
  /** A range of blocks was asked for and is not all rendered yet. */
  wanting: boolean;
  /** When the last partly rendered page was shown. */
  partialAt: number;
  /** When the last text was handed to the renderer. */
  sentAt: number;
  /** A long text that waits to be handed over, and the timer that hands it over. */
  waitingText: string | null;
  sendTimer: ReturnType<typeof setTimeout> | null;
}

/** Texts longer than this are handed to the renderer at most once per {@link SEND_INTERVAL_MS}. */
export const LARGE_TEXT_CHARS = 1_000_000;
export const SEND_INTERVAL_MS = 100;

/** How often a first page that is still rendering is shown again with the blocks since ready. */
const PARTIAL_PAGE_MS = 200;

/** Where the rendering runs: a worker, or the page's own thread where there is no worker. */
export interface Renderer {
  send(request: RenderRequest): void;
  /** Still loading its code: it says {@link WORKER_READY} once it can render. */
  loading?: boolean;
  /** Ends the worker, with whatever it was rendering. */
  stop?: () => void;
}

const sessions = new Map<number, SessionState>();
let nextSession = 1;
let renderer: Renderer | null = null;
// Whether the renderer's code is loaded; its silence counts only from then on.
let rendererReady = false;

/** How long a text rendered ahead of its preview waits for the preview to take it over. */
export const EARLY_RENDERING_KEPT_MS = 10_000;

// A text rendered before any preview asked for it, with the last page its rendering gave.
interface EarlyRendering {
  id: number;
  text: string;
  page: RenderedPage | null;
  timer: ReturnType<typeof setTimeout>;
}

let early: EarlyRendering | null = null;

function newSession(onPage: (page: RenderedPage) => void): SessionState {
  return { onPage, generation: 0, text: "", rendererHas: false, cache: new Map(), layout: null, shown: false, busy: false, lazy: false, wanted: "", wanting: false, partialAt: 0,
    sentAt: Number.NEGATIVE_INFINITY, waitingText: null, sendTimer: null };
}

/**
 * Starts loading the renderer's code before the first text comes, for when one is sure to come:
 * a program that reopens a document then renders it as soon as its text is read. Given the
 * `text` a preview is about to show, it starts rendering it at once, while the window builds
 * the editor; the first preview that renders the same text takes that rendering over. Only the
 * latest such text is kept, and only for {@link EARLY_RENDERING_KEPT_MS}.
 */
export function prepareRenderer(text?: string): void {
  renderer ??= createRenderer();
  if (text === undefined) return;
  dropEarlyRendering();
  const id = nextSession++;
  const entry: EarlyRendering = { id, text, page: null, timer: setTimeout(dropEarlyRendering, EARLY_RENDERING_KEPT_MS) };
  const state = newSession((page) => {
    entry.page = page;
  });
  sessions.set(id, state);
  early = entry;
  sendText(id, state, text);
}

function dropEarlyRendering(): void {
  if (early === null) return;
  clearTimeout(early.timer);
  if (sessions.delete(early.id)) send({ type: "close", session: early.id });
  early = null;
}

// The session of the early rendering of `text`, now showing its pages through `onPage`; null
// when there is none. The early rendering is given up either way: a preview that renders
// another text first will not need it.
function takeEarlyRendering(text: string, onPage: (page: RenderedPage) => void): number | null {
  const entry = early;
  const state = entry && sessions.get(entry.id);
  if (!entry || !state || entry.text !== text) {
    dropEarlyRendering();
    return null;
  }
  clearTimeout(entry.timer);
  early = null;
  state.onPage = onPage;
  if (entry.page) onPage(entry.page);
  return entry.id;
}

/** Opens a rendering session whose pages are handed to `onPage`. */
export function openRenderSession(onPage: (page: RenderedPage) => void): RenderSession {
  let id = nextSession++;
  sessions.set(id, newSession(onPage));
  return {
    render(text) {
      if (early !== null && sessions.get(id)?.generation === 0) {
        const taken = takeEarlyRendering(text, onPage);
        if (taken !== null) {
          sessions.delete(id);
          id = taken;
          return;
        }
      }
      const state = sessions.get(id);
      if (!state) return;
      // A text is handed over once: a preview can hear of one before it comes as its content.
      if (state.rendererHas && text === state.text) {
        // Any text still waiting is older.
        dropWaitingText(state);
        return;
      }
      if (text === state.waitingText) return;
      const now = Date.now();
      // Typing into a long text: finding what changed costs the page's thread a pass over the
      // whole text, and the renderer would only skip all but the newest, so the newest goes a
      // moment later. An edit the editor told costs nothing to hand over, and goes at once: the
      // last keys of a run must not wait for the text handed over just before them.
      const told = state.rendererHas ? handedEdit(state.text, text) : null;
      if (told === null && text.length > LARGE_TEXT_CHARS && now - state.sentAt < SEND_INTERVAL_MS) {
        state.waitingText = text;
        state.sendTimer ??= setTimeout(() => {
          state.sendTimer = null;
          const waiting = state.waitingText;
          state.waitingText = null;
          if (waiting !== null && sessions.has(id)) sendText(id, state, waiting);
        }, SEND_INTERVAL_MS - (now - state.sentAt));
        return;
      }
      dropWaitingText(state);
      sendText(id, state, text, told);
    },
    want(from, to) {
      const state = sessions.get(id);
      if (!state?.lazy) return;
      // The renderer was given up (another document's block ran over the limit, say) and took
      // this text with it: the new one is handed the text again before its blocks are asked for.
      if (!state.rendererHas) sendText(id, state, state.text);
      const asked = `${state.generation}:${from}-${to}`;
      if (asked === state.wanted) return;
      state.wanted = asked;
      state.wanting = true;
      send({ type: "want", session: id, generation: state.generation, from, to });
    },
    close() {
      const state = sessions.get(id);
      if (state?.sendTimer) clearTimeout(state.sendTimer);
      if (sessions.delete(id)) send({ type: "close", session: id });
    },
  };
}

function dropWaitingText(state: SessionState): void {
  state.waitingText = null;
  if (state.sendTimer !== null) clearTimeout(state.sendTimer);
  state.sendTimer = null;
}

function sendText(id: number, state: SessionState, text: string, told: HandedEdit | null = null): void {
  const previous = state.text;
  const generation = ++state.generation;
  state.text = text;
  state.busy = true;
  state.sentAt = Date.now();
  if (state.rendererHas) {
    // Only what changed: copying a whole long text to the worker costs more than the keystroke.
    // The editor tells what it changed; comparing the texts would read the whole new one first.
    const edit = told ?? editBetween(previous, text);
    send({ type: "edit", session: id, generation, ...edit });
  } else {
    send({ type: "render", session: id, generation, text });
  }
  state.rendererHas = true;
}

// The edit that makes `after` of `before`, found by comparing them.
function editBetween(before: string, after: string): HandedEdit {
  const { prefix, suffix } = commonEnds(before, after);
  return { at: prefix, remove: before.length - suffix - prefix, insert: after.slice(prefix, after.length - suffix) };
}

function send(request: RenderRequest): void {
  renderer ??= createRenderer();
  renderer.send(request);
  if (request.type !== "close") watchdog.arm();
}

function receive(reply: RenderReply | typeof WORKER_READY): void {
  if (reply === WORKER_READY) rendererReady = true;
  watchdog.heard();
  if (reply === WORKER_READY) return;
  const { session, update } = reply;
  const state = sessions.get(session);
  if (!state) return;
  // Renderings of an overtaken text are kept: the newer text may use them.
  for (const [key, block] of update.rendered) state.cache.set(key, block);
  if (update.range && update.done) state.wanting = false;
  if (update.generation !== state.generation) return;
  if (update.layout) state.layout = update.layout;
  const layout = state.layout ?? [];
  state.lazy = update.lazy === true;

  if (update.failed) {
    state.busy = false;
    state.wanting = false;
    state.shown = false;
    state.onPage({ blocks: [], text: null, failed: true, complete: true });
    return;
  }
  // The rendering of the text itself is finished (rather than a range asked for).
  const passDone = update.done && !update.range;
  if (passDone) {
    state.busy = false;
    const used = new Set(layout.map((block) => block.key));
    for (const key of state.cache.keys()) if (!used.has(key)) state.cache.delete(key);
    state.shown = true;
  }
  const now = Date.now();
  if (passDone && !state.lazy) {
    state.onPage({ blocks: blocksOf(layout, state.cache), text: state.text, failed: false, complete: true });
  } else if ((!state.busy && state.shown) || (!state.shown && now - state.partialAt >= PARTIAL_PAGE_MS)) {
    // A first page shows as it renders, a few times a second: from the top, or, for a long
    // text, every block at once, as a space until its rendering comes. A newer text of a page
    // already shown waits until it is rendered.
    state.partialAt = now;
    const blocks = state.lazy ? allBlocksOf(layout, state.cache) : blocksOf(layout, state.cache);
    state.onPage({ blocks, text: state.text, failed: false, complete: !state.busy, lazy: state.lazy || undefined });
  }
}

// The blocks of `layout` that are ready, up to the first that is not.
function blocksOf(layout: LaidOutBlock[], cache: Map<number, RenderedBlock>): PageBlock[] {
  const blocks: PageBlock[] = [];
  for (const place of layout) {
    const block = cache.get(place.key);
    if (!block) break;
    blocks.push({ ...place, block });
  }
  return blocks;
}

// Every block of `layout`, with its rendering where there is one.
function allBlocksOf(layout: LaidOutBlock[], cache: Map<number, RenderedBlock>): PageBlock[] {
  return layout.map((place) => ({ ...place, block: cache.get(place.key) ?? null }));
}

/**
 * How long a renderer found silent past the limit is still listened to before it is given up:
 * when the page's own thread was busy, the renderer's answers wait in its queue behind the
 * timer that found it silent.
 */
export const SILENCE_GRACE_MS = 500;

// Ends a worker that has been silent for longer than a block may take while a text waits.
const watchdog = {
  timer: null as ReturnType<typeof setTimeout> | null,
  armedAt: 0,
  arm() {
    if (!rendererReady || this.timer !== null) return;
    this.armedAt = Date.now();
    this.timer = setTimeout(() => this.check(), BLOCK_TIME_LIMIT_MS);
  },
  heard() {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
    for (const state of sessions.values()) if (state.busy || state.wanting) return this.arm();
  },
  // The limit has passed without a word. A timer that fires well after its time says that the
  // page's thread, not the renderer, was busy: its time starts again. Otherwise the answers
  // already queued are waited for, and only a renderer still silent then is given up.
  check() {
    const late = Date.now() - this.armedAt - BLOCK_TIME_LIMIT_MS > SILENCE_GRACE_MS;
    this.timer = null;
    if (late) return this.arm();
    this.timer = setTimeout(() => this.expire(), SILENCE_GRACE_MS);
  },
  expire() {
    this.timer = null;
    renderer?.stop?.();
    renderer = null;
    rendererReady = false;
    for (const state of sessions.values()) {
      state.rendererHas = false;
      state.cache.clear();
      state.layout = null;
      state.wanted = "";
      if (state.busy || state.wanting) {
        state.busy = false;
        state.wanting = false;
        state.shown = false;
        state.onPage({ blocks: [], text: null, failed: true, complete: true });
      }
    }
  },
};

function createRenderer(): Renderer {
  const made = makeRenderer();
  rendererReady = made.loading !== true;
  return made;
}

function makeRenderer(): Renderer {
  if (rendererFactory) return rendererFactory(receive);
  if (typeof Worker === "function") {
    const worker = new Worker(new URL("./render.worker.ts", import.meta.url), { type: "module" });
    worker.onmessage = (event: MessageEvent<RenderReply | typeof WORKER_READY>) => receive(event.data);
    return { send: (request) => worker.postMessage(request), stop: () => worker.terminate(), loading: true };
  }
  // An engine without workers renders on the page's thread, loading the chain when first asked.
  const waiting: RenderRequest[] = [];
  let inline: Renderer | null = null;
  void import("./inlineRenderer").then(({ createInlineRenderer }) => {
    inline = createInlineRenderer(receive);
    for (const request of waiting.splice(0)) inline.send(request);
  });
  return { send: (request) => (inline ? inline.send(request) : waiting.push(request)) };
}

/** Makes a renderer from the function that takes its replies. */
export type RendererFactory = (receive: (reply: RenderReply | typeof WORKER_READY) => void) => Renderer;

let rendererFactory: RendererFactory | null = null;

/** Renders with `factory` from now on instead of a worker (tests render on their own thread). */
export function useRenderer(factory: RendererFactory): void {
  dropEarlyRendering();
  rendererFactory = factory;
  renderer = null;
  rendererReady = false;
  for (const state of sessions.values()) state.rendererHas = false;
  if (watchdog.timer !== null) clearTimeout(watchdog.timer);
  watchdog.timer = null;
}
