import type { HostBridge } from "../bridge/host";

/** One request the page sent to the fake host. */
export interface RecordedCall {
  command: string;
  args: Record<string, unknown>;
}

type Responder = (args: Record<string, unknown>) => unknown;

/**
 * A stand-in for the native host's bridge object: records every request, answers each command
 * with what the test set (null by default), and lets the test emit host events.
 */
export class FakeHost {
  readonly calls: RecordedCall[] = [];
  private readonly responders = new Map<string, Responder>();
  private readonly handlers = new Map<string, Set<(payload: unknown) => void>>();

  /** Answers `command` with the responder's result; a thrown error rejects the request. */
  respond(command: string, responder: Responder): this {
    this.responders.set(command, responder);
    return this;
  }

  /** Makes `command` reject with an Error carrying `message`, as the host does on failure. */
  fail(command: string, message: string): this {
    return this.respond(command, () => {
      throw new Error(message);
    });
  }

  /** Delivers `payload` to every current subscriber of `event`. */
  emit(event: string, payload: unknown): void {
    for (const handler of [...(this.handlers.get(event) ?? [])]) handler(payload);
  }

  /** How many subscriptions to `event` are live. */
  listenerCount(event: string): number {
    return this.handlers.get(event)?.size ?? 0;
  }

  /** The commands sent so far, in order. */
  commands(): string[] {
    return this.calls.map((call) => call.command);
  }

  /** The bridge object as the page sees it. */
  readonly bridge: HostBridge = {
    invoke: async (command, args) => {
      this.calls.push({ command, args });
      const responder = this.responders.get(command);
      return responder ? responder(args) : null;
    },
    listen: (event, handler) => {
      // Each subscription is its own entry, so the same handler can subscribe twice.
      const entry = (payload: unknown) => handler(payload);
      let set = this.handlers.get(event);
      if (!set) this.handlers.set(event, (set = new Set()));
      set.add(entry);
      return () => {
        set.delete(entry);
      };
    },
    convertFileSrc: (path) => `tindra-file://localhost/${encodeURIComponent(path)}`,
  };
}

/** Puts a fresh fake host into the page's global scope and returns it. */
export function installFakeHost(): FakeHost {
  const host = new FakeHost();
  window.__TINDRA__ = host.bridge;
  return host;
}

/** Removes the host's bridge object, as in a plain browser. */
export function removeFakeHost(): void {
  delete window.__TINDRA__;
}
