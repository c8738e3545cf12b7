// Drives the test build of the application through WebKitWebDriver.
//
// Every test file gets its own driver process on a free port and its own HOME and XDG folders
// under a temporary folder, so that WebKit's caches and the key-value store never leak between
// files or into the user's real folders. The driver launches the application itself; the session
// is the application.

import { type ChildProcess, execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, openSync, closeSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, beforeAll } from "vitest";
import { remote } from "webdriverio";

export const repoRoot = path.resolve(import.meta.dirname, "../..");
export const buildDir = process.env.TINDRA_BUILD_DIR ?? path.join(repoRoot, "build");
export const appBinary = path.join(buildDir, "tindra-markdown-test");
export const screenshotDir = process.env.TINDRA_SCREENSHOT_DIR ?? path.join(buildDir, "e2e-screenshots");
export const appOrigin = "tindra://localhost";
export const entryUrl = `${appOrigin}/index.html`;

/** The answer of one bridge call: exactly one of the two is set. */
export type Invoked<T = unknown> = { ok: T; err?: undefined } | { ok?: undefined; err: string };

export interface App {
  browser: WebdriverIO.Browser;
  /** The temporary folder that holds HOME, the XDG folders and the driver's log. */
  root: string;
  /** A scratch folder inside root for the test's own files. */
  work: string;
  /** Process id of WebKitWebDriver (the application is its child). */
  driverPid: number;
  invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<Invoked<T>>;
  /** Like invoke, but fails the test with the host's message when the call is refused. */
  call<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T>;
  screenshot(name: string): Promise<string>;
  /** The application's visible top-level X window as xdotool sees it. */
  window(): X11Window;
  /** Quits the application and starts it again with the same HOME and data folders. */
  restart(): Promise<void>;
  close(): Promise<void>;
}

export interface X11Window {
  id: string;
  title: string;
  x: number;
  y: number;
  width: number;
  height: number;
}

const SESSION_TIMEOUT_MS = 45_000;
const READY_TIMEOUT_MS = 30_000;

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const address = server.address();
      const port = typeof address === "object" && address ? address.port : 0;
      server.close(() => resolve(port));
    });
  });
}

function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function withTimeout<T>(what: string, ms: number, work: Promise<T>): Promise<T> {
  let timer: NodeJS.Timeout | undefined;
  const expired = new Promise<never>((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} did not finish within ${ms} ms`)), ms);
  });
  try {
    return await Promise.race([work, expired]);
  } finally {
    clearTimeout(timer);
  }
}

async function waitForDriver(port: number, driver: ChildProcess, log: string): Promise<void> {
  const deadline = Date.now() + 15_000;
  while (Date.now() < deadline) {
    if (driver.exitCode !== null) {
      throw new Error(`WebKitWebDriver exited with ${driver.exitCode}:\n${readLog(log)}`);
    }
    try {
      const response = await fetch(`http://127.0.0.1:${port}/status`);
      if (response.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(100);
  }
  throw new Error(`WebKitWebDriver did not listen on port ${port}:\n${readLog(log)}`);
}

function readLog(file: string): string {
  try {
    return readFileSync(file, "utf8").slice(-4000);
  } catch {
    return "(no driver log)";
  }
}

interface ProcessEntry {
  pid: number;
  parent: number;
  comm: string;
  state: string;
  /** Start time in clock ticks since boot: tells a process from a later one with its pid. */
  started: number;
}

function readProcess(pid: number): ProcessEntry | undefined {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    // The command name may hold spaces and parentheses: the fields resume after the last ")".
    const close = stat.lastIndexOf(")");
    const fields = stat.slice(close + 2).split(" ");
    return {
      pid,
      parent: Number(fields[1]),
      comm: stat.slice(stat.indexOf("(") + 1, close),
      state: fields[0]!,
      started: Number(fields[19]),
    };
  } catch {
    return undefined; // the process ended while we looked
  }
}

/** The process table, read from /proc so that only processes of our own are ever touched. */
function processes(): ProcessEntry[] {
  return readdirSync("/proc")
    .filter((entry) => /^\d+$/.test(entry))
    .map((entry) => readProcess(Number(entry)))
    .filter((entry): entry is ProcessEntry => entry !== undefined);
}

/** pid and every process below it, children before their parents. */
function processTree(pid: number): ProcessEntry[] {
  const table = processes();
  const result: ProcessEntry[] = [];
  const visit = (entry: ProcessEntry) => {
    for (const child of table.filter((p) => p.parent === entry.pid)) visit(child);
    result.push(entry);
  };
  const root = table.find((p) => p.pid === pid);
  if (root) visit(root);
  return result;
}

export function xdotool(...args: string[]): string {
  return execFileSync("xdotool", args, { encoding: "utf8", timeout: 10_000 }).trim();
}

/**
 * Still the same process and still running. Ended orphans may stay unreaped zombies here, and
 * that counts as ended.
 */
function isRunning(known: ProcessEntry): boolean {
  const now = readProcess(known.pid);
  return now !== undefined && now.started === known.started && now.state !== "Z";
}

function signal(entries: ProcessEntry[], name: NodeJS.Signals): void {
  for (const entry of entries.filter(isRunning)) {
    try {
      process.kill(entry.pid, name);
    } catch {
      // already gone
    }
  }
}

/** Ends the given processes (asking first) and waits until none of them runs any more. */
async function terminate(entries: ProcessEntry[]): Promise<void> {
  signal(entries, "SIGTERM");
  let deadline = Date.now() + 3_000;
  while (Date.now() < deadline && entries.some(isRunning)) await sleep(50);
  signal(entries, "SIGKILL");
  deadline = Date.now() + 2_000;
  while (Date.now() < deadline && entries.some(isRunning)) await sleep(50);
}

/** Ends a process we started and everything below it, and waits until all of it has ended. */
export async function endProcessTree(pid: number): Promise<void> {
  await terminate(processTree(pid));
}

/**
 * Starts `program` as a person would, outside the test build's driver, with a fresh home in
 * `home`; waits for its window and hands the window's id to `check` (an empty id when no window
 * came, or the program ended first, which `check` is to fail on through `ended()`). The program
 * ends with everything it started, whatever `check` does.
 */
export async function withProgramAlone(
  program: string,
  home: string,
  check: (window: string, ended: () => number | null) => void | Promise<void>,
): Promise<void> {
  mkdirSync(home, { recursive: true });
  const child = spawn(program, [], {
    cwd: "/",
    env: { ...process.env, HOME: home, XDG_DATA_HOME: path.join(home, "data"), XDG_CACHE_HOME: path.join(home, "cache"), XDG_CONFIG_HOME: path.join(home, "config") },
    stdio: "ignore",
  });
  let exited: number | null = null;
  child.on("exit", (code) => (exited = code ?? -1));
  try {
    let found = "";
    for (let attempt = 0; attempt < 120 && !found && exited === null; attempt++) {
      await sleep(250);
      try {
        found = xdotool("search", "--onlyvisible", "--pid", String(child.pid), "--name", "^Tindra Markdown$").split("\n")[0]!.trim();
      } catch {
        found = "";
      }
    }
    await check(found, () => exited);
  } finally {
    // WebKit's helpers write their caches into the home as they end: a test removes it only
    // once every one of them has gone.
    if (child.pid !== undefined) await endProcessTree(child.pid);
  }
}

export async function launchApp(options: { name?: string; args?: string[]; binary?: string } = {}): Promise<App> {
  // A test that replaces the executable runs a copy of it instead of the build's own.
  const binary = options.binary ?? appBinary;
  if (!existsSync(binary)) throw new Error(`${binary} is missing: build it first`);
  if (!process.env.DISPLAY) throw new Error("DISPLAY is not set: run the suite through tests/e2e/run.sh");

  const root = mkdtempSync(path.join(tmpdir(), `tindra-e2e-${options.name ?? "app"}-`));
  const folders = {
    HOME: path.join(root, "home"),
    XDG_DATA_HOME: path.join(root, "data"),
    XDG_CONFIG_HOME: path.join(root, "config"),
    XDG_CACHE_HOME: path.join(root, "cache"),
  };
  for (const folder of Object.values(folders)) mkdirSync(folder, { recursive: true });
  const work = path.join(root, "work");
  mkdirSync(work);
  const log = path.join(root, "driver.log");

  const port = await freePort();
  const logFd = openSync(log, "a");
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: { ...process.env, ...folders, NO_AT_BRIDGE: "1" },
    stdio: ["ignore", logFd, logFd],
  });
  // The child holds its own copy of the descriptor.
  closeSync(logFd);
  const driverPid = driver.pid ?? -1;

  let browser: WebdriverIO.Browser | undefined;
  const cleanup = async () => {
    // Taken before the session ends: once the application quits, WebKit's helper processes are
    // orphaned and could no longer be told from anybody else's.
    const tree = driverPid > 0 ? processTree(driverPid) : [];
    if (browser) {
      const b = browser;
      browser = undefined;
      try {
        await withTimeout("deleting the session", 10_000, b.deleteSession());
      } catch {
        // the driver may already be gone; the processes are ended below either way
      }
    }
    // Whatever did not end with the session (or everything, when it never started).
    await terminate(tree);
    // WebKit's helpers may still be flushing caches into the folder while they end.
    rmSync(root, { recursive: true, force: true, maxRetries: 5, retryDelay: 200 });
  };

  const createSession = async (): Promise<WebdriverIO.Browser> => {
    const b = await withTimeout(
      "creating the WebDriver session",
      SESSION_TIMEOUT_MS,
      remote({
        hostname: "127.0.0.1",
        port,
        path: "/",
        logLevel: "error",
        connectionRetryTimeout: SESSION_TIMEOUT_MS,
        connectionRetryCount: 0,
        capabilities: {
          // The driver speaks classic WebDriver: keep the client from asking for a BiDi socket.
          "wdio:enforceWebDriverClassic": true,
          "webkitgtk:browserOptions": { binary, args: options.args ?? [] },
        } as WebdriverIO.Capabilities,
      }),
    );
    await b.waitUntil(
      async () => (await b.execute(() => document.documentElement.dataset.ready)) === "true",
      { timeout: READY_TIMEOUT_MS, interval: 100, timeoutMsg: "the interface never set data-ready" },
    );
    return b;
  };

  try {
    await waitForDriver(port, driver, log);
    browser = await createSession();
  } catch (error) {
    const detail = readLog(log);
    await cleanup();
    throw new Error(`${(error as Error).message}\n--- driver log ---\n${detail}`);
  }

  let session = browser;
  const invoke = async <T>(command: string, args: Record<string, unknown> = {}): Promise<Invoked<T>> =>
    (await session.executeAsync(
      (cmd: string, cmdArgs: Record<string, unknown>, done: (answer: unknown) => void) => {
        const bridge = (window as unknown as { __TINDRA__?: { invoke(c: string, a: unknown): Promise<unknown> } })
          .__TINDRA__;
        if (!bridge) {
          done({ err: "the bridge object is missing" });
          return;
        }
        bridge.invoke(cmd, cmdArgs).then(
          (value) => done({ ok: value === undefined ? null : value }),
          (error) => done({ err: error instanceof Error ? error.message : String(error) }),
        );
      },
      command,
      args,
    )) as Invoked<T>;

  return {
    get browser() {
      return session;
    },
    root,
    work,
    driverPid,
    invoke,
    async call<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
      const answer = await invoke<T>(command, args);
      if (answer.err !== undefined) throw new Error(`${command} failed: ${answer.err}`);
      return answer.ok as T;
    },
    async screenshot(name: string): Promise<string> {
      mkdirSync(screenshotDir, { recursive: true });
      const file = path.join(screenshotDir, `${name}.png`);
      // Taken from the X server: what the window shows, drawn however the program draws it (the
      // driver's own picture waits forever on a page that is not composited).
      execFileSync("import", ["-window", this.window().id, file], { timeout: 30_000 });
      return file;
    },
    window(): X11Window {
      // The driver starts the application directly; WebKit's helper processes hang below it.
      const appProcess = processes().find((p) => p.parent === driverPid && p.comm.startsWith("tindra-markdown"));
      if (!appProcess) throw new Error("the application process is not running");
      // A tooltip or a menu is a visible window of the program too: the window is the one that
      // carries the program's name in its title.
      const ids = xdotool("search", "--onlyvisible", "--pid", String(appProcess.pid)).split("\n").filter(Boolean);
      const id = ids.find((candidate) => xdotool("getwindowname", candidate).includes("Tindra Markdown")) ?? ids[0];
      if (!id) throw new Error("the application has no visible window");
      const geometry = Object.fromEntries(
        xdotool("getwindowgeometry", "--shell", id)
          .split("\n")
          .map((line) => line.split("=") as [string, string]),
      );
      return {
        id,
        title: xdotool("getwindowname", id),
        x: Number(geometry.X),
        y: Number(geometry.Y),
        width: Number(geometry.WIDTH),
        height: Number(geometry.HEIGHT),
      };
    },
    async restart(): Promise<void> {
      // Ending the session closes the window, so the application quits as a person's close would
      // and finishes its pending writes; the next session starts it again on the same folders.
      const tree = processTree(driverPid).filter((p) => p.pid !== driverPid);
      await withTimeout("deleting the session", 10_000, session.deleteSession());
      const app = tree.filter((p) => p.comm.startsWith("tindra-markdown"));
      const deadline = Date.now() + 10_000;
      while (Date.now() < deadline && app.some(isRunning)) await sleep(50);
      await terminate(tree);
      session = await createSession();
      browser = session;
    },
    close: cleanup,
  };
}

/**
 * Launches one application for the enclosing test file and ends it afterwards, also when a test
 * or the launch itself failed. Returns an accessor because the app exists only after beforeAll.
 */
export function useApp(name: string, options: { args?: string[] } = {}): () => App {
  let app: App | undefined;
  beforeAll(async () => {
    app = await launchApp({ name, ...options });
  });
  afterAll(async () => {
    await app?.close();
  });
  return () => {
    if (!app) throw new Error("the application did not start");
    return app;
  };
}

export { sleep };
