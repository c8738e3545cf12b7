import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "../../components/testRender";
import { useSettingsStore } from "../../stores/settingsStore";
import { MAX_DIAGRAM_TEXT, setDiagramLibraryLoader, type DiagramLibrary } from "./diagramLibrary";
import { isEditOf } from "./isEditOf";
import { Mermaid, REDRAW_DELAY_MS } from "./Mermaid";

interface Call {
  id: string;
  text: string;
  config: Record<string, unknown>;
  finish(svg: string): void;
  fail(message: string): void;
}

// A library whose drawings finish when the test says so.
function fakeLibrary() {
  const calls: Call[] = [];
  let config: Record<string, unknown> = {};
  const library: DiagramLibrary = {
    initialize: (options) => {
      config = options;
    },
    render: (id, text) =>
      new Promise((resolve, reject) => {
        calls.push({
          id,
          text,
          config,
          finish: (svg) => resolve({ svg }),
          fail: (message) => reject(new Error(message)),
        });
      }),
  };
  return { library, calls };
}

let fake: ReturnType<typeof fakeLibrary>;
let loads: number;

beforeEach(() => {
  fake = fakeLibrary();
  loads = 0;
  setDiagramLibraryLoader(async () => {
    loads += 1;
    return fake.library;
  });
  useSettingsStore.setState({ theme: "light" });
});

afterEach(async () => {
  cleanup();
  vi.useRealTimers();
  // Drawings are made one at a time for the whole page: one left unfinished would hold up the
  // next test's.
  for (const call of fake.calls) call.fail("the test is over");
  await settle();
  setDiagramLibraryLoader();
});

/** Lets queued drawings reach the library (or finish) and React apply what they gave. */
async function settle(): Promise<void> {
  for (let i = 0; i < 5; i++) await act(() => new Promise<void>((resolve) => setTimeout(resolve, 0)));
}

async function waitForCalls(count: number): Promise<void> {
  await vi.waitFor(async () => {
    await settle();
    expect(fake.calls).toHaveLength(count);
  });
}

const blockIds = (container: HTMLElement) =>
  [...container.querySelectorAll("[data-diagram]")].map((element) => element.getAttribute("data-diagram")!);

const numberOf = (id: string) => Number(/^mermaid-(\d+)$/.exec(id)![1]);

describe("diagram block ids", () => {
  it("come from one counter that only grows, also for a block shown again", async () => {
    const first = render(
      <>
        <Mermaid code="graph TD; A-->B" />
        <Mermaid code="graph TD; A-->B" />
      </>,
    );
    const [a, b] = blockIds(first.container);
    expect(numberOf(b!)).toBe(numberOf(a!) + 1);
    first.unmount();

    const again = render(<Mermaid code="graph TD; A-->B" />);
    expect(numberOf(blockIds(again.container)[0]!)).toBeGreaterThan(numberOf(b!));

    // Each drawing is made under its block's id, and two drawings never under the same one.
    await waitForCalls(1);
    expect(fake.calls[0]!.id.startsWith(`${blockIds(again.container)[0]}-`)).toBe(true);
  });
});

describe("drawing a diagram", () => {
  it("draws the trimmed text under strict security in the theme's colours, loading the library once", async () => {
    useSettingsStore.setState({ theme: "dark" });
    const { container } = render(
      <>
        <Mermaid code={"\n\n  graph TD; A-->B  \n\n"} />
        <Mermaid code="pie title P" />
      </>,
    );
    await waitForCalls(1);
    expect(fake.calls[0]!.text).toBe("graph TD; A-->B");
    expect(fake.calls[0]!.config).toMatchObject({ startOnLoad: false, securityLevel: "strict", theme: "dark", fontFamily: "var(--font-sans)" });
    fake.calls[0]!.finish('<svg id="one"><g></g></svg>');
    await waitForCalls(2);
    fake.calls[1]!.finish('<svg id="two"></svg>');
    await settle();

    const drawn = [...container.querySelectorAll("div.mermaid")];
    expect(drawn.map((element) => element.querySelector("svg")?.id)).toEqual(["one", "two"]);
    expect(loads).toBe(1);
  });

  it("draws one diagram at a time", async () => {
    render(
      <>
        <Mermaid code="graph A" />
        <Mermaid code="graph B" />
      </>,
    );
    await waitForCalls(1);
    await settle();
    // The second waits while the first is being drawn.
    expect(fake.calls).toHaveLength(1);
    fake.calls[0]!.finish("<svg></svg>");
    await waitForCalls(2);
  });

  it("redraws when the theme changes, with the other theme's colours", async () => {
    render(<Mermaid code="graph TD" />);
    await waitForCalls(1);
    fake.calls[0]!.finish("<svg></svg>");
    await settle();
    act(() => useSettingsStore.setState({ theme: "dark" }));
    await vi.waitFor(async () => {
      await settle();
      expect(fake.calls.map((call) => call.config.theme)).toEqual(["default", "dark"]);
    });
  });
});

describe("overtaken drawings", () => {
  it("a drawing finishing after a newer text arrived changes nothing; the newer one is shown", async () => {
    const { container, rerender } = render(<Mermaid code="graph OLD" />);
    await waitForCalls(1);
    rerender(<Mermaid code="graph NEW" />);
    fake.calls[0]!.finish('<svg id="old"></svg>');
    await settle();
    expect(container.querySelector("svg")).toBeNull();

    await waitForCalls(2);
    expect(fake.calls[1]!.text).toBe("graph NEW");
    fake.calls[1]!.finish('<svg id="new"></svg>');
    await settle();
    expect(container.querySelector("svg")?.id).toBe("new");
  });

  it("texts typed while another drawing runs are drawn once, the last of them", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    const { rerender } = render(<Mermaid code="graph A" />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(fake.calls).toHaveLength(1);
    fake.calls[0]!.finish("<svg></svg>");
    await act(() => vi.advanceTimersByTimeAsync(0));

    for (const text of ["graph AB", "graph ABC", "graph ABCD"]) {
      rerender(<Mermaid code={text} />);
      await act(() => vi.advanceTimersByTimeAsync(REDRAW_DELAY_MS / 5));
    }
    await act(() => vi.advanceTimersByTimeAsync(REDRAW_DELAY_MS * 2));
    expect(fake.calls.map((call) => call.text)).toEqual(["graph A", "graph ABCD"]);
  });

  it("a block removed while its drawing runs is left alone, and a queued one is never drawn", async () => {
    const errors = vi.spyOn(console, "error");
    const { unmount } = render(
      <>
        <Mermaid code="graph A" />
        <Mermaid code="graph B" />
      </>,
    );
    await waitForCalls(1);
    unmount();
    fake.calls[0]!.finish("<svg></svg>");
    await settle();
    await settle();
    expect(fake.calls).toHaveLength(1);
    expect(errors).not.toHaveBeenCalled();
  });
});

describe("a block built anew for an edited text", () => {
  it("shows the drawing of the block it replaces until its own is ready", async () => {
    const { container, rerender } = render(<Mermaid key="old" code="graph OLD" />);
    await waitForCalls(1);
    fake.calls[0]!.finish('<svg id="old"></svg>');
    await settle();

    // The preview keys blocks by their text: an edit replaces the block.
    rerender(<Mermaid key="new" code="graph NEW" />);
    expect(container.querySelector("svg")?.id).toBe("old");
    await waitForCalls(2);
    fake.calls[1]!.finish('<svg id="new"></svg>');
    await settle();
    expect(container.querySelector("svg")?.id).toBe("new");
  });

  it("another diagram coming into view starts empty instead of showing one that went", async () => {
    const { container, rerender } = render(<Mermaid key="one" code={"flowchart LR\n  A --> B\n"} />);
    await waitForCalls(1);
    fake.calls[0]!.finish('<svg id="one"></svg>');
    await settle();
    rerender(<Mermaid key="two" code={"sequenceDiagram\n  Alice->>Bob: Hi\n"} />);
    expect(container.querySelector("svg")).toBeNull();
  });

  it.each([
    ["graph TD; A-->B", "graph TD; A-->BC", true],
    ["graph TD; A-->B", "graph TD; X-->B", true],
    ["flowchart LR\n  A --> B\n", "sequenceDiagram\n  Alice->>Bob: Hi\n", false],
    ["", "graph", false],
  ])("%j then %j is one edit: %s", (a, b, expected) => {
    expect(isEditOf(a, b)).toBe(expected);
  });
});

describe("a diagram that cannot be drawn", () => {
  it("shows its text unchanged in the error form, and is drawn again once fixed", async () => {
    const broken = "\n  graph TD; A-->\n";
    const { container, rerender } = render(<Mermaid code={broken} />);
    await waitForCalls(1);
    fake.calls[0]!.fail("Parse error on line 1");
    await settle();

    const error = container.querySelector("pre.mermaidError > code");
    expect(error?.textContent).toBe(broken);
    expect(container.querySelector(".mermaid")).toBeNull();

    rerender(<Mermaid code="graph TD; A-->B" />);
    await vi.waitFor(async () => {
      await settle();
      expect(fake.calls).toHaveLength(2);
    }, { timeout: REDRAW_DELAY_MS * 10 });
    fake.calls[1]!.finish('<svg id="fixed"></svg>');
    await settle();
    expect(container.querySelector(".mermaidError")).toBeNull();
    expect(container.querySelector("div.mermaid svg")?.id).toBe("fixed");
  });

  it("a library that fails to load gives the error form, and the next drawing loads it again", async () => {
    setDiagramLibraryLoader(() => {
      loads += 1;
      return loads === 1 ? Promise.reject(new Error("offline")) : Promise.resolve(fake.library);
    });
    const { container, rerender } = render(<Mermaid code="graph TD" />);
    await vi.waitFor(async () => {
      await settle();
      expect(container.querySelector("pre.mermaidError")).not.toBeNull();
    });
    rerender(<Mermaid code="graph LR" />);
    await vi.waitFor(async () => {
      await settle();
      expect(fake.calls).toHaveLength(1);
    }, { timeout: REDRAW_DELAY_MS * 10 });
    expect(loads).toBe(2);
  });

  it("a text longer than the limit is shown as its source without reaching the library", async () => {
    const long = `graph TD\n${"A-->B\n".repeat(Math.ceil(MAX_DIAGRAM_TEXT / 6) + 1)}`;
    const { container } = render(<Mermaid code={long} />);
    await vi.waitFor(async () => {
      await settle();
      expect(container.querySelector("pre.mermaidError > code")?.textContent).toBe(long);
    });
    expect(fake.calls).toHaveLength(0);
  });
});

describe("the markup a drawing puts into the page", () => {
  it("is cleaned of what could load or run before it is shown", async () => {
    const { container } = render(<Mermaid code="graph TD" />);
    await waitForCalls(1);
    fake.calls[0]!.finish('<svg><image href="https://example.com/x.png"></image><a href="javascript:alert(1)"><text>t</text></a></svg>');
    await settle();
    expect(container.querySelector("div.mermaid")?.innerHTML).toBe("<svg><image></image><a><text>t</text></a></svg>");
  });
});
