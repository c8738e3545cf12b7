import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import { resetSettingsFileForTests, settingsFile } from "./settingsFile";

beforeEach(resetSettingsFileForTests);
afterEach(removeFakeHost);

describe("outside the host", () => {
  it("there is no handle", async () => {
    await expect(settingsFile()).resolves.toBeNull();
  });
});

describe("inside the host", () => {
  let host: FakeHost;
  beforeEach(() => {
    host = installFakeHost();
  });

  it("loads settings.json once, with the service's own saving off, and shares the handle", async () => {
    host.respond("store.load", () => 4);
    const first = await settingsFile();
    const second = await settingsFile();
    expect(first).not.toBeNull();
    expect(second).toBe(first);
    expect(host.calls).toStrictEqual([
      { command: "store.load", args: { path: "settings.json", autoSave: false } },
    ]);
  });

  it("fails every request the same way when the one load failed", async () => {
    host.fail("store.load", "settings.json is not valid JSON");
    const first = settingsFile();
    await expect(first).rejects.toThrow("settings.json is not valid JSON");
    // Even once the file would load, the run keeps the failure rather than reading it again.
    host.respond("store.load", () => 4);
    const second = settingsFile();
    expect(second).toBe(first);
    await expect(second).rejects.toThrow("settings.json is not valid JSON");
    expect(host.commands()).toStrictEqual(["store.load"]);
  });
});
