/**
 * The object the native host injects into every page at document start. The page reaches the
 * host only through it; nothing outside this folder should touch it.
 */
export interface HostBridge {
  /** Sends one request; rejects with an Error carrying the host's error text. */
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** Subscribes to a host event; the returned function ends the subscription. */
  listen(event: string, handler: (payload: unknown) => void): () => void;
  /** Turns an absolute local path into a URL of the host's local-file scheme. */
  convertFileSrc(path: string): string;
}

declare global {
  interface Window {
    __TINDRA__?: HostBridge;
  }
}

/**
 * True when the page runs inside the native host, i.e. the host's bridge object is a property
 * of the global window; false in a plain browser or where no window exists. Checked on every
 * call, never cached.
 */
export function isHosted(): boolean {
  return typeof window !== "undefined" && "__TINDRA__" in window;
}

function host(): HostBridge {
  const bridge = typeof window === "undefined" ? undefined : window.__TINDRA__;
  if (!bridge) {
    throw new TypeError("The native host bridge is not present in this page.");
  }
  return bridge;
}

/**
 * Sends `command` with `args` to the host and resolves with its answer. Always returns a
 * promise: without the host, or when the host refuses or fails, the promise rejects (the host's
 * error is passed on unchanged).
 */
export async function invoke<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  return (await host().invoke(command, args)) as T;
}

/**
 * Subscribes `handler` to the host event `event`; resolves with the function that ends the
 * subscription. Rejects without the host.
 */
export async function listen(event: string, handler: (payload: unknown) => void): Promise<() => void> {
  return host().listen(event, handler);
}

/**
 * Returns a URL of the host's local-file scheme for the absolute `path`, which the web view can
 * load (for example as an image source). Synchronous; throws without the host, so callers check
 * `isHosted` first.
 */
export function assetUrl(path: string): string {
  return host().convertFileSrc(path);
}
