import { afterEach, describe, expect, it, vi } from "vitest";
import { createInlineRenderer } from "./inlineRenderer";
import { applyEdit, WORKER_READY, type RenderRequest } from "./protocol";
import {
  BLOCK_TIME_LIMIT_MS,
  LARGE_TEXT_CHARS,
  openRenderSession,
  SEND_INTERVAL_MS,
  useRenderer,
  type RenderedPage,
} from "./renderClient";

afterEach(() => {
  useRenderer(createInlineRenderer);
  vi.useRealTimers();
});

/**
 * A renderer that only records the texts it is handed, whole or as edits of the one before,
 * and how much text each request carried.
 */
function recordingRenderer(): { texts: string[]; carried: number[] } {
  const texts: string[] = [];
  const carried: number[] = [];
  useRenderer(() => ({
    send: (request: RenderRequest) => {
      if (request.type === "render") {
        texts.push(request.text);
        carried.push(request.text.length);
      } else if (request.type === "edit") {
        texts.push(applyEdit(texts.at(-1) ?? "", request));
        carried.push(request.insert.length);
      }
    },
  }));
  return { texts, carried };
}

describe("handing texts to the renderer", () => {
  it("hands over every text of an ordinary document at once", () => {
    const { texts } = recordingRenderer();
    const session = openRenderSession(() => {});
    for (const text of ["a", "ab", "abc"]) session.render(text);
    expect(texts).toEqual(["a", "ab", "abc"]);
    session.close();
  });

  it("hands over a long text typed into at most once per interval, always the newest", () => {
    vi.useFakeTimers();
    const { texts } = recordingRenderer();
    const session = openRenderSession(() => {});
    const long = "x".repeat(LARGE_TEXT_CHARS + 1);
    session.render(`${long}1`);
    session.render(`${long}12`);
    session.render(`${long}123`);
    expect(texts.map((text) => text.slice(long.length))).toEqual(["1"]);
    vi.advanceTimersByTime(SEND_INTERVAL_MS);
    expect(texts.map((text) => text.slice(long.length))).toEqual(["1", "123"]);
    vi.advanceTimersByTime(SEND_INTERVAL_MS * 3);
    expect(texts).toHaveLength(2);
    session.close();
  });

  it("hands a text over whole once, then only what each change replaced", () => {
    const { texts, carried } = recordingRenderer();
    const session = openRenderSession(() => {});
    const start = `# Notes\n\n${"para\n\n".repeat(2_000)}end\n`;
    const edits = [
      `${start}more`,
      `x${start}more`,
      `x${start.slice(0, 5_000)}\u00e9\u{1F600}${start.slice(5_003)}more`,
      "",
      "again",
    ];
    session.render(start);
    for (const text of edits) session.render(text);
    expect(texts).toEqual([start, ...edits]);
    expect(carried).toEqual([start.length, 4, 1, 3, 0, 5]);
    session.close();
  });

  it("hands the whole text to a renderer that replaced the one before", () => {
    const { texts: first } = recordingRenderer();
    const session = openRenderSession(() => {});
    session.render("# One\n");
    const { texts: second, carried } = recordingRenderer();
    session.render("# One\n\nTwo\n");
    expect(first).toEqual(["# One\n"]);
    expect(second).toEqual(["# One\n\nTwo\n"]);
    expect(carried).toEqual(["# One\n\nTwo\n".length]);
    session.close();
  });

  it("hands nothing over for a session closed while its text waited", () => {
    vi.useFakeTimers();
    const { texts } = recordingRenderer();
    const session = openRenderSession(() => {});
    const long = "y".repeat(LARGE_TEXT_CHARS + 1);
    session.render(long);
    session.render(`${long}!`);
    session.close();
    vi.advanceTimersByTime(SEND_INTERVAL_MS * 2);
    expect(texts).toHaveLength(1);
  });
});

describe("the time limit", () => {
  // A renderer that never answers a text, as one stuck in a block built to be slow.
  function silentRenderer(loading: boolean) {
    const made = { stopped: 0, ready: () => {} };
    useRenderer((receive) => {
      made.ready = () => receive(WORKER_READY);
      return { send: () => {}, stop: () => made.stopped++, loading };
    });
    return made;
  }

  it("gives up a renderer that stays silent past the limit, and says the page failed", () => {
    vi.useFakeTimers();
    const renderer = silentRenderer(false);
    const pages: RenderedPage[] = [];
    const session = openRenderSession((page) => pages.push(page));
    session.render("# Slow");
    vi.advanceTimersByTime(BLOCK_TIME_LIMIT_MS + 1);
    expect(renderer.stopped).toBe(1);
    expect(pages.at(-1)).toMatchObject({ failed: true });
    session.close();
  });

  it("does not count the time a renderer takes to load its code", () => {
    vi.useFakeTimers();
    const renderer = silentRenderer(true);
    const pages: RenderedPage[] = [];
    const session = openRenderSession((page) => pages.push(page));
    session.render("# Slow");
    vi.advanceTimersByTime(BLOCK_TIME_LIMIT_MS * 3);
    expect(renderer.stopped).toBe(0);
    expect(pages).toEqual([]);
    renderer.ready();
    vi.advanceTimersByTime(BLOCK_TIME_LIMIT_MS + 1);
    expect(renderer.stopped).toBe(1);
    expect(pages.at(-1)).toMatchObject({ failed: true });
    session.close();
  });
});
