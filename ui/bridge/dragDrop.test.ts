import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import { onDragDrop } from "./dragDrop";

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
});
afterEach(removeFakeHost);

describe("onDragDrop", () => {
  it.each<[string, unknown, unknown]>([
    ["enter with paths", { type: "enter", paths: ["/a.md", "/b.txt"] }, { type: "enter", paths: ["/a.md", "/b.txt"] }],
    ["enter without paths", { type: "enter" }, { type: "enter", paths: [] }],
    ["over", { type: "over", position: { x: 1, y: 2 } }, { type: "over" }],
    ["leave", { type: "leave" }, { type: "leave" }],
    ["drop with paths", { type: "drop", paths: ["/a.md"] }, { type: "drop", paths: ["/a.md"] }],
  ])("delivers %s", async (_label, payload, expected) => {
    const callback = vi.fn();
    await onDragDrop(callback);
    host.emit("drag-drop", payload);
    expect(callback.mock.calls).toEqual([[expected]]);
  });

  it.each<[string, unknown]>([
    ["an unknown kind", { type: "cancel" }],
    ["no kind", { paths: ["/a.md"] }],
    ["no payload", null],
  ])("ignores %s", async (_label, payload) => {
    const callback = vi.fn();
    await onDragDrop(callback);
    host.emit("drag-drop", payload);
    expect(callback).not.toHaveBeenCalled();
  });

  it("delivers nothing after unsubscribing", async () => {
    const callback = vi.fn();
    const unsubscribe = await onDragDrop(callback);
    unsubscribe();
    host.emit("drag-drop", { type: "drop", paths: ["/a.md"] });
    expect(callback).not.toHaveBeenCalled();
    expect(host.listenerCount("drag-drop")).toBe(0);
  });
});
