import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import { watchFolders } from "./watch";

let host: FakeHost;
let nextId: number;
beforeEach(() => {
  host = installFakeHost();
  nextId = 7;
  host.respond("fs.watch", () => nextId++);
});
afterEach(removeFakeHost);

describe("starting a watch", () => {
  it.each([
    ["one path", ["/w"] as const, { paths: ["/w"], delayMs: 400, recursive: false }],
    ["a list", [["/a", "/b"]] as const, { paths: ["/a", "/b"], delayMs: 400, recursive: false }],
    ["a list and a delay", [["/a"], 1000] as const, { paths: ["/a"], delayMs: 1000, recursive: false }],
  ])("with %s", async (_label, [paths, delay], args) => {
    await watchFolders(paths, () => {}, delay);
    expect(host.calls).toStrictEqual([{ command: "fs.watch", args }]);
  });

  it("rejects and leaves no subscription when the host refuses", async () => {
    host.fail("fs.watch", "fs.watch not allowed");
    await expect(watchFolders("/w", () => {})).rejects.toThrow("fs.watch not allowed");
    expect(host.listenerCount("fs-watch")).toBe(0);
  });
});

describe("delivering changes", () => {
  it.each<[string, unknown, string[][]]>([
    ["a batch of its own watch", { id: 7, paths: ["/w/a.md", "/w/b.md"] }, [["/w/a.md", "/w/b.md"]]],
    ["a batch of another watch", { id: 8, paths: ["/x/a.md"] }, []],
    ["an empty list", { id: 7, paths: [] }, []],
    ["no list", { id: 7 }, []],
    ["a list that is not an array", { id: 7, paths: "/w/a.md" }, []],
    ["no payload", null, []],
  ])("%s", async (_label, payload, expected) => {
    const onChange = vi.fn();
    await watchFolders("/w", onChange);
    host.emit("fs-watch", payload);
    expect(onChange.mock.calls).toEqual(expected.map((paths) => [paths]));
  });

  it("keeps two watches apart", async () => {
    const first = vi.fn();
    const second = vi.fn();
    await watchFolders("/a", first);
    await watchFolders("/b", second);
    host.emit("fs-watch", { id: 8, paths: ["/b/x.md"] });
    host.emit("fs-watch", { id: 7, paths: ["/a/y.md"] });
    expect(first.mock.calls).toEqual([[["/a/y.md"]]]);
    expect(second.mock.calls).toEqual([[["/b/x.md"]]]);
  });

  it("delivers a batch that arrives before the host has answered with the id", async () => {
    host.respond("fs.watch", () => {
      host.emit("fs-watch", { id: 7, paths: ["/w/early.md"] });
      host.emit("fs-watch", { id: 99, paths: ["/elsewhere.md"] });
      return 7;
    });
    const onChange = vi.fn();
    await watchFolders("/w", onChange);
    expect(onChange.mock.calls).toEqual([[["/w/early.md"]]]);
  });
});

describe("stopping a watch", () => {
  it("ends the callbacks and releases the watch on the host", async () => {
    const onChange = vi.fn();
    const stop = await watchFolders("/w", onChange);
    await stop();
    host.emit("fs-watch", { id: 7, paths: ["/w/a.md"] });
    expect(onChange).not.toHaveBeenCalled();
    expect(host.listenerCount("fs-watch")).toBe(0);
    expect(host.calls.at(-1)).toStrictEqual({ command: "fs.unwatch", args: { id: 7 } });
  });

  it("stops the callbacks at once, before the host has answered", async () => {
    const onChange = vi.fn();
    const stop = await watchFolders("/w", onChange);
    const stopping = stop();
    host.emit("fs-watch", { id: 7, paths: ["/w/a.md"] });
    await stopping;
    expect(onChange).not.toHaveBeenCalled();
  });

  it("releases only once when called twice", async () => {
    const stop = await watchFolders("/w", () => {});
    await stop();
    await stop();
    expect(host.commands().filter((c) => c === "fs.unwatch")).toHaveLength(1);
  });

  it("resolves even when the host fails to release", async () => {
    host.fail("fs.unwatch", "unknown watch");
    const stop = await watchFolders("/w", () => {});
    await expect(stop()).resolves.toBeUndefined();
  });

  it("leaves other watches running", async () => {
    const kept = vi.fn();
    const stop = await watchFolders("/a", () => {});
    await watchFolders("/b", kept);
    await stop();
    host.emit("fs-watch", { id: 8, paths: ["/b/x.md"] });
    expect(kept).toHaveBeenCalledOnce();
  });
});
