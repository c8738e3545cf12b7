/// <reference lib="webworker" />
// Renders previews away from the page's thread, so that typing never waits for a page. One
// worker serves every open preview; each has its own session and only its newest text counts.
import { BlockSession, type RenderPacing } from "./blockSession";
import { nextTask } from "./nextTask";
import { SessionTexts, WORKER_READY, type RenderReply, type RenderRequest } from "./protocol";

/** How long the worker renders before it posts what it has and looks at newer messages. */
const SLICE_MS = 24;

const sessions = new Map<number, BlockSession>();
const latest = new Map<number, number>();
const texts = new SessionTexts();


// After the messages already queued. Not through a message channel, as the page's thread does it:
// in this engine a worker's channel messages pass through the page's thread, so a worker that
// waited on one waited for whatever the page was busy with (most of a redraw, after a key). A
// timer stays on the worker's own thread; between the slices of a long rendering a channel still
// serves, as timers nested that deep are held back.
function afterQueuedMessages(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

// Texts waiting to be rendered, by session: typing sends a text per key, and only the newest of
// those that arrived meanwhile is worth rendering.
const waitingTexts = new Map<number, { generation: number; text: string }>();

self.onmessage = (event: MessageEvent<RenderRequest>) => {
  const request = event.data;
  if (request.type === "close") {
    sessions.delete(request.session);
    latest.delete(request.session);
    texts.delete(request.session);
    waitingTexts.delete(request.session);
    return;
  }
  if (request.type === "want") {
    // After the text the request came with, whose rendering is already queued.
    void afterQueuedMessages().then(() => renderRange(request.session, request.generation, request.from, request.to));
    return;
  }
  const text = texts.apply(request);
  latest.set(request.session, request.generation);
  const first = !waitingTexts.has(request.session);
  waitingTexts.set(request.session, { generation: request.generation, text });
  // Starts after the messages already queued, which may hold a newer text of the session.
  if (first) void afterQueuedMessages().then(() => renderWaiting(request.session));
};

function renderWaiting(id: number): void {
  const waiting = waitingTexts.get(id);
  waitingTexts.delete(id);
  if (!waiting) return;
  const { generation, text } = waiting;
  void sessionOf(id).render(text, generation, pacing(id, generation));
}

function renderRange(id: number, generation: number, from: number, to: number): void {
  if (!latest.has(id)) return;
  void sessionOf(id).renderRange(from, to, generation, pacing(id, generation));
}

function sessionOf(id: number): BlockSession {
  let session = sessions.get(id);
  if (!session) {
    session = new BlockSession();
    sessions.set(id, session);
  }
  return session;
}

// Posts the updates of the text of `generation`, and looks at newer messages every slice.
function pacing(id: number, generation: number): RenderPacing {
  let sliceStart = performance.now();
  return {
    post: (update) => self.postMessage({ session: id, update } satisfies RenderReply),
    pause: () => {
      if (performance.now() - sliceStart < SLICE_MS) return null;
      return nextTask().then(() => {
        sliceStart = performance.now();
        return latest.get(id) === generation;
      });
    },
  };
}

self.postMessage(WORKER_READY);
