import { EditorView } from "@codemirror/view";
import { act } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, fire, press, render } from "../components/testRender";
import { resetDocumentsForTests, useDocumentStore, type DocumentRecord } from "../stores/documentStore";
import { useEditorBridge } from "../stores/editorBridge";
import { resetSettingsForTests, useSettingsStore } from "../stores/settingsStore";
import { EditorPane, type EditorPaneProps } from "./EditorPane";

const docs = () => useDocumentStore.getState();
const current = (id: string) => docs().documents.find((record) => record.id === id)!;
const q = <E extends Element = HTMLElement>(selector: string) => document.querySelector<E>(selector);
const button = (label: string) => q<HTMLButtonElement>(`button[aria-label^="${label}"]`)!;
const segment = (label: string) =>
  Array.from(document.querySelectorAll<HTMLButtonElement>('[role="radio"]')).find((s) => s.textContent === label)!;
const menuItems = () => Array.from(document.querySelectorAll<HTMLButtonElement>('[role="menuitem"]'));
const click = (target: HTMLElement) => act(() => target.click());

let shown: ReturnType<typeof render> | undefined;

/** Shows the pane for the store's current record `id`, following later store changes. */
function showPane(id: string, extra: Partial<EditorPaneProps> = {}) {
  const props = { onSave: vi.fn(), notifyError: vi.fn(), ...extra };
  const ui = () => <EditorPane doc={current(id)} {...props} />;
  shown = render(ui());
  const stop = useDocumentStore.subscribe(() => {
    if (docs().documents.some((record) => record.id === id)) shown?.rerender(ui());
  });
  stops.push(stop);
  return props;
}

const stops: (() => void)[] = [];

function openFile(path = "/home/ada/notes/todo.md", content = "# Todo\n\n- [ ] milk\n- [x] bread\n"): string {
  return docs().openDocument(path, path.slice(path.lastIndexOf("/") + 1), content);
}

beforeEach(() => {
  resetDocumentsForTests();
  resetSettingsForTests();
});
afterEach(() => {
  for (const stop of stops.splice(0)) stop();
  cleanup();
  shown = undefined;
  useEditorBridge.getState().clear();
});

describe("the document toolbar", () => {
  it.each<[string, () => string, { name: string; nameTip: string; folder: string }]>([
    [
      "a saved document",
      () => openFile(),
      { name: "todo.md", nameTip: "/home/ada/notes/todo.md", folder: "/home/ada/notes" },
    ],
    [
      "an untitled document",
      () => docs().createDocument("Untitled", "x"),
      { name: "Untitled", nameTip: "Untitled", folder: "Unsaved" },
    ],
  ])("names %s and its folder, each with a tooltip", (_, open, expected) => {
    showPane(open());
    const [name, folder] = Array.from(q("section")!.querySelectorAll("span[title]")).slice(0, 2) as HTMLElement[];
    expect([name.textContent, name.title]).toEqual([expected.name, expected.nameTip]);
    expect([folder.textContent, folder.title]).toEqual([expected.folder, expected.folder]);
  });

  it.each<[string, (id: string) => void, boolean]>([
    ["a clean document", () => {}, true],
    ["an edited document", (id) => docs().setContent(id, "changed"), false],
    ["an edit undone by hand", (id) => {
      docs().setContent(id, "changed");
      docs().setContent(id, current(id).savedContent);
    }, true],
  ])("disables Save for %s only while it equals its saved text", (_, change, disabled) => {
    const id = openFile();
    change(id);
    showPane(id);
    expect(button("Save").disabled).toBe(disabled);
  });

  it("saves through the owner's flow", () => {
    const id = openFile();
    docs().setContent(id, "changed");
    const { onSave } = showPane(id);
    click(button("Save"));
    expect(onSave).toHaveBeenCalledTimes(1);
  });
});

describe("the view-mode switch", () => {
  it("offers Source, Split and Live, named Split, with the document's mode checked", () => {
    showPane(openFile());
    const group = q('[role="radiogroup"]')!;
    expect(group.getAttribute("aria-label")).toBe("Split");
    expect(Array.from(group.querySelectorAll('[role="radio"]')).map((s) => [s.textContent, s.getAttribute("aria-checked")])).toEqual([
      ["Source", "false"],
      ["Split", "true"],
      ["Live", "false"],
    ]);
  });

  it.each([
    ["Source", "source"],
    ["Live", "wysiwyg"],
    ["Split", "split"],
  ])("choosing %s stores the mode %s", (label, mode) => {
    const id = openFile();
    docs().setMode(id, "source");
    showPane(id);
    click(segment(label));
    expect(current(id).mode).toBe(mode);
  });

  it("follows a mode set from elsewhere (the palette)", () => {
    const id = openFile();
    showPane(id);
    act(() => docs().setMode(id, "wysiwyg"));
    expect(segment("Live").getAttribute("aria-checked")).toBe("true");
  });
});

describe("the content area", () => {
  const editor = () => q(".cm-editor");
  const preview = () => q("article");
  const divider = () => q('[role="separator"][aria-label]');
  const live = () => q('[data-testid="live-area"]');

  it.each<[string, { editor: boolean; preview: boolean; divider: boolean; live: boolean }]>([
    ["source", { editor: true, preview: false, divider: false, live: false }],
    ["split", { editor: true, preview: true, divider: true, live: false }],
    ["wysiwyg", { editor: false, preview: false, divider: false, live: true }],
    ["preview", { editor: true, preview: true, divider: true, live: false }],
  ])("in the mode %s shows the right panes", (mode, expected) => {
    const id = openFile();
    useDocumentStore.setState({
      documents: docs().documents.map((r) => (r.id === id ? ({ ...r, mode } as DocumentRecord) : r)),
    });
    showPane(id);
    expect({
      editor: editor() !== null,
      preview: preview() !== null,
      divider: divider() !== null,
      live: live() !== null,
    }).toEqual(expected);
  });

  it("names the divider Split and gives the source the split ratio's share", () => {
    useSettingsStore.getState().setSplitRatio(0.3);
    showPane(openFile());
    expect(divider()!.getAttribute("aria-label")).toBe("Split");
    expect(divider()!.parentElement!.style.getPropertyValue("--split-ratio")).toBe("0.3");
  });

  it("shows a stored ratio outside the range at the nearest bound", () => {
    useSettingsStore.setState({ splitRatio: 0.95 });
    showPane(openFile());
    expect(divider()!.parentElement!.style.getPropertyValue("--split-ratio")).toBe("0.8");
  });

  it("renders the document in the preview", () => {
    showPane(openFile());
    expect(preview()!.querySelector("h1")!.textContent).toBe("Todo");
  });

  it("ticks a task box by rewriting its line in the document's text", () => {
    const id = openFile();
    showPane(id);
    const boxes = preview()!.querySelectorAll<HTMLInputElement>('input[type="checkbox"]');
    click(boxes[0]);
    expect(current(id).content).toBe("# Todo\n\n- [x] milk\n- [x] bread\n");
    click(preview()!.querySelectorAll<HTMLInputElement>('input[type="checkbox"]')[1]);
    expect(current(id).content).toBe("# Todo\n\n- [x] milk\n- [ ] bread\n");
  });
});

describe("the preview of each document", () => {
  const preview = () => q("article")!.parentElement!;

  it("drops a task click from a page older than the document's text", () => {
    const id = openFile("/n/todo.md", "# Todo\n\n- [ ] milk\n- [x] bread\n");
    // Rendered once and not again: the page stays as it was while the text moves on.
    render(<EditorPane doc={current(id)} onSave={vi.fn()} notifyError={vi.fn()} />);
    const milk = q<HTMLInputElement>('article input[data-line="3"]')!;
    const newer = "# Todo\n\n- [ ] eggs\n- [ ] milk\n- [x] bread\n";
    act(() => docs().setContent(id, newer));
    click(milk);
    expect(current(id).content).toBe(newer);
  });

  it("drops a task click made before the editor handed its latest keystrokes over, and keeps them", () => {
    const long = `# Todo\n\n- [ ] milk\n\n${"word ".repeat(20_500)}\n`;
    const id = openFile("/n/todo.md", long);
    showPane(id);
    const view = EditorView.findFromDOM(q(".cm-editor")!)!;
    act(() => view.dispatch({ changes: { from: long.length, insert: "typed" }, userEvent: "input.type" }));
    click(q<HTMLInputElement>('article input[data-line="3"]')!);
    expect(current(id).content).toBe(`${long}typed`);
  });

  it("opens the next document at the top of a page of its own", () => {
    const long = (title: string) => `# ${title}\n\n${"Some text.\n\n".repeat(200)}- [ ] task\n`;
    const a = openFile("/n/a.md", long("A"));
    const b = openFile("/n/b.md", long("B"));
    const props = { onSave: vi.fn(), notifyError: vi.fn() };
    const ui = render(<EditorPane doc={current(a)} {...props} />);
    const first = preview();
    first.scrollTop = 900;
    expect(first.scrollTop).toBe(900);

    ui.rerender(<EditorPane doc={current(b)} {...props} />);

    expect(preview()).not.toBe(first);
    expect(preview().scrollTop).toBe(0);
    expect(q("article h1")!.textContent).toBe("B");
  });
});

describe("moving the divider", () => {
  function dragDivider(deltaPx: number, rowWidth: number | null) {
    const handle = q('[role="separator"][aria-label]')!;
    const row = handle.parentElement!;
    vi.spyOn(row, "getBoundingClientRect").mockReturnValue({ width: rowWidth ?? 0 } as DOMRect);
    const at = (type: string, x: number) =>
      fire(handle, new PointerEvent(type, { bubbles: true, cancelable: true, button: 0, clientX: x, pointerId: 1 }));
    at("pointerdown", 500);
    at("pointermove", 500 + deltaPx);
    at("pointerup", 500 + deltaPx);
  }

  it.each<[string, number, number | null, number]>([
    ["a tenth of the row to the right", 100, 1000, 0.6],
    ["a quarter of the row to the left", -250, 1000, 0.25],
    ["far to the left stops at 20 %", -5000, 1000, 0.2],
    ["far to the right stops at 80 %", 5000, 1000, 0.8],
    ["without a known width moves by the raw delta, held by the clamp", 2, null, 0.8],
  ])("%s", (_, delta, width, expected) => {
    showPane(openFile());
    dragDivider(delta, width);
    expect(useSettingsStore.getState().splitRatio).toBeCloseTo(expected, 10);
  });
});

describe("synchronised scrolling", () => {
  const nextFrame = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())));

  /** Gives `el` fixed heights, as layout would, so that it can scroll. */
  function scrollable(el: HTMLElement, scrollHeight: number, clientHeight: number) {
    Object.defineProperty(el, "scrollHeight", { configurable: true, get: () => scrollHeight });
    Object.defineProperty(el, "clientHeight", { configurable: true, get: () => clientHeight });
    return el;
  }

  async function splitScrollers() {
    await nextFrame();
    return {
      source: scrollable(q(".cm-scroller")!, 2000, 500),
      preview: scrollable(q("article")!.parentElement!, 4000, 800),
    };
  }

  // The person turns the wheel over `el`, which scrolls to `top`.
  function scroll(el: HTMLElement, top: number) {
    fire(el, new Event("wheel", { bubbles: true }));
    el.scrollTop = top;
    fire(el, new Event("scroll"));
  }

  it("scrolls the preview to the source's fraction in split mode", async () => {
    showPane(openFile());
    const { source, preview } = await splitScrollers();
    scroll(source, 750);
    expect(preview.scrollTop).toBe(1600);
  });

  it("after an in-page link, lets the source follow the preview but not move it, until a key is pressed in the source", async () => {
    showPane(openFile("/n/guide.md", "# Guide\n\nSee [the end](#the-end).\n\n## The End\n"));
    const { source, preview } = await splitScrollers();
    vi.spyOn(preview, "scrollTo").mockImplementation(() => {});
    click(q<HTMLAnchorElement>('article a[href="#the-end"]')!);

    scroll(preview, 3200);
    expect(source.scrollTop).toBe(1500);
    await act(() => new Promise((resolve) => setTimeout(resolve, 200)));
    // The source editor corrects its own position once it has measured its lines.
    source.scrollTop = 1430;
    fire(source, new Event("scroll"));
    expect(preview.scrollTop).toBe(3200);

    fire(q(".cm-content")!, new KeyboardEvent("keydown", { key: "ArrowDown", bubbles: true }));
    scroll(source, 750);
    expect(preview.scrollTop).toBe(1600);
  });

  it("starts again with the new panes after a round trip through the source mode", async () => {
    const id = openFile();
    showPane(id);
    await splitScrollers();
    act(() => docs().setMode(id, "source"));
    act(() => docs().setMode(id, "split"));
    const { source, preview } = await splitScrollers();
    scroll(preview, 3200);
    expect(source.scrollTop).toBe(1500);
  });
});

describe("the export menu", () => {
  const exportButton = () => button("Export as HTML");

  it("opens on a click, pressed and expanded, and closes on a second click", () => {
    showPane(openFile());
    expect(exportButton().getAttribute("aria-haspopup")).toBe("menu");
    click(exportButton());
    expect(q('[role="menu"]')).not.toBeNull();
    expect([exportButton().getAttribute("aria-expanded"), exportButton().getAttribute("aria-pressed")]).toEqual([
      "true",
      "true",
    ]);
    click(exportButton());
    expect(q('[role="menu"]')).toBeNull();
    expect(exportButton().getAttribute("aria-expanded")).toBe("false");
  });

  it("closes on a second press and click of the button, as a mouse makes them", () => {
    showPane(openFile());
    press(exportButton());
    click(exportButton());
    expect(q('[role="menu"]')).not.toBeNull();
    press(exportButton());
    click(exportButton());
    expect(q('[role="menu"]')).toBeNull();
  });

  it("lists the three exports, disabled while their flows are missing", () => {
    showPane(openFile());
    click(exportButton());
    expect(menuItems().map((item) => [item.textContent, item.disabled])).toEqual([
      ["Export as HTML", true],
      ["Export as PDF", true],
      ["Export as Word (.docx)", true],
    ]);
  });

  it.each([
    ["Export as HTML", "onExportHtml"],
    ["Export as PDF", "onExportPdf"],
    ["Export as Word (.docx)", "onExportDocx"],
  ] as const)("%s closes the menu, then runs %s", (label, flow) => {
    const flows = { onExportHtml: vi.fn(), onExportPdf: vi.fn(), onExportDocx: vi.fn() };
    let menuOpenWhenRun: boolean | undefined;
    flows[flow].mockImplementation(() => {
      menuOpenWhenRun = q('[role="menu"]') !== null;
    });
    showPane(openFile(), flows);
    click(exportButton());
    click(menuItems().find((item) => item.textContent === label)!);
    expect(flows[flow]).toHaveBeenCalledTimes(1);
    expect(menuOpenWhenRun).toBe(false);
    expect(q('[role="menu"]')).toBeNull();
  });

  it("closes on a press anywhere else, but not on a press inside it", () => {
    showPane(openFile());
    click(exportButton());
    press(q('[role="menu"]')!);
    expect(q('[role="menu"]')).not.toBeNull();
    press(document.body);
    expect(q('[role="menu"]')).toBeNull();
  });
});

describe("the editor bridge", () => {
  it("is registered while the pane is shown and cleared when it goes away", () => {
    showPane(openFile());
    const bridge = useEditorBridge.getState();
    expect([bridge.scrollToLine, bridge.scrollToSlug, bridge.insertText].every(Boolean)).toBe(true);
    cleanup();
    const after = useEditorBridge.getState();
    expect([after.scrollToLine, after.scrollToSlug, after.insertText]).toEqual([undefined, undefined, undefined]);
  });

  it("inserts text into the shown source editor, which reports the new text", () => {
    const id = openFile("/n/a.md", "ab");
    showPane(id);
    act(() => useEditorBridge.getState().insertText?.("X"));
    expect(current(id).content).toBe("Xab");
  });

  it("reaches the editor of the document shown now, not the one shown at registration", () => {
    const first = openFile("/n/a.md", "first");
    const second = openFile("/n/b.md", "second");
    const props = { onSave: vi.fn(), notifyError: vi.fn() };
    const view = render(<EditorPane doc={current(first)} {...props} />);
    view.rerender(<EditorPane doc={current(second)} {...props} />);
    act(() => useEditorBridge.getState().insertText?.("X"));
    expect([current(first).content, current(second).content]).toEqual(["first", "Xsecond"]);
  });

  it("does nothing in the live mode, where no source editor is shown", () => {
    const id = openFile("/n/a.md", "ab");
    docs().setMode(id, "wysiwyg");
    showPane(id);
    act(() => {
      useEditorBridge.getState().insertText?.("X");
      useEditorBridge.getState().scrollToLine?.(1);
      useEditorBridge.getState().scrollToSlug?.("a");
    });
    expect(current(id).content).toBe("ab");
  });

  it("brings the heading with the slug to the top of the preview", () => {
    showPane(openFile("/n/a.md", "# One\n\ntext\n\n## Two\n"));
    const scroller = q("article")!.parentElement!;
    const scrollTo = vi.fn();
    scroller.scrollTo = scrollTo as typeof scroller.scrollTo;
    act(() => useEditorBridge.getState().scrollToSlug?.("two"));
    expect(scrollTo).toHaveBeenCalledTimes(1);
    act(() => useEditorBridge.getState().scrollToSlug?.("missing"));
    expect(scrollTo).toHaveBeenCalledTimes(1);
  });
});
