/// <reference lib="webworker" />
// Renders previews away from the page's thread, so that typing never waits for a page. One
// worker serves every open preview; each has its own session and only its newest text counts.
import { BlockSession } from "./blockSession";
import { applyEdit, WORKER_READY, type RenderReply, type RenderRequest } from "./protocol";

/** How long the worker renders before it posts what it has and looks at newer messages. */
const SLICE_MS = 24;

const sessions = new Map<number, BlockSession>();
const latest = new Map<number, number>();
// The newest text of each session, which the page's edits apply to.
const texts = new Map<number, string>();

// A new task of the worker's loop, after the messages already waiting (timers would be
// throttled after a few nested rounds).
const channel = new MessageChannel();
const waiting: Array<() => void> = [];
channel.port1.onmessage = () => waiting.shift()?.();
function nextTask(): Promise<void> {
  return new Promise((resolve) => {
    waiting.push(resolve);
    channel.port2.postMessage(null);
  });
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
  const text = request.type === "edit" ? applyEdit(texts.get(request.session) ?? "", request) : request.text;
  texts.set(request.session, text);
  latest.set(request.session, request.generation);
  const first = !waitingTexts.has(request.session);
  waitingTexts.set(request.session, { generation: request.generation, text });
  // Starts after the messages already queued, which may hold a newer text of the session.
  if (first) void nextTask().then(() => renderWaiting(request.session));
};

function renderWaiting(id: number): void {
  const waiting = waitingTexts.get(id);
  waitingTexts.delete(id);
  if (!waiting) return;
  let session = sessions.get(id);
  if (!session) {
    session = new BlockSession();
    sessions.set(id, session);
  }
  const { generation, text } = waiting;
  let sliceStart = performance.now();
  void session.render(text, generation, {
    post: (update) => self.postMessage({ session: id, update } satisfies RenderReply),
    pause: () => {
      if (performance.now() - sliceStart < SLICE_MS) return null;
      return nextTask().then(() => {
        sliceStart = performance.now();
        return latest.get(id) === generation;
      });
    },
  });
}

self.postMessage(WORKER_READY);
