import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { resetDocumentsForTests, useDocumentStore } from "../../stores/documentStore";
import { useEditorBridge } from "../../stores/editorBridge";
import { type FakeHost, installFakeHost, removeFakeHost } from "../../test/fakeHost";
import { text } from "../../text/catalogue";
import { pasteImage } from "./imagePaste";

// 5 March 2024, 14:07:09 local time.
const NOW = new Date(2024, 2, 5, 14, 7, 9);

let host: FakeHost;
let notifyError: ReturnType<typeof vi.fn<(message: string) => void>>;
let insertText: ReturnType<typeof vi.fn<(text: string) => void>>;
// Names given out are remembered for the program's lifetime: every test uses a folder of its own.
let folderCount = 0;

interface FakePaste {
  event: ClipboardEvent;
  suppressed(): boolean;
}

/** A paste whose clipboard holds `items` (a type, and the file it gives, if any). */
function paste(...items: Array<{ type: string; file?: File | null }>): FakePaste {
  let prevented = false;
  const event = {
    clipboardData: {
      items: items.map(({ type, file }) => ({
        kind: file === undefined ? "string" : "file",
        type,
        getAsFile: () => file ?? null,
      })),
    },
    preventDefault: () => {
      prevented = true;
    },
    stopPropagation: () => {},
  } as unknown as ClipboardEvent;
  return { event, suppressed: () => prevented };
}

const image = (type = "image/png") => ({ type, file: new File([new Uint8Array([1, 2, 3])], "x", { type }) });

function openDocument(path: string | null, mode: "source" | "split" | "wysiwyg" = "split"): string {
  const store = useDocumentStore.getState();
  const id = path === null ? store.createDocument("Untitled", "") : store.openDocument(path, "day.md", "");
  store.setMode(id, mode);
  return id;
}

const folder = () => `/home/u/paste${++folderCount}`;

beforeEach(() => {
  vi.useFakeTimers({ toFake: ["Date"] });
  vi.setSystemTime(NOW);
  resetDocumentsForTests();
  host = installFakeHost();
  notifyError = vi.fn<(message: string) => void>();
  insertText = vi.fn<(text: string) => void>();
  useEditorBridge.getState().register({ insertText });
});

afterEach(() => {
  vi.useRealTimers();
  useEditorBridge.getState().clear();
  removeFakeHost();
});

describe("an image pasted for the source editor", () => {
  it.each(["source", "split"] as const)("in %s mode is saved beside the document and referenced at the caret", async (mode) => {
    const dir = folder();
    openDocument(`${dir}/day.md`, mode);
    const pasted = paste({ type: "text/plain" }, image("image/jpeg"));

    await pasteImage(pasted.event, notifyError);

    expect(pasted.suppressed()).toBe(true);
    expect(host.calls.find((call) => call.command === "fs.write_file")?.args.path).toBe(`${dir}/assets/image-20240305-140709.jpg`);
    expect(insertText).toHaveBeenCalledExactlyOnceWith("![](assets/image-20240305-140709.jpg)");
    expect(notifyError).not.toHaveBeenCalled();
  });

  it("a second image pasted within the same second gets a name of its own", async () => {
    const dir = folder();
    openDocument(`${dir}/day.md`);
    await pasteImage(paste(image()).event, notifyError);
    await pasteImage(paste(image()).event, notifyError);

    expect(insertText.mock.calls).toEqual([["![](assets/image-20240305-140709.png)"], ["![](assets/image-20240305-140709-1.png)"]]);
    const written = host.calls.filter((call) => call.command === "fs.write_file").map((call) => call.args.path);
    expect(new Set(written).size).toBe(2);
  });

  it("into an untitled document shows the save-first text, is suppressed and writes nothing", async () => {
    openDocument(null);
    const pasted = paste(image());
    await pasteImage(pasted.event, notifyError);

    expect(pasted.suppressed()).toBe(true);
    expect(notifyError).toHaveBeenCalledExactlyOnceWith(text.errors.imageNeedsSavedDoc);
    expect(host.calls).toEqual([]);
    expect(insertText).not.toHaveBeenCalled();
  });

  it("that cannot be written shows the failure and inserts nothing", async () => {
    openDocument(`${folder()}/day.md`);
    host.fail("fs.write_file", "disk full");
    await pasteImage(paste(image()).event, notifyError);

    expect(notifyError).toHaveBeenCalledExactlyOnceWith(text.errors.imageSaveFailed);
    expect(insertText).not.toHaveBeenCalled();
  });
});

describe("pastes left to the editor", () => {
  it.each([
    ["plain text", () => openDocument(`${folder()}/day.md`), () => paste({ type: "text/plain" })],
    ["an image in live mode", () => openDocument(`${folder()}/day.md`, "wysiwyg"), () => paste(image())],
    ["an image with no document open", () => null, () => paste(image())],
    ["an image item without a file", () => openDocument(`${folder()}/day.md`), () => paste({ type: "image/png", file: null })],
  ])("%s: not suppressed, nothing written or inserted", async (_, setUp, makePaste) => {
    setUp();
    const pasted = makePaste();
    await pasteImage(pasted.event, notifyError);

    expect(pasted.suppressed()).toBe(false);
    expect(host.calls).toEqual([]);
    expect(insertText).not.toHaveBeenCalled();
    expect(notifyError).not.toHaveBeenCalled();
  });

  it("an image while no source editor is shown", async () => {
    useEditorBridge.getState().clear();
    openDocument(`${folder()}/day.md`);
    const pasted = paste(image());
    await pasteImage(pasted.event, notifyError);
    expect(pasted.suppressed()).toBe(false);
    expect(host.calls).toEqual([]);
  });
});
