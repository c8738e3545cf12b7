import { describe, expect, it, vi } from "vitest";
import type { DownloadEvent, FoundUpdate } from "../../bridge/updates";
import { checkForUpdates, type UpdateServices, type UpdateState } from "./updateFlow";

function services(overrides: Partial<UpdateServices> = {}): UpdateServices {
  return {
    checkUpdate: vi.fn(async (): Promise<FoundUpdate | null> => null),
    downloadAndInstall: vi.fn(async () => {}),
    restartApp: vi.fn(async () => {}),
    ...overrides,
  };
}

// Runs the check and, when it offers an update, its install; returns every state passed on the way.
async function run(given: UpdateServices, install = false): Promise<UpdateState[]> {
  const states: UpdateState[] = [];
  await checkForUpdates(async () => given, (state) => states.push(state));
  const last = states[states.length - 1];
  if (install && last.kind === "available") await last.install();
  return states;
}

const kinds = (states: UpdateState[]) => states.map((state) => (state.kind === "downloading" ? `downloading ${state.percent}` : state.kind));

describe("checking for updates", () => {
  it.each([
    ["no newer release", services(), ["checking", "upToDate"]],
    ["the check fails", services({ checkUpdate: async () => Promise.reject(new Error("offline")) }), ["checking", "error"]],
    ["an update is found", services({ checkUpdate: async () => ({ version: "1.0.1", body: "Faster." }) }), ["checking", "available"]],
  ])("%s", async (_name, given, expected) => {
    expect(kinds(await run(given))).toEqual(expected);
  });

  it("offers the found version with its notes, and an empty version or no notes when the release gives none", async () => {
    const found = await run(services({ checkUpdate: async () => ({ version: "1.0.1", body: "Faster preview." }) }));
    expect(found[1]).toMatchObject({ kind: "available", version: "1.0.1", notes: "Faster preview." });
    const bare = await run(services({ checkUpdate: async () => ({ version: undefined as unknown as string, body: "" }) }));
    expect(bare[1]).toMatchObject({ kind: "available", version: "" });
    expect((bare[1] as { notes?: string }).notes).toBeUndefined();
  });

  it("a loading failure of the update module ends in error too", async () => {
    const states: UpdateState[] = [];
    await checkForUpdates(() => Promise.reject(new Error("chunk")), (state) => states.push(state));
    expect(kinds(states)).toEqual(["checking", "error"]);
  });
});

describe("installing an update", () => {
  const available = async () => ({ version: "1.0.1" });
  const downloading = (events: DownloadEvent[]) => async (onEvent: (event: DownloadEvent) => void) => events.forEach(onEvent);

  it("shows the progress, then installing, then restarts", async () => {
    const restartApp = vi.fn(async () => {});
    const states = await run(
      services({
        checkUpdate: available,
        downloadAndInstall: downloading([
          { event: "Started", contentLength: 1000 },
          { event: "Progress", chunkLength: 333 },
          { event: "Progress", chunkLength: 333 },
          { event: "Progress", chunkLength: 334 },
          { event: "Finished" },
        ]),
        restartApp,
      }),
      true,
    );
    expect(kinds(states)).toEqual([
      "checking",
      "available",
      "downloading 0",
      "downloading 33",
      "downloading 67",
      "downloading 100",
      "downloading 100",
      "installing",
    ]);
    expect(restartApp).toHaveBeenCalledTimes(1);
  });

  it.each([
    ["the download, signature or install fails", { downloadAndInstall: async () => Promise.reject(new Error("bad signature")) }, false],
    ["the restart fails", { restartApp: async () => Promise.reject(new Error("gone")) }, true],
  ])("ends in error when %s", async (_name, overrides, installed) => {
    const restartApp = vi.fn(async () => {});
    const states = await run(services({ checkUpdate: available, restartApp, ...overrides }), true);
    expect(states[states.length - 1].kind).toBe("error");
    expect(kinds(states).includes("installing")).toBe(installed);
    if (!installed) expect(restartApp).not.toHaveBeenCalled();
  });
});
