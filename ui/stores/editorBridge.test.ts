import { afterEach, describe, expect, it, vi } from "vitest";
import { useEditorBridge, type EditorOperations } from "./editorBridge";

const bridge = () => useEditorBridge.getState();

afterEach(() => bridge().clear());

function operations() {
  return {
    scrollToLine: vi.fn<(line: number) => void>(),
    scrollToSlug: vi.fn<(slug: string) => void>(),
    insertText: vi.fn<(text: string) => void>(),
  };
}

describe("before anything is registered", () => {
  it("offers no operation, so callers do nothing", () => {
    expect(bridge().scrollToLine).toBeUndefined();
    expect(bridge().scrollToSlug).toBeUndefined();
    expect(bridge().insertText).toBeUndefined();
  });
});

describe("register", () => {
  it("routes each call to the registered operation", () => {
    const ops = operations();
    bridge().register(ops);

    bridge().scrollToLine?.(12);
    bridge().scrollToSlug?.("intro-1");
    bridge().insertText?.("![a](assets/a.png)");

    expect(ops.scrollToLine).toHaveBeenCalledExactlyOnceWith(12);
    expect(ops.scrollToSlug).toHaveBeenCalledExactlyOnceWith("intro-1");
    expect(ops.insertText).toHaveBeenCalledExactlyOnceWith("![a](assets/a.png)");
  });

  it("replaces all three: an operation left out of a new registration is gone", () => {
    bridge().register(operations());
    const insertOnly = vi.fn();
    bridge().register({ insertText: insertOnly });

    expect(bridge().scrollToLine).toBeUndefined();
    expect(bridge().scrollToSlug).toBeUndefined();
    bridge().insertText?.("x");
    expect(insertOnly).toHaveBeenCalledWith("x");
  });

  it("takes over only the three operations, never the actions", () => {
    const hostile = { ...operations(), clear: vi.fn(), register: vi.fn() } as EditorOperations;
    bridge().register(hostile);
    bridge().clear();
    expect(bridge().scrollToLine).toBeUndefined();
  });

  it("tells subscribers about the change", () => {
    const seen = vi.fn();
    const stop = useEditorBridge.subscribe(seen);
    bridge().register(operations());
    stop();
    expect(seen).toHaveBeenCalledTimes(1);
  });
});

describe("clear", () => {
  it("removes every operation", () => {
    bridge().register(operations());
    bridge().clear();
    expect([bridge().scrollToLine, bridge().scrollToSlug, bridge().insertText]).toEqual([
      undefined,
      undefined,
      undefined,
    ]);
  });
});
