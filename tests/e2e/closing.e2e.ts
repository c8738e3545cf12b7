// Closing the window as a window manager asks it to (WM_DELETE_WINDOW, sent by the wm-close tool
// since Xvfb has no window manager). With unsaved work the program asks natively before closing,
// also while the page is too busy to answer its own leave-page question; without unsaved work it
// closes at once. WebDriver answers the page's leave-page question by itself, so the busy case is
// checked on the shipped program, driven with xdotool only.

import { type ChildProcess, execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, afterEach, describe, expect, it } from "vitest";
import { buildDir, screenshotDir, sleep, useApp, xdotool } from "./harness";
import { clickButton, tabs } from "./page";

const shipped = path.join(buildDir, "tindra-markdown");
const scratch = mkdtempSync(path.join(tmpdir(), "tindra-closing-"));
const QUESTION = "^Save changes\\?$";

// The program may still be writing its last files as it ends: removing is retried.
afterAll(() => rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 }));

/** Sends the window manager's close message to the X window. */
function wmClose(windowId: string): void {
  execFileSync(path.join(buildDir, "wm-close"), [windowId], { timeout: 10_000 });
}

/** The first visible window of the process whose title matches, or "" when there is none. */
function findWindow(pid: number, title: string): string {
  try {
    return xdotool("search", "--onlyvisible", "--pid", String(pid), "--name", title).split("\n")[0] ?? "";
  } catch {
    return ""; // xdotool fails when nothing matches
  }
}

async function waitFor<T>(what: string, probe: () => T | Promise<T>, timeoutMs = 20_000): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`${what} did not happen within ${timeoutMs} ms`);
    await sleep(100);
  }
}

function processRunning(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
}

function screenshotScreen(name: string): void {
  mkdirSync(screenshotDir, { recursive: true });
  execFileSync("import", ["-window", "root", path.join(screenshotDir, `${name}.png`)], { timeout: 20_000 });
}

/** The window's size as xdotool reports it. */
function windowSize(id: string): { width: number; height: number } {
  const shell = Object.fromEntries(
    xdotool("getwindowgeometry", "--shell", id)
      .split("\n")
      .map((line) => line.split("=") as [string, string]),
  );
  return { width: Number(shell.WIDTH), height: Number(shell.HEIGHT) };
}

/** Answers the native question with "Don't Save" through its keyboard mnemonic. */
function discardFromQuestion(question: string): void {
  xdotool("windowfocus", "--sync", question);
  xdotool("key", "--clearmodifiers", "alt+d");
}

// Where the top bar's "New File" button sits inside the window; the page is laid out the same in
// both builds, so the test build measures it for the shipped one.
let newFileButton: { x: number; y: number } | null = null;

describe("closing the test build", () => {
  const app = useApp("closing");

  it("asks natively while a document is unsaved and keeps the page working behind the question", async () => {
    const a = app();
    const win = a.window();
    const pid = Number(xdotool("getwindowpid", win.id));

    newFileButton = await a.browser.execute(() => {
      const button = [...document.querySelectorAll("header button")].find((b) => b.textContent?.trim() === "New File");
      const box = button!.getBoundingClientRect();
      return { x: Math.round(box.x + box.width / 2), y: Math.round(box.y + box.height / 2) };
    });
    await clickButton(a, "header", "New File");
    await waitFor("the new tab", async () => (await tabs(a)).length === 1);

    wmClose(win.id);
    const question = await waitFor("the native question", () => findWindow(pid, QUESTION));
    screenshotScreen("closing-question-test-build");
    expect(question).not.toBe("");
    expect(processRunning(pid)).toBe(true);

    // The page still works behind the question: the document is still there, unsaved.
    expect(await tabs(a)).toEqual([expect.objectContaining({ name: "Untitled", dirty: true })]);

    // The question stays until it is answered; the harness ends the program afterwards.
    await sleep(2_000);
    expect(findWindow(pid, QUESTION)).toBe(question);
  });
});

describe("closing the shipped program", () => {
  const started: ChildProcess[] = [];
  afterEach(() => {
    for (const child of started.splice(0)) if (child.exitCode === null) child.kill("SIGKILL");
  });

  /** Starts a copy of the shipped program with its own folders; resolves once its window shows. */
  async function startShipped(name: string): Promise<{ child: ChildProcess; window: string; exited: () => boolean }> {
    const home = path.join(scratch, name);
    mkdirSync(home, { recursive: true });
    const child = spawn(shipped, [], {
      cwd: "/",
      env: {
        ...process.env,
        HOME: home,
        XDG_DATA_HOME: path.join(home, "data"),
        XDG_CACHE_HOME: path.join(home, "cache"),
        XDG_CONFIG_HOME: path.join(home, "config"),
        NO_AT_BRIDGE: "1",
      },
      stdio: "ignore",
    });
    started.push(child);
    let exited = false;
    child.on("exit", () => (exited = true));
    const window = await waitFor("the shipped window", () => findWindow(child.pid!, "^Tindra Markdown$"), 30_000);
    // Nothing of the page can be observed from outside: give it time to mount.
    await sleep(5_000);
    return { child, window, exited: () => exited };
  }

  it("ends at once when nothing is unsaved", async () => {
    const { window, exited } = await startShipped("clean");
    wmClose(window);
    await waitFor("the program to end", exited, 15_000);
  });

  it("asks natively when a new document is closed while the page is busy with a large paste", async () => {
    expect(newFileButton).not.toBeNull();
    const { child, window, exited } = await startShipped("busy");
    const pid = child.pid!;

    xdotool("mousemove", "--window", window, String(newFileButton!.x), String(newFileButton!.y), "click", "1");
    await sleep(1_500);
    // Into the source editor, the left half of the split view.
    const size = windowSize(window);
    xdotool("mousemove", "--window", window, String(Math.round(size.width * 0.4)), String(Math.round(size.height * 0.5)), "click", "1");

    const large = path.join(scratch, "large.md");
    const section = (n: number) =>
      `## Section ${n}\n\nSome *text* with **weight**, \`code\` and a [link](https://example.org/${n}).\n\n- one\n- two\n\n| a | b |\n|---|---|\n| ${n} | ${n * 2} |\n\n`;
    writeFileSync(large, Array.from({ length: 12_000 }, (_, n) => section(n)).join(""));
    const owner = spawn(path.join(buildDir, "clipboard-owner"), [large], { stdio: ["ignore", "pipe", "ignore"] });
    started.push(owner);
    await waitFor("the clipboard", () => new Promise<boolean>((resolve) => owner.stdout!.once("data", () => resolve(true))));

    xdotool("windowfocus", "--sync", window);
    xdotool("key", "--clearmodifiers", "ctrl+v");
    await sleep(300);
    wmClose(window);

    const question = await waitFor("the native question", () => findWindow(pid, QUESTION), 30_000);
    // Long after WebKit would have given up on the page: the window is still there.
    await sleep(2_000);
    expect(exited()).toBe(false);
    expect(findWindow(pid, "^Tindra Markdown$")).not.toBe("");
    screenshotScreen("closing-question-shipped");

    discardFromQuestion(question);
    await waitFor("the program to end", exited, 30_000);
  });
});
