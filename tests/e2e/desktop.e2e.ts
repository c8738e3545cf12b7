// Files handed over by the system: the test build is started with two Markdown files (one by a
// relative path) and an image on its command line, then started again with a third file while
// its window is open. The two starts meet on a private session bus of this test's own.

import { type ChildProcess, spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { type App, appBinary, endProcessTree, useApp, xdotool } from "./harness";
import { activeTab, put, tabs, waitFor } from "./page";

const folder = mkdtempSync(path.join(tmpdir(), "tindra-desktop-"));
const first = put(path.join(folder, "first.md"), "# First\n");
const second = put(path.join(folder, "notes", "second.markdown"), "# Second\n");
const photo = put(path.join(folder, "photo.png"), new Uint8Array([0x89, 0x50, 0x4e, 0x47]));
put(path.join(folder, "third.md"), "# Third\n");

let bus: ChildProcess | undefined;
// Later starts that failed to hand over and kept running are ended with the test file.
const laterStarts: ChildProcess[] = [];

/** Starts a session bus for this file alone and points every program started from here at it. */
async function startBus(): Promise<string> {
  const daemon = spawn("dbus-daemon", ["--session", "--nofork", "--print-address=1"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  bus = daemon;
  return new Promise((resolve, reject) => {
    let text = "";
    daemon.stdout!.on("data", (chunk: Buffer) => {
      text += chunk.toString();
      if (text.includes("\n")) resolve(text.split("\n")[0]!.trim());
    });
    daemon.on("exit", (code) => reject(new Error(`dbus-daemon exited with ${code}`)));
  });
}

beforeAll(async () => {
  process.env.DBUS_SESSION_BUS_ADDRESS = await startBus();
});

afterAll(async () => {
  for (const child of laterStarts) if (child.pid !== undefined && child.exitCode === null) await endProcessTree(child.pid);
  if (bus?.pid !== undefined) await endProcessTree(bus.pid);
  rmSync(folder, { recursive: true, force: true });
});

// The driver starts the program in this process's folder: the first file is given relative to it.
const app = useApp("desktop", { args: [path.relative(process.cwd(), first), second, photo] });

/** The names of the open tabs, once `count` of them are open. */
async function tabNames(a: App, count: number): Promise<string[]> {
  return waitFor(`${count} tabs`, async () => {
    const open = await tabs(a);
    return open.length === count && open.map((tab) => tab.name);
  }, 20_000);
}

function visibleWindows(): string[] {
  try {
    return xdotool("search", "--onlyvisible", "--name", "^Tindra Markdown$").split("\n").filter(Boolean);
  } catch {
    return [];
  }
}

/** The process ids behind the visible windows of the program. */
function windowPids(): number[] {
  return visibleWindows().flatMap((id) => {
    try {
      return [Number(xdotool("getwindowpid", id))];
    } catch {
      return []; // the window went while we looked
    }
  });
}

/** Starts the test build a second time, from `cwd` with `args`; resolves with its exit status. */
function startAgain(a: App, cwd: string, args: string[]): Promise<number | null> {
  const child = spawn(appBinary, args, {
    cwd,
    env: { ...process.env, HOME: path.join(a.root, "home"), XDG_DATA_HOME: path.join(a.root, "data"),
      XDG_CONFIG_HOME: path.join(a.root, "config"), XDG_CACHE_HOME: path.join(a.root, "cache") },
    stdio: "ignore",
  });
  laterStarts.push(child);
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      if (child.pid !== undefined) void endProcessTree(child.pid);
      reject(new Error("the second start did not end"));
    }, 30_000);
    child.on("exit", (code) => {
      clearTimeout(timer);
      resolve(code);
    });
  });
}

describe("files given on the command line", () => {
  it("open the Markdown files as tabs, the last one active, and report the image", async () => {
    const a = app();
    expect(await tabNames(a, 2)).toEqual(["first.md", "second.markdown"]);
    expect((await activeTab(a))?.title).toBe(second);
    const toast = await waitFor("the toast", () =>
      a.browser.execute(() => document.querySelector('[role="status"], [role="alert"]')?.textContent ?? null),
    );
    expect(toast).toContain("Could not open that file.");
    await a.screenshot("desktop-command-line");
  });
});

describe("a second start while the window is open", () => {
  it("hands its file to the first window and ends with status 0, leaving one window", async () => {
    const a = app();
    await tabNames(a, 2);
    expect(await startAgain(a, folder, ["third.md"])).toBe(0);
    expect(await tabNames(a, 3)).toEqual(["first.md", "second.markdown", "third.md"]);
    expect((await activeTab(a))?.title).toBe(path.join(folder, "third.md"));
    expect(visibleWindows()).toHaveLength(1);
  });

  it("without files only brings the window forward and changes no tab", async () => {
    const a = app();
    await tabNames(a, 3);
    expect(await startAgain(a, "/", [])).toBe(0);
    expect(await tabNames(a, 3)).toEqual(["first.md", "second.markdown", "third.md"]);
    expect(visibleWindows()).toHaveLength(1);
  });
});

describe("a restart while a session bus is present", () => {
  it("leaves the new program with the one window instead of handing itself back", async () => {
    const a = app();
    const [oldWindow] = visibleWindows();
    const [oldPid] = windowPids();
    // The program starts again in place of the old one: the same process and perhaps even the
    // same window id, so the old window is marked to tell the new one from it.
    const marker = "tindra-before-restart";
    xdotool("set_window", "--classname", marker, oldWindow);
    const withClass = (name: string) => {
      try {
        return xdotool("search", "--classname", `^${name}$`).split("\n").filter(Boolean);
      } catch {
        return [];
      }
    };
    expect(withClass(marker)).toEqual([oldWindow]);
    // Asked for after the script has answered: the program ends while the restart runs.
    await a.browser.execute(() => {
      const bridge = (window as unknown as { __TINDRA__: { invoke(c: string, a: unknown): Promise<unknown> } }).__TINDRA__;
      setTimeout(() => void bridge.invoke("process.restart", {}).catch(() => {}), 300);
    });
    // Had the new start handed itself back to the old program over the bus, no window would come.
    try {
      // Told by what it is, not by the old one being gone: a window on its way out may already
      // have lost its marks while it is still listed.
      await waitFor("the restarted program's window, and only that one", async () => {
        const windows = visibleWindows();
        return windows.length === 1 && withClass("tindra-markdown").includes(windows[0]) && !withClass(marker).includes(windows[0]);
      }, 30_000);
      expect(windowPids()).toEqual([oldPid]);
    } finally {
      // The restarted program no longer answers the driver: end it by its window.
      for (const pid of windowPids()) await endProcessTree(pid);
    }
  });
});
