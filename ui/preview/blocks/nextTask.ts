// One channel for every caller: a message, unlike a timer, is neither held back to a minimum
// delay nor throttled after a few nested rounds.
let channel: MessageChannel | null = null;
const waiting: Array<() => void> = [];

/**
 * Resolves in a new task of the event loop, after the tasks already waiting and once the current
 * one has ended with its microtasks.
 */
export function nextTask(): Promise<void> {
  if (channel === null) {
    channel = new MessageChannel();
    channel.port1.onmessage = () => waiting.shift()?.();
  }
  const port = channel.port2;
  return new Promise((resolve) => {
    waiting.push(resolve);
    port.postMessage(null);
  });
}
