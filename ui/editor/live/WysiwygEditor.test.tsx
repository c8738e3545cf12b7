import { act, StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { cleanup, render } from "../../components/testRender";
import { type FakeHost, installFakeHost, removeFakeHost } from "../../test/fakeHost";
import { text } from "../../text/catalogue";
import { codeBlockTheme } from "./codeBlockTheme";
import { FakeCrepe, resetFakeCrepes } from "./fakeCrepe";
import { WysiwygEditor, type WysiwygEditorProps } from "./WysiwygEditor";
import styles from "./WysiwygEditor.module.css";

vi.mock("@milkdown/crepe", async () => (await import("./fakeCrepe")).fakeCrepeModule);
vi.mock("@milkdown/crepe/feature/code-mirror", async () => (await import("./fakeCrepe")).fakeCodeMirrorModule);

type Props = WysiwygEditorProps;

// Mounts the editor the way the pane does and keeps its props, so a test can change one of them.
function mount(initial: Partial<Props> = {}, options: { strict?: boolean } = {}) {
  let props: Props = {
    docId: "a",
    value: "# Title\n",
    documentPath: "/notes/day.md",
    onChange: vi.fn(),
    notifyError: vi.fn(),
    ...initial,
  };
  const ui = () => {
    const editor = <WysiwygEditor {...props} />;
    return options.strict ? <StrictMode>{editor}</StrictMode> : editor;
  };
  const rendered = render(ui());
  return {
    get container() {
      return rendered.container.firstElementChild as HTMLElement;
    },
    update(next: Partial<Props>) {
      props = { ...props, ...next };
      rendered.rerender(ui());
    },
    unmount: rendered.unmount,
  };
}

const made = () => FakeCrepe.made;
const last = () => made()[made().length - 1]!;

async function finish(crepe: FakeCrepe) {
  await act(() => crepe.finishBuilding());
}

beforeEach(() => {
  resetFakeCrepes();
});

afterEach(() => {
  cleanup();
  removeFakeHost();
});

describe("creation", () => {
  it("builds one editor inside the wysiwyg container, starting from the document's text", () => {
    const editor = mount({ value: "Some *text*\n" });

    expect(made()).toHaveLength(1);
    expect(editor.container.className).toBe(styles.wysiwyg);
    expect(editor.container.contains(last().config.root)).toBe(true);
    expect(last().config.defaultValue).toBe("Some *text*\n");
  });

  it("leaves the library's feature switches alone and sets only image storage and display", () => {
    mount();

    expect(last().config.features).toBeUndefined();
    expect(Object.keys(last().config.featureConfigs ?? {})).toEqual(["image-block"]);
    expect(last().config.featureConfigs?.["image-block"]).toEqual({
      onUpload: expect.any(Function),
      proxyDomURL: expect.any(Function),
    });
  });

  it("gives the code blocks the application's theme and keeps stray uploads out of the document", async () => {
    mount();
    const upload = vi.fn(async () => [{ attrs: { src: "" } }, { attrs: { src: "assets/a.png" } }]);

    const ctx = last().configure({ uploadConfig: { uploader: upload, enableHtmlFileUploader: false } });

    expect(ctx.slices.get("CodeMirrorThemeCtx")).toBe(codeBlockTheme);
    const settings = ctx.slices.get("uploadConfig") as { uploader: () => Promise<unknown>; enableHtmlFileUploader: boolean };
    expect(settings.enableHtmlFileUploader).toBe(false);
    await expect(settings.uploader()).resolves.toEqual([{ attrs: { src: "assets/a.png" } }]);
  });

  it("stays empty when building fails", async () => {
    const editor = mount();

    await act(() => last().failBuilding());

    expect(editor.container.childElementCount).toBe(0);
    editor.unmount();
    expect(last().destroyCount).toBe(0);
  });
});

describe("reporting changes", () => {
  it("listens for changes only once the editor is built", async () => {
    mount();
    expect(last().listeners).toHaveLength(0);

    await finish(last());

    expect(last().listeners).toHaveLength(1);
  });

  it("reports each change as the whole document in Markdown", async () => {
    const editor = mount();
    const onChange = vi.fn();
    editor.update({ onChange });
    await finish(last());

    act(() => last().edit("# Title\n\nA\n"));
    act(() => last().edit("# Title\n\nAB\n"));

    expect(onChange.mock.calls).toEqual([["# Title\n\nA\n"], ["# Title\n\nAB\n"]]);
  });

  it("calls the most recent onChange without building a new editor", async () => {
    const first = vi.fn();
    const second = vi.fn();
    const editor = mount({ onChange: first });
    await finish(last());

    editor.update({ onChange: second });
    act(() => last().edit("# Changed\n"));

    expect(first).not.toHaveBeenCalled();
    expect(second).toHaveBeenCalledExactlyOnceWith("# Changed\n");
    expect(made()).toHaveLength(1);
  });
});

describe("texts from elsewhere", () => {
  it.each([
    ["the text it reported comes back", 1, "# Title\n\nTyped\n"],
    ["a reload from disk brings another text", 2, "# Reloaded\n"],
    ["the text goes back to the one it started from", 2, "# Title\n"],
  ])("when %s, it has built %i editor(s)", async (_case, editors, value) => {
    const editor = mount({ value: "# Title\n" });
    await finish(last());
    act(() => last().edit("# Title\n\nTyped\n"));

    editor.update({ value });

    expect(made()).toHaveLength(editors);
    expect(last().markdown).toBe(value);
  });

  it("starts over with the new text and destroys the old editor", async () => {
    const editor = mount({ value: "# Old\n" });
    const old = last();
    await finish(old);

    editor.update({ value: "# New\n" });

    expect(old.destroyCount).toBe(1);
    expect(editor.container.contains(old.config.root)).toBe(false);
    expect(editor.container.contains(last().config.root)).toBe(true);
    expect(last().config.defaultValue).toBe("# New\n");
  });

  it("drops typing it had not reported yet instead of writing back the older text", async () => {
    const onChange = vi.fn();
    const editor = mount({ value: "# Old\n", onChange });
    await finish(last());
    last().editQuietly("# Old, typed\n");

    editor.update({ value: "# Reloaded\n" });

    expect(onChange).not.toHaveBeenCalled();
  });

  it("starts over for another document, with that document's text", async () => {
    const editor = mount({ docId: "a", value: "# A\n" });
    await finish(last());

    editor.update({ docId: "b", value: "# B\n" });

    expect(made().map((crepe) => crepe.config.defaultValue)).toEqual(["# A\n", "# B\n"]);
    expect(made()[0]!.destroyCount).toBe(1);
  });
});

describe("removal", () => {
  it("destroys the editor and stops reporting", async () => {
    const onChange = vi.fn();
    const editor = mount({ onChange });
    const crepe = last();
    await finish(crepe);

    editor.unmount();
    crepe.edit("# Late\n");

    expect(crepe.destroyCount).toBe(1);
    expect(onChange).not.toHaveBeenCalled();
  });

  it("waits for building to finish before destroying, and never listens", async () => {
    const editor = mount();
    const crepe = last();

    editor.unmount();
    expect(crepe.destroyCount).toBe(0);
    await finish(crepe);

    expect(crepe.destroyCount).toBe(1);
    expect(crepe.listeners).toHaveLength(0);
  });

  it("takes the editor off the page at once, even while it is still building", () => {
    const editor = mount();
    const root = last().config.root;

    editor.unmount();

    expect(root.isConnected).toBe(false);
  });

  it("reports the typing of the last moment before it goes", async () => {
    const onChange = vi.fn();
    const editor = mount({ onChange });
    await finish(last());
    last().editQuietly("# Title\n\nLast words\n");

    editor.unmount();

    expect(onChange).toHaveBeenCalledExactlyOnceWith("# Title\n\nLast words\n");
  });

  it.each([
    ["its own writing of the starting text", (crepe: FakeCrepe) => (crepe.markdown = "- item\n")],
    ["a rewrite of its own document", (crepe: FakeCrepe) => crepe.rewriteItself("- item\n")],
  ])("reports nothing when the user did not edit, despite %s", async (_case, rewrite) => {
    const onChange = vi.fn();
    const editor = mount({ value: "* item\n", onChange });
    await finish(last());
    rewrite(last());

    editor.unmount();

    expect(onChange).not.toHaveBeenCalled();
  });

  it("reports the last typing together with the editor's own rewrites", async () => {
    const onChange = vi.fn();
    const editor = mount({ value: "* item\n", onChange });
    await finish(last());
    last().editQuietly("* item, typed\n");
    last().rewriteItself("- item, typed\n");

    editor.unmount();

    expect(onChange).toHaveBeenCalledExactlyOnceWith("- item, typed\n");
  });

  it("reports nothing more when the last typing was reported", async () => {
    const onChange = vi.fn();
    const editor = mount({ onChange });
    await finish(last());
    last().editQuietly("# Typed\n");
    act(() => last().edit("# Typed\n"));
    last().rewriteItself("# Typed, rewritten\n");

    editor.unmount();

    expect(onChange).toHaveBeenCalledExactlyOnceWith("# Typed\n");
  });

  it("reports the last typing of a document to that document when another one is shown", async () => {
    const forA = vi.fn();
    const forB = vi.fn();
    const editor = mount({ docId: "a", value: "# A\n", onChange: forA });
    await finish(last());
    last().editQuietly("# A, typed\n");

    editor.update({ docId: "b", value: "# B\n", onChange: forB });

    expect(forA).toHaveBeenCalledExactlyOnceWith("# A, typed\n");
    expect(forB).not.toHaveBeenCalled();
  });

  it("leaves one listening editor after the development double mount", async () => {
    const onChange = vi.fn();
    const editor = mount({ onChange }, { strict: true });
    expect(made()).toHaveLength(2);

    for (const crepe of made()) await finish(crepe);

    const [dropped, kept] = made();
    expect(dropped!.destroyCount).toBe(1);
    expect(dropped!.listeners).toHaveLength(0);
    expect(kept!.destroyCount).toBe(0);
    expect(editor.container.children).toHaveLength(1);
    act(() => kept!.edit("# Once\n"));
    expect(onChange).toHaveBeenCalledExactlyOnceWith("# Once\n");
  });
});

describe("images", () => {
  type ImageSettings = { onUpload(file: File): Promise<string>; proxyDomURL(url: string): string };
  const imageSettings = () => last().config.featureConfigs?.["image-block"] as ImageSettings;
  const png = () => new File([new Uint8Array([1])], "a.png", { type: "image/png" });

  it("refuses an image in an untitled document with the save-first text", async () => {
    installFakeHost();
    const notifyError = vi.fn();
    mount({ documentPath: null, notifyError });

    await expect(imageSettings().onUpload(png())).resolves.toBe("");

    expect(notifyError).toHaveBeenCalledExactlyOnceWith(text.errors.imageNeedsSavedDoc);
  });

  it("saves beside the document's current path and reports through the current notifyError", async () => {
    const host: FakeHost = installFakeHost();
    const editor = mount({ documentPath: null });
    const notifyError = vi.fn();
    editor.update({ documentPath: "/notes/saved.md", notifyError });
    host.fail("fs.write_file", "denied");

    await imageSettings().onUpload(png());

    expect(host.calls.find((call) => call.command === "fs.write_file")?.args.path).toMatch(
      /^\/notes\/assets\/image-\d{8}-\d{6}\.png$/,
    );
    expect(notifyError).toHaveBeenCalledExactlyOnceWith(text.errors.imageSaveFailed);
    expect(made()).toHaveLength(1);
  });

  it("shows relative images from the document's folder", () => {
    const host = installFakeHost();
    mount({ documentPath: "/notes/day.md" });

    expect(imageSettings().proxyDomURL("assets/a.png")).toBe(host.bridge.convertFileSrc("/notes/assets/a.png"));
  });
});
