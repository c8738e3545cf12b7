import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import { loadStore, type KeyValueStore } from "./store";

let host: FakeHost;
beforeEach(() => {
  host = installFakeHost();
  host.respond("store.load", () => 5);
});
afterEach(removeFakeHost);

describe("loadStore", () => {
  it.each([false, true, 100])("loads the file with autoSave %s", async (autoSave) => {
    await loadStore("settings.json", { autoSave });
    expect(host.calls).toStrictEqual([{ command: "store.load", args: { path: "settings.json", autoSave } }]);
  });

  it("rejects when the file cannot be loaded", async () => {
    host.fail("store.load", "invalid JSON");
    await expect(loadStore("settings.json", { autoSave: false })).rejects.toThrow("invalid JSON");
  });
});

describe("each store operation addresses the loaded store", () => {
  it.each<[string, (store: KeyValueStore) => Promise<unknown>, string, Record<string, unknown>, unknown, unknown]>([
    ["get", (s) => s.get("settings"), "store.get", { key: "settings" }, { theme: "dark" }, { theme: "dark" }],
    ["get of a missing key", (s) => s.get("nothing"), "store.get", { key: "nothing" }, null, null],
    ["set", (s) => s.set("settings", { a: [1] }), "store.set", { key: "settings", value: { a: [1] } }, null, undefined],
    ["has", (s) => s.has("settings"), "store.has", { key: "settings" }, true, true],
    ["delete", (s) => s.delete("settings"), "store.delete", { key: "settings" }, false, false],
    ["clear", (s) => s.clear(), "store.clear", {}, null, undefined],
    ["reset", (s) => s.reset(), "store.reset", {}, null, undefined],
    ["keys", (s) => s.keys(), "store.keys", {}, ["settings"], ["settings"]],
    ["values", (s) => s.values(), "store.values", {}, [1], [1]],
    ["entries", (s) => s.entries(), "store.entries", {}, [["settings", 1]], [["settings", 1]]],
    ["length", (s) => s.length(), "store.length", {}, 1, 1],
    ["reload", (s) => s.reload(), "store.reload", {}, null, undefined],
    ["save", (s) => s.save(), "store.save", {}, null, undefined],
  ])("%s", async (_label, operate, command, args, answer, result) => {
    const store = await loadStore("settings.json", { autoSave: false });
    host.respond(command, () => answer);
    await expect(operate(store)).resolves.toEqual(result);
    expect(host.calls.slice(1)).toStrictEqual([{ command, args: { rid: 5, ...args } }]);
  });
});
