// Files dragged from another program onto the window reach the interface as drag-drop events,
// and the web view never navigates to what was dropped. The drag is a real X11 drag (XDND)
// from a small GTK window, driven with xdotool.

import { type ChildProcessWithoutNullStreams, spawn } from "node:child_process";
import { existsSync, realpathSync, writeFileSync } from "node:fs";
import path from "node:path";
import { afterEach, describe, expect, test } from "vitest";
import { buildDir, entryUrl, sleep, useApp, xdotool } from "./harness";
import { tabs, waitFor } from "./page";

const app = useApp("drop");
const dragSourceBinary = path.join(buildDir, "drag-source");

interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

interface DragSource {
  rect: Rect;
  process: ChildProcessWithoutNullStreams;
}

let running: DragSource | undefined;

afterEach(() => {
  if (running && running.process.exitCode === null) running.process.kill("SIGTERM");
  running = undefined;
});

/** Starts the drag source for the files at the top-left corner, clear of the application's window. */
async function startDragSource(file: string, ...more: string[]): Promise<DragSource> {
  const child = spawn(dragSourceBinary, [file, "10", "5", ...more], { stdio: ["pipe", "pipe", "pipe"] });
  let output = "";
  let errors = "";
  child.stderr.on("data", (chunk) => (errors += chunk));
  const rect = await new Promise<Rect>((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`drag-source did not map its window: ${errors}`)), 10_000);
    child.stdout.on("data", (chunk) => {
      output += chunk;
      const ready = /^ready (\d+) (\d+) (\d+) (\d+)$/m.exec(output);
      if (ready) {
        clearTimeout(timer);
        const [x, y, width, height] = ready.slice(1).map(Number) as [number, number, number, number];
        resolve({ x, y, width, height });
      }
    });
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`drag-source exited with ${code}: ${errors}`));
    });
  });
  running = { rect, process: child };
  return running;
}

const centre = (r: Rect) => [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)] as const;

/**
 * Presses the first button over `from`, moves in small steps to each point of `route` (doing
 * what the route holds between them) and releases there. GTK starts a drag only after the pointer passed its threshold with the button
 * held, and the target answers each motion asynchronously: hence the pauses.
 */
type Point = readonly [number, number];
/** A point the pointer moves to, or something to do with the button still held there. */
type Step = Point | (() => Promise<void>);

async function drag(from: Point, route: Step[]): Promise<void> {
  xdotool("mousemove", String(from[0]), String(from[1]));
  await sleep(200);
  xdotool("mousedown", "1");
  await sleep(200);
  let [x, y] = from;
  for (const step of route) {
    if (typeof step === "function") {
      await step();
      continue;
    }
    const [tx, ty] = step;
    const steps = 12;
    const [sx, sy] = [x, y];
    for (let i = 1; i <= steps; i++) {
      x = Math.round(sx + ((tx - sx) * i) / steps);
      y = Math.round(sy + ((ty - sy) * i) / steps);
      xdotool("mousemove", String(x), String(y));
      await sleep(40);
    }
  }
  // A few small moves over the final spot, so the target has answered with its status.
  for (const dx of [3, -3, 0]) {
    xdotool("mousemove", String(x + dx), String(y));
    await sleep(80);
  }
  await sleep(200);
  xdotool("mouseup", "1");
}

interface DragEvent {
  type: "enter" | "over" | "leave" | "drop";
  paths?: string[];
}

async function startCollecting(): Promise<void> {
  await app().browser.execute(() => {
    const w = window as unknown as Record<string, unknown> & {
      __TINDRA__: { listen(e: string, h: (p: unknown) => void): () => void };
    };
    (w.__dragStop as (() => void) | undefined)?.();
    const events: unknown[] = [];
    w.__dragEvents = events;
    w.__dragStop = w.__TINDRA__.listen("drag-drop", (payload) => events.push(payload));
  });
}

async function dragEvents(): Promise<DragEvent[]> {
  return (await app().browser.execute(
    () => (window as unknown as { __dragEvents: unknown[] }).__dragEvents,
  )) as DragEvent[];
}

async function waitForEvent(type: DragEvent["type"], timeoutMs: number): Promise<boolean> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if ((await dragEvents()).some((e) => e.type === type)) return true;
    await sleep(100);
  }
  return false;
}

/** Performs the gesture, once more if the first one never reached the window. */
async function dragUntil(type: DragEvent["type"], from: Point, route: Step[]) {
  for (let attempt = 0; attempt < 2; attempt++) {
    await startCollecting();
    await drag(from, route);
    if (await waitForEvent(type, 5_000)) return;
  }
}

/** The event types in order, with runs of "over" folded into one. */
const sequence = (events: DragEvent[]) =>
  events.map((e) => e.type).filter((type, i, all) => type !== "over" || all[i - 1] !== "over");

describe("dropping files on the window", () => {
  test("a dropped file arrives with its absolute path after an enter, and the view stays", async () => {
    expect(existsSync(dragSourceBinary), `${dragSourceBinary} is not built`).toBe(true);
    // A space and a non-ASCII letter: the path must come back decoded from its file URI.
    const file = path.join(realpathSync(app().work), "dropped note ü.md");
    writeFileSync(file, "# Dropped\n");
    const source = await startDragSource(file);
    const target = app().window();

    await dragUntil("drop", centre(source.rect), [centre(target)]);
    const events = await dragEvents();

    const drops = events.filter((e) => e.type === "drop");
    expect(drops).toHaveLength(1);
    expect(drops[0]!.paths).toEqual([file]);
    const enter = events.find((e) => e.type === "enter");
    expect(enter?.paths).toEqual([file]);
    expect(sequence(events)).toEqual(expect.arrayContaining(["enter", "drop"]));
    expect(sequence(events).indexOf("enter")).toBeLessThan(sequence(events).indexOf("drop"));
    expect(sequence(events)).not.toContain("leave");

    // The drop neither replaced the interface nor reloaded it.
    await sleep(500);
    expect(await app().browser.execute(() => location.href)).toBe(entryUrl);
    expect(await app().browser.execute(() => document.documentElement.dataset.ready)).toBe("true");
    expect(await app().browser.execute(() => typeof (window as unknown as { __dragEvents?: unknown }).__dragEvents)).toBe(
      "object",
    );
    await app().screenshot("drop-after");
  });

  test("a drag that crosses the window and is released outside it gives enter and leave, no drop", async () => {
    const file = path.join(realpathSync(app().work), "passing.md");
    writeFileSync(file, "# Passing\n");
    const source = await startDragSource(file);
    const target = app().window();
    const [cx, cy] = centre(target);
    // Back out above the window, into the empty screen beside the source.
    const outside = [source.rect.x + source.rect.width + 60, Math.max(2, target.y - 40)] as const;

    const overlay = () => app().browser.execute(() => document.querySelector('[data-testid="drop-overlay"]')?.textContent ?? null);
    let shown: string | null = null;
    const whileOver = async () => {
      shown = await waitFor("the drop overlay", overlay, 5_000).catch(() => null);
      if (shown) await app().screenshot("drop-overlay");
    };
    await dragUntil("leave", centre(source.rect), [[cx, cy], whileOver, outside]);
    const events = await dragEvents();
    expect(shown).toBe("Drop Markdown files to open");

    const order = sequence(events);
    expect(order[0]).toBe("enter");
    expect(order).toContain("leave");
    expect(order).not.toContain("drop");
    expect(events.find((e) => e.type === "enter")?.paths).toEqual([file]);
    expect(await app().browser.execute(() => location.href)).toBe(entryUrl);
    // The overlay came and went, and nothing was opened.
    await waitFor("the drop overlay to go", async () =>
      app().browser.execute(() => document.querySelector('[data-testid="drop-overlay"]') === null),
    );
    expect((await tabs(app())).map((tab) => tab.title)).not.toContain(file);
  });

  test("Markdown files dropped together open as tabs; the other files among them are ignored", async () => {
    const folder = realpathSync(app().work);
    const first = path.join(folder, "first note.md");
    const second = path.join(folder, "Second.TXT");
    const picture = path.join(folder, "picture.png");
    writeFileSync(first, "# First dropped\n");
    writeFileSync(second, "Second dropped\n");
    writeFileSync(picture, "not really a picture");
    const before = (await tabs(app())).length;
    const source = await startDragSource(first, picture, second);

    await dragUntil("drop", centre(source.rect), [centre(app().window())]);
    expect((await dragEvents()).find((e) => e.type === "drop")?.paths).toEqual([first, picture, second]);

    const opened = await waitFor(
      "the two dropped files as tabs",
      async () => {
        const now = await tabs(app());
        return now.length >= before + 2 ? now : undefined;
      },
      15_000,
    );
    expect(opened.slice(before).map((tab) => tab.title).sort()).toEqual([first, second].sort());
    expect(opened.filter((tab) => tab.active)).toHaveLength(1);
    // Neither the picture nor anything else opened, and no error was shown.
    await sleep(500);
    expect(await tabs(app())).toHaveLength(before + 2);
    expect(await app().browser.execute(() => document.querySelector('[role="status"], [role="alert"]')?.textContent ?? "")).not.toContain(
      "Could not",
    );
    expect(await app().browser.execute(() => document.querySelector('[data-testid="drop-overlay"]'))).toBeNull();
    await app().screenshot("drop-two-files");
  });
});
