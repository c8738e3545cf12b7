import { act, useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { cleanup, fire, render } from "../components/testRender";
import { installFakeHost, removeFakeHost } from "../test/fakeHost";
import { MarkdownPreview } from "./MarkdownPreview";
import { sourceLineOf } from "./previewOverrides";
import { scrollToSlug } from "./previewScroll";
import { toggleTaskAtLine } from "./toggleTaskAtLine";

afterEach(() => {
  cleanup();
  removeFakeHost();
});

function article(container: HTMLElement): HTMLElement {
  return container.querySelector("article")!;
}

function click(target: Element): MouseEvent {
  const event = new MouseEvent("click", { bubbles: true, cancelable: true, button: 0 });
  fire(target, event);
  return event;
}

/** Puts `element` at `top` px below the top of the visible part of `scroller`. */
function placeAt(element: Element, top: number): void {
  vi.spyOn(element, "getBoundingClientRect").mockReturnValue(new DOMRect(0, top, 100, 20));
}

/** The scroll container with its position reported and its scrolling recorded. */
function scrollerOf(container: HTMLElement) {
  const scroller = container.firstElementChild as HTMLDivElement;
  placeAt(scroller, 50);
  return { scroller, scrollTo: vi.spyOn(scroller, "scrollTo").mockImplementation(() => {}) };
}

describe("MarkdownPreview structure", () => {
  it("renders the document inside an article of a scroll container", () => {
    const { container } = render(<MarkdownPreview content={"# Title\n\nText"} />);
    const page = article(container);
    expect(page.parentElement).toBe(container.firstElementChild);
    expect(page.classList.contains("markdown-body")).toBe(true);
    expect(page.querySelector("h1#user-content-title")?.textContent).toBe("Title");
  });

  it("renders an empty text as an empty article", () => {
    const { container } = render(<MarkdownPreview content="" />);
    expect(article(container).childNodes).toHaveLength(0);
  });

  it("hands the scroll container to the owner's ref", () => {
    const ref = { current: null as HTMLDivElement | null };
    const { container, unmount } = render(<MarkdownPreview content="x" ref={ref} />);
    expect(ref.current).toBe(container.firstElementChild);
    unmount();
    expect(ref.current).toBeNull();
  });

  it("renders again when the text changes", () => {
    const { container, rerender } = render(<MarkdownPreview content="# One" />);
    rerender(<MarkdownPreview content="# Two" />);
    expect(article(container).querySelector("h1")?.textContent).toBe("Two");
  });

  it("shows a text it is told of before that text comes as its content, and renders it once", () => {
    const listeners = new Set<(text: string) => void>();
    const subscribe = (listener: (text: string) => void) => {
      listeners.add(listener);
      return () => void listeners.delete(listener);
    };
    const { container, rerender, unmount } = render(<MarkdownPreview content="# One" subscribeText={subscribe} />);
    act(() => {
      for (const listener of listeners) listener("# Two");
    });
    const heading = article(container).querySelector("h1");
    expect(heading?.textContent).toBe("Two");
    rerender(<MarkdownPreview content="# Two" subscribeText={subscribe} />);
    expect(article(container).querySelector("h1")).toBe(heading);
    unmount();
    expect(listeners.size).toBe(0);
  });

  it("keeps the rendered elements while the text is unchanged, even with a fresh callback", () => {
    const { container, rerender } = render(<MarkdownPreview content="[a](https://x.org)" onToggleTask={() => {}} />);
    const link = article(container).querySelector("a");
    rerender(<MarkdownPreview content="[a](https://x.org)" onToggleTask={() => {}} />);
    expect(article(container).querySelector("a")).toBe(link);
  });
});

describe("links", () => {
  it.each([
    ["a web address", "https://example.com/x", "opener.open_url", { url: "https://example.com/x" }],
    ["a mail address", "mailto:me@example.com", "opener.open_url", { url: "mailto:me@example.com" }],
    ["a relative file, unresolved", "other.md", "opener.open_path", { path: "other.md" }],
  ])("hands %s to the system opener inside the host", async (_name, href, command, args) => {
    const host = installFakeHost();
    const { container } = render(<MarkdownPreview content={`[go](${href})`} basePath="/notes" />);
    const event = click(article(container).querySelector("a")!);
    expect(event.defaultPrevented).toBe(true);
    await vi.waitFor(() => expect(host.calls).toEqual([{ command, args }]));
  });

  it("ignores a failing opener", async () => {
    const host = installFakeHost().fail("opener.open_url", "no handler");
    const { container } = render(<MarkdownPreview content="[go](https://example.com)" />);
    click(article(container).querySelector("a")!);
    await vi.waitFor(() => expect(host.commands()).toEqual(["opener.open_url"]));
  });

  it("opens a new browsing context without the host", () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const { container } = render(<MarkdownPreview content="[go](https://example.com/x)" />);
    const event = click(article(container).querySelector("a")!);
    expect(event.defaultPrevented).toBe(true);
    expect(open).toHaveBeenCalledWith("https://example.com/x", "_blank", "noopener");
  });

  it("does nothing for a link whose target was removed", () => {
    const host = installFakeHost();
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const { container } = render(<MarkdownPreview content="[go](javascript:alert(1))" />);
    const link = article(container).querySelector("a")!;
    expect(link.textContent).toBe("go");
    expect(link.hasAttribute("href")).toBe(false);
    const event = click(link);
    expect(event.defaultPrevented).toBe(true);
    expect(host.calls).toEqual([]);
    expect(open).not.toHaveBeenCalled();
  });
});

describe("in-page links", () => {
  const document = [
    "# Intro",
    "",
    "See [the end](#the-end), [nowhere](#missing) and [encoded](#%C3%BCber).",
    "",
    "A claim.[^src]",
    "",
    "## Über",
    "",
    "## The End",
    "",
    "[^src]: The source.",
  ].join("\n");

  function setup() {
    const host = installFakeHost();
    const { container } = render(<MarkdownPreview content={document} />);
    const page = article(container);
    return { host, page, ...scrollerOf(container) };
  }

  it.each([
    ["a bare slug", "#the-end", "user-content-the-end"],
    ["a percent-encoded slug", "#%C3%BCber", "user-content-über"],
  ])("finds the prefixed heading for %s", (_name, href, id) => {
    const { host, page, scroller, scrollTo } = setup();
    scroller.scrollTop = 100;
    placeAt(page.querySelector(`[id="${id}"]`)!, 450);
    const event = click(page.querySelector(`a[href="${href}"]`)!);
    expect(event.defaultPrevented).toBe(true);
    expect(scrollTo).toHaveBeenCalledWith({ top: 500, behavior: "smooth" });
    expect(host.calls).toEqual([]);
  });

  it("jumps from a footnote reference to its note and back", () => {
    const { page, scrollTo } = setup();
    const reference = page.querySelector<HTMLAnchorElement>("a[data-footnote-ref]")!;
    const backReference = page.querySelector<HTMLAnchorElement>("a[data-footnote-backref]")!;
    placeAt(page.querySelector("section.footnotes li")!, 850);
    placeAt(reference, 250);

    click(reference);
    expect(scrollTo).toHaveBeenLastCalledWith({ top: 800, behavior: "smooth" });
    click(backReference);
    expect(scrollTo).toHaveBeenLastCalledWith({ top: 200, behavior: "smooth" });
  });

  it("tells the owner before an in-page link moves the preview, and only then", () => {
    installFakeHost();
    const onFragmentJump = vi.fn();
    const { container } = render(<MarkdownPreview content={document} onFragmentJump={onFragmentJump} />);
    const { scrollTo } = scrollerOf(container);
    // How often the owner had been told, each time the preview moved.
    const toldBeforeMoving: number[] = [];
    scrollTo.mockImplementation(() => void toldBeforeMoving.push(onFragmentJump.mock.calls.length));
    click(article(container).querySelector('a[href="#the-end"]')!);
    click(article(container).querySelector("a[data-footnote-ref]")!);
    click(article(container).querySelector('a[href="#missing"]')!);
    expect(toldBeforeMoving).toEqual([1, 2]);
    expect(onFragmentJump).toHaveBeenCalledTimes(2);
  });

  it("stays put for a fragment that names nothing", () => {
    const { page, scrollTo } = setup();
    const event = click(page.querySelector('a[href="#missing"]')!);
    expect(event.defaultPrevented).toBe(true);
    expect(scrollTo).not.toHaveBeenCalled();
  });

  it("goes to the top for #top", () => {
    const { container } = render(<MarkdownPreview content="[up](#top)" />);
    const { scrollTo } = scrollerOf(container);
    click(article(container).querySelector("a")!);
    expect(scrollTo).toHaveBeenCalledWith({ top: 0, behavior: "smooth" });
  });
});

describe("scrollToSlug", () => {
  it("brings the heading with the prefixed id to the top", () => {
    const { container } = render(<MarkdownPreview content={"# Intro\n\n## Intro\n\ntext"} />);
    const { scroller, scrollTo } = scrollerOf(container);
    placeAt(container.querySelector("#user-content-intro-1")!, 350);
    expect(scrollToSlug(scroller, "intro-1")).toBe(true);
    expect(scrollTo).toHaveBeenCalledWith({ top: 300, behavior: "smooth" });
  });

  it("leaves the position alone for an unknown slug", () => {
    const { container } = render(<MarkdownPreview content="# Intro" />);
    const { scroller, scrollTo } = scrollerOf(container);
    expect(scrollToSlug(scroller, "outro")).toBe(false);
    expect(scrollTo).not.toHaveBeenCalled();
  });
});

describe("images", () => {
  it.each([
    ["a relative source", "img/x.png", { basePath: "/notes" }, "/notes/img/x.png"],
    ["a ./ source", "./img/x.png", { basePath: "/notes" }, "/notes/img/x.png"],
    ["a ../ source", "../x.png", { basePath: "/notes" }, "/notes/../x.png"],
    ["the folder of the document's path", "img/x.png", { documentPath: "/notes/a.md" }, "/notes/img/x.png"],
    ["a Windows document path", "x.png", { documentPath: "C:\\notes\\a.md" }, "C:/notes/x.png"],
  ])("loads %s from the document's folder", (_name, src, location, path) => {
    installFakeHost();
    const { container } = render(<MarkdownPreview content={`![pic](${src})`} {...location} />);
    const image = article(container).querySelector("img")!;
    expect(image.getAttribute("src")).toBe(`tindra-file://localhost/${encodeURIComponent(path)}`);
    expect(image.getAttribute("alt")).toBe("pic");
  });

  it.each([
    ["a web source", "https://example.com/x.png", { basePath: "/notes" }, "https://example.com/x.png"],
    ["a relative source of an unsaved document", "img/x.png", {}, "img/x.png"],
  ])("loads %s as written", (_name, src, location, expected) => {
    installFakeHost();
    const { container } = render(<MarkdownPreview content={`![pic](${src})`} {...location} />);
    expect(article(container).querySelector("img")?.getAttribute("src")).toBe(expected);
  });

  it("loads a name with escapes as written first, and decoded when that fails", () => {
    installFakeHost();
    const { container } = render(<MarkdownPreview content="![pic](a%20b.png)" basePath="/notes" />);
    const source = () => article(container).querySelector("img")!.getAttribute("src");
    expect(source()).toBe(`tindra-file://localhost/${encodeURIComponent("/notes/a%20b.png")}`);
    fire(article(container).querySelector("img")!, new Event("error"));
    expect(source()).toBe(`tindra-file://localhost/${encodeURIComponent("/notes/a b.png")}`);
    // Nothing further to try: the last source stays.
    fire(article(container).querySelector("img")!, new Event("error"));
    expect(source()).toBe(`tindra-file://localhost/${encodeURIComponent("/notes/a b.png")}`);
  });

  it("shows a data image without a source and an empty alt text by default", () => {
    installFakeHost();
    const { container } = render(<MarkdownPreview content="![](data:image/png;base64,AAAA)" basePath="/notes" />);
    const image = article(container).querySelector("img")!;
    expect(image.hasAttribute("src")).toBe(false);
    expect(image.getAttribute("alt")).toBe("");
  });
});

describe("task boxes", () => {
  it("calls onToggleTask with the box's source line and the text of its page", () => {
    const onToggleTask = vi.fn();
    const { container } = render(<MarkdownPreview content={"Intro\n\n- [ ] a\n- [x] b"} onToggleTask={onToggleTask} />);
    const boxes = article(container).querySelectorAll<HTMLInputElement>("input[type=checkbox]");
    expect(Array.from(boxes, (box) => [box.disabled, box.checked])).toEqual([
      [false, false],
      [false, true],
    ]);
    fire(boxes[1], new MouseEvent("click", { bubbles: true, cancelable: true }));
    expect(onToggleTask).toHaveBeenCalledWith(4, "Intro\n\n- [ ] a\n- [x] b");
  });

  it("keeps the box as the text says until the text changes", () => {
    const { container } = render(<MarkdownPreview content="- [ ] a" onToggleTask={() => {}} />);
    const box = article(container).querySelector<HTMLInputElement>("input")!;
    fire(box, new MouseEvent("click", { bubbles: true, cancelable: true }));
    expect(box.checked).toBe(false);
  });

  it("uses the latest callback without rebuilding the page", () => {
    const first = vi.fn();
    const second = vi.fn();
    const { container, rerender } = render(<MarkdownPreview content="- [ ] a" onToggleTask={first} />);
    rerender(<MarkdownPreview content="- [ ] a" onToggleTask={second} />);
    fire(article(container).querySelector("input")!, new MouseEvent("click", { bubbles: true }));
    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledWith(1, "- [ ] a");
  });

  it("shows read-only boxes without onToggleTask", () => {
    const { container } = render(<MarkdownPreview content={"- [x] a"} />);
    const box = article(container).querySelector<HTMLInputElement>("input")!;
    expect(box.disabled).toBe(true);
    expect(box.checked).toBe(true);
  });

  function Editable({ initial }: { initial: string }) {
    const [text, setText] = useState(initial);
    return (
      <>
        <output>{text}</output>
        <MarkdownPreview content={text} onToggleTask={(line) => setText((current) => toggleTaskAtLine(current, line))} />
      </>
    );
  }

  it.each([
    ["ticks an open box", "- [ ] task", 0, "- [x] task", true],
    ["clears a numbered box", "1. [ ] one\n3) [X] done", 1, "1. [ ] one\n3) [ ] done", false],
    ["ticks a nested box", "- [ ] a\n  - [ ] b", 1, "- [ ] a\n  - [x] b", true],
    ["leaves a quoted task alone", "> - [ ] a", 0, "> - [ ] a", false],
  ])("%s through the text", (_name, initial, index, expected, checked) => {
    const { container } = render(<Editable initial={initial} />);
    const box = () => article(container).querySelectorAll<HTMLInputElement>("input")[index];
    expect(box().disabled).toBe(false);
    fire(box(), new MouseEvent("click", { bubbles: true, cancelable: true }));
    expect(container.querySelector("output")?.textContent).toBe(expected);
    expect(box().checked).toBe(checked);
  });
});

describe("sourceLineOf", () => {
  it.each([
    ["3", 3],
    [12, 12],
    ["007", 7],
    ["", null],
    ["3a", null],
    ["1.5", null],
    ["-1", null],
    [" 4", null],
    [undefined, null],
    [null, null],
  ])("reads %j as %j", (value, line) => {
    expect(sourceLineOf(value)).toBe(line);
  });
});
