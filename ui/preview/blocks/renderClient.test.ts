import { afterEach, describe, expect, it, vi } from "vitest";
import { noteHandedEdit } from "../../editor/handedEdits";
import { createInlineRenderer } from "./inlineRenderer";
import { applyEdit, WORKER_READY, type RenderReply, type RenderRequest } from "./protocol";
import {
  BLOCK_TIME_LIMIT_MS,
  EARLY_RENDERING_KEPT_MS,
  LARGE_TEXT_CHARS,
  openRenderSession,
  prepareRenderer,
  SEND_INTERVAL_MS,
  SILENCE_GRACE_MS,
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

  it("hands over at once an edit of a long text that the editor told", () => {
    vi.useFakeTimers();
    const { texts } = recordingRenderer();
    const session = openRenderSession(() => {});
    const long = "x".repeat(LARGE_TEXT_CHARS + 1);
    session.render(`${long}1`);
    noteHandedEdit(`${long}1`, `${long}12`, { at: long.length + 1, remove: 0, insert: "2" });
    session.render(`${long}12`);
    // Not told: it waits as before.
    session.render(`${long}123`);
    expect(texts.map((text) => text.slice(long.length))).toEqual(["1", "12"]);
    vi.advanceTimersByTime(SEND_INTERVAL_MS);
    expect(texts.map((text) => text.slice(long.length))).toEqual(["1", "12", "123"]);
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

  it.each([
    { form: "the edit the editor told, where it says", told: { at: 0, remove: 0, insert: "a" }, sent: 0 },
    { form: "the edit found by comparing, with no edit told", told: null, sent: 2 },
  ])("hands over $form", ({ told, sent }) => {
    const requests: RenderRequest[] = [];
    useRenderer(() => ({ send: (request: RenderRequest) => requests.push(request) }));
    const session = openRenderSession(() => {});
    session.render("aa");
    // An edit told for other texts says nothing of these.
    noteHandedEdit("ab", "aab", { at: 1, remove: 0, insert: "a" });
    if (told) noteHandedEdit("aa", "aaa", told);
    session.render("aaa");
    expect(requests.at(-1)).toMatchObject({ type: "edit", at: sent, remove: 0, insert: "a" });
    session.close();
  });

  it("hands a text over once however often it is asked to render it", () => {
    vi.useFakeTimers();
    const { texts } = recordingRenderer();
    const session = openRenderSession(() => {});
    const long = "x".repeat(LARGE_TEXT_CHARS + 1);
    session.render("a");
    session.render("a");
    vi.advanceTimersByTime(SEND_INTERVAL_MS);
    for (const text of [`${long}1`, `${long}1`, `${long}12`, `${long}12`]) session.render(text);
    vi.advanceTimersByTime(SEND_INTERVAL_MS);
    // Back to the text handed over while a newer one waits: the waiting one is older now.
    session.render(`${long}123`);
    session.render(`${long}12`);
    vi.advanceTimersByTime(SEND_INTERVAL_MS * 3);
    expect(texts.map((text) => text.slice(text.length > long.length ? long.length : 0))).toEqual(["a", "1", "12"]);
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

describe("a text rendered before its preview asks for it", () => {
  // The inline renderer, with every request it is sent recorded.
  function watchedRenderer(): RenderRequest[] {
    const requests: RenderRequest[] = [];
    useRenderer((receive) => {
      const inner = createInlineRenderer(receive);
      return {
        send: (request) => {
          requests.push(request);
          inner.send(request);
        },
      };
    });
    return requests;
  }

  const TEXT = "# Early\n\nA paragraph with *emphasis*.\n\n- one\n- two\n";
  const completePage = (pages: RenderedPage[]) => pages.find((page) => page.complete && !page.failed);
  const htmlOf = (page: RenderedPage | undefined) => page?.blocks.map((block) => JSON.stringify(block.block)).join("");

  async function pageOfFreshSession(text: string): Promise<RenderedPage | undefined> {
    const pages: RenderedPage[] = [];
    const session = openRenderSession((page) => pages.push(page));
    session.render(text);
    await vi.waitFor(() => expect(completePage(pages)).toBeDefined());
    session.close();
    return completePage(pages);
  }

  it.each([
    ["while it still renders", false],
    ["after it finished", true],
  ])("is taken over by the preview that renders the same text %s, without rendering it again", async (_, wait) => {
    const requests = watchedRenderer();
    const expected = await pageOfFreshSession(TEXT);
    requests.length = 0;

    prepareRenderer(TEXT);
    if (wait) await new Promise((resolve) => setTimeout(resolve, 50));
    const pages: RenderedPage[] = [];
    const session = openRenderSession((page) => pages.push(page));
    session.render(TEXT);
    if (wait) expect(completePage(pages)).toBeDefined();
    await vi.waitFor(() => expect(completePage(pages)).toBeDefined());
    expect(htmlOf(completePage(pages))).toBe(htmlOf(expected));
    expect(requests.map((request) => request.type)).toEqual(["render"]);

    // The session goes on from there: an edit goes as an edit, and closing closes it.
    session.render(`${TEXT}\nMore.\n`);
    session.close();
    expect(requests.map((request) => request.type)).toEqual(["render", "edit", "close"]);
    expect(new Set(requests.map((request) => request.session)).size).toBe(1);
  });

  it("is given up when the preview renders another text first", async () => {
    const requests = watchedRenderer();
    prepareRenderer(TEXT);
    const pages: RenderedPage[] = [];
    const session = openRenderSession((page) => pages.push(page));
    session.render("# Another\n");
    await vi.waitFor(() => expect(completePage(pages)).toBeDefined());
    expect(completePage(pages)?.text).toBe("# Another\n");
    const early = requests[0].session;
    expect(requests.filter((request) => request.session === early).map((request) => request.type)).toEqual(["render", "close"]);

    // Only the first text a preview renders can take an early rendering over.
    const own = requests.find((request) => request.type === "render" && request.text === "# Another\n")!.session;
    prepareRenderer("# Later\n");
    session.render("# Later\n");
    expect(requests.at(-1)).toMatchObject({ type: "edit", session: own });
    session.close();
  });

  it("is closed when no preview takes it within the time, and when another text is prepared", () => {
    vi.useFakeTimers();
    const requests = watchedRenderer();
    prepareRenderer(TEXT);
    prepareRenderer("# Second\n");
    const [first, second] = requests.filter((request) => request.type === "render").map((request) => request.session);
    expect(requests.filter((request) => request.type === "close").map((request) => request.session)).toEqual([first]);
    vi.advanceTimersByTime(EARLY_RENDERING_KEPT_MS);
    expect(requests.filter((request) => request.type === "close").map((request) => request.session)).toEqual([first, second]);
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
    expect(renderer.stopped).toBe(0);
    vi.advanceTimersByTime(SILENCE_GRACE_MS);
    expect(renderer.stopped).toBe(1);
    expect(pages.at(-1)).toMatchObject({ failed: true });
    session.close();
  });

  it("keeps a renderer whose answer was waiting behind a busy page when the limit passed", () => {
    vi.useFakeTimers();
    let receive: (reply: RenderReply | typeof WORKER_READY) => void = () => {};
    let stopped = 0;
    useRenderer((take) => {
      receive = take;
      return { send: () => {}, stop: () => stopped++ };
    });
    const pages: RenderedPage[] = [];
    const session = openRenderSession((page) => pages.push(page));
    session.render("# Slow");
    vi.advanceTimersByTime(BLOCK_TIME_LIMIT_MS + 1);
    receive({ session: 1, update: { generation: 99, rendered: [], done: true } });
    vi.advanceTimersByTime(SILENCE_GRACE_MS * 4);
    expect(stopped).toBe(0);
    expect(pages.filter((page) => page.failed)).toEqual([]);
    session.close();
  });

  it("starts the limit again when its timer comes late, as it does after the page's thread was busy", () => {
    vi.useFakeTimers();
    const renderer = silentRenderer(false);
    const session = openRenderSession(() => {});
    session.render("# Slow");
    // The page's thread was held for longer than the limit: the timer runs only afterwards.
    vi.setSystemTime(Date.now() + BLOCK_TIME_LIMIT_MS * 2);
    vi.advanceTimersByTime(BLOCK_TIME_LIMIT_MS + SILENCE_GRACE_MS);
    expect(renderer.stopped).toBe(0);
    vi.advanceTimersByTime(BLOCK_TIME_LIMIT_MS + SILENCE_GRACE_MS + 1);
    expect(renderer.stopped).toBe(1);
    session.close();
  });

  it("hands a long page's text to the next renderer when the last one was given up, so that the blocks coming into view are drawn", () => {
    vi.useFakeTimers();
    // The first renderer renders texts but never answers for blocks asked for, as one stuck.
    let made = 0;
    useRenderer((receive) => {
      const inline = createInlineRenderer(receive);
      const first = made++ === 0;
      return { send: (request) => (first && request.type === "want" ? undefined : inline.send(request)), stop: () => {} };
    });
    const pages: RenderedPage[] = [];
    const session = openRenderSession((page) => pages.push(page));
    const paragraphs = Array.from({ length: 40_000 }, (_, n) => `Paragraph ${n} of a page long enough to be drawn only where it is read.`);
    session.render(paragraphs.join("\n\n"));
    const rendered = (from: number, to: number) => pages.at(-1)!.blocks.slice(from, to).every((block) => block.block !== null);
    expect(pages.at(-1)).toMatchObject({ lazy: true, failed: false });
    expect(rendered(300, 304)).toBe(false);

    session.want(300, 304);
    vi.advanceTimersByTime(BLOCK_TIME_LIMIT_MS + SILENCE_GRACE_MS + 1);
    expect(made).toBe(1);
    session.want(300, 304);
    expect(made).toBe(2);
    expect(pages.at(-1)).toMatchObject({ lazy: true, failed: false });
    expect(rendered(300, 304)).toBe(true);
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
    vi.advanceTimersByTime(BLOCK_TIME_LIMIT_MS + SILENCE_GRACE_MS + 1);
    expect(renderer.stopped).toBe(1);
    expect(pages.at(-1)).toMatchObject({ failed: true });
    session.close();
  });
});
