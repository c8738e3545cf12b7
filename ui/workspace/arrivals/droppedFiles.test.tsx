import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "../../components/testRender";
import { type FakeHost, installFakeHost, removeFakeHost } from "../../test/fakeHost";
import type { DocumentActions } from "../documentActions";
import { markdownPathsOf } from "./droppedFiles";
import { isMarkdownPath } from "../paths";
import { FileArrivals } from "./FileArrivals";

describe("the Markdown file pattern for drops", () => {
  it.each([
    ["/notes/a.md", true],
    ["/notes/b.TXT", true],
    ["/notes/c.Markdown", true],
    ["/notes/d.mdx", true],
    ["C:\\notes\\e.md", true],
    ["/notes/with space ü.md", true],
    ["/notes/photo.png", false],
    ["/notes/folder", false],
    ["/notes/a.md.bak", false],
    ["/notes/amd", false],
    ["/notes/.md", true],
    ["/notes/a.mdown", false],
    ["/notes/a.text", false],
    ["", false],
  ])("%s matches: %s", (path, expected) => {
    expect(isMarkdownPath(path)).toBe(expected);
  });

  it("keeps the matching paths in the order they were dropped", () => {
    expect(markdownPathsOf(["/a.md", "/photo.png", "/b.TXT", "/dir"])).toEqual(["/a.md", "/b.TXT"]);
  });
});

let host: FakeHost;
let opened: string[];
let pending: Array<() => void>;

const actions = () =>
  ({
    // Opens that have not finished yet: the next one must not wait for them.
    openFileByPath: (path: string) => {
      opened.push(path);
      return new Promise<string | null>((resolve) => pending.push(() => resolve(path)));
    },
  }) as unknown as DocumentActions;

const overlay = () => document.querySelector('[data-testid="drop-overlay"]');

async function mount() {
  const shown = render(<FileArrivals actions={actions()} notifyError={vi.fn()} />);
  await act(async () => {});
  return shown;
}

beforeEach(() => {
  host = installFakeHost();
  opened = [];
  pending = [];
});

afterEach(() => {
  cleanup();
  removeFakeHost();
});

describe("files dropped on the window", () => {
  it("open every dropped Markdown file side by side and ignore the others", async () => {
    await mount();
    act(() => host.emit("drag-drop", { type: "drop", paths: ["/n/a.md", "/n/photo.png", "/n/b.TXT"] }));
    expect(opened).toEqual(["/n/a.md", "/n/b.TXT"]);
  });

  it("show the overlay while dragged over the window, and hide it on leave without opening", async () => {
    await mount();
    expect(overlay()).toBeNull();
    act(() => host.emit("drag-drop", { type: "enter", paths: ["/n/photo.png"] }));
    expect(overlay()?.textContent).toBe("Drop Markdown files to open");
    expect(overlay()?.getAttribute("aria-hidden")).toBe("true");
    act(() => host.emit("drag-drop", { type: "over" }));
    expect(overlay()).not.toBeNull();
    act(() => host.emit("drag-drop", { type: "leave" }));
    expect(overlay()).toBeNull();
    expect(opened).toEqual([]);
  });

  it("hide the overlay when dropped", async () => {
    await mount();
    act(() => host.emit("drag-drop", { type: "enter", paths: ["/n/a.md"] }));
    act(() => host.emit("drag-drop", { type: "drop", paths: ["/n/a.md"] }));
    expect(overlay()).toBeNull();
  });

  it("stop being followed when the window's root goes away", async () => {
    const { unmount } = await mount();
    expect(host.listenerCount("drag-drop")).toBe(1);
    unmount();
    expect(host.listenerCount("drag-drop")).toBe(0);
  });

  it("are not followed outside the host", async () => {
    removeFakeHost();
    await mount();
    expect(host.listenerCount("drag-drop")).toBe(0);
  });
});
