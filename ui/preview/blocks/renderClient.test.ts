import { afterEach, describe, expect, it, vi } from "vitest";
import { createInlineRenderer } from "./inlineRenderer";
import type { RenderRequest } from "./protocol";
import { LARGE_TEXT_CHARS, openRenderSession, SEND_INTERVAL_MS, useRenderer } from "./renderClient";

afterEach(() => {
  useRenderer(createInlineRenderer);
  vi.useRealTimers();
});

/** A renderer that only records the texts it is handed. */
function recordingRenderer(): string[] {
  const texts: string[] = [];
  useRenderer(() => ({
    send: (request: RenderRequest) => {
      if (request.type === "render") texts.push(request.text);
    },
  }));
  return texts;
}

describe("handing texts to the renderer", () => {
  it("hands over every text of an ordinary document at once", () => {
    const texts = recordingRenderer();
    const session = openRenderSession(() => {});
    for (const text of ["a", "ab", "abc"]) session.render(text);
    expect(texts).toEqual(["a", "ab", "abc"]);
    session.close();
  });

  it("hands over a long text typed into at most once per interval, always the newest", () => {
    vi.useFakeTimers();
    const texts = recordingRenderer();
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

  it("hands nothing over for a session closed while its text waited", () => {
    vi.useFakeTimers();
    const texts = recordingRenderer();
    const session = openRenderSession(() => {});
    const long = "y".repeat(LARGE_TEXT_CHARS + 1);
    session.render(long);
    session.render(`${long}!`);
    session.close();
    vi.advanceTimersByTime(SEND_INTERVAL_MS * 2);
    expect(texts).toHaveLength(1);
  });
});
