/// <reference lib="webworker" />
// Renders previews away from the page's thread, so that typing never waits for a page. One
// worker serves every open preview; each has its own session and only its newest text counts.
import { BlockSession } from "./blockSession";
import type { RenderReply, RenderRequest } from "./protocol";

/** How long the worker renders before it posts what it has and looks at newer messages. */
const SLICE_MS = 24;

const sessions = new Map<number, BlockSession>();
const latest = new Map<number, number>();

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

self.onmessage = (event: MessageEvent<RenderRequest>) => {
  const request = event.data;
  if (request.type === "close") {
    sessions.delete(request.session);
    latest.delete(request.session);
    return;
  }
  let session = sessions.get(request.session);
  if (!session) {
    session = new BlockSession();
    sessions.set(request.session, session);
  }
  latest.set(request.session, request.generation);
  const { session: id, generation } = request;
  let sliceStart = performance.now();
  void session.render(request.text, generation, {
    post: (update) => self.postMessage({ session: id, update } satisfies RenderReply),
    pause: () => {
      if (performance.now() - sliceStart < SLICE_MS) return null;
      return nextTask().then(() => {
        sliceStart = performance.now();
        return latest.get(id) === generation;
      });
    },
  });
};
