import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeHost, installFakeHost, removeFakeHost } from "../../test/fakeHost";
import { text } from "../../text/catalogue";
import { liveImageOptions, withoutUnsavedImages } from "./liveImages";

let host: FakeHost;
let notifyError: ReturnType<typeof vi.fn<(message: string) => void>>;
let documentPath: string | null;
// Names are handed out once per folder and second; each test saves into its own folder.
let folderCount = 0;

const options = () => liveImageOptions({ documentPath: () => documentPath, notifyError });
const pngFile = () => new File([new Uint8Array([1, 2, 3])], "shot.png", { type: "image/png" });
const writtenPaths = () =>
  host.calls.filter((call) => call.command === "fs.write_file").map((call) => call.args.path as string);

beforeEach(() => {
  host = installFakeHost();
  notifyError = vi.fn<(message: string) => void>();
  documentPath = `/home/u/live${++folderCount}/day.md`;
  vi.useFakeTimers({ toFake: ["Date"], now: new Date(2024, 2, 5, 14, 7, 9) });
});

afterEach(() => {
  vi.useRealTimers();
  removeFakeHost();
});

describe("uploading an image", () => {
  it("saves it beside the document and gives the relative reference for the Markdown", async () => {
    const source = await options().onUpload(pngFile());

    expect(source).toBe("assets/image-20240305-140709.png");
    expect(writtenPaths()).toEqual([`/home/u/live${folderCount}/assets/image-20240305-140709.png`]);
    expect(notifyError).not.toHaveBeenCalled();
  });

  it("saves beside the path the document has when the image arrives, not when the editor was made", async () => {
    const upload = options();
    documentPath = "/elsewhere/renamed.md";

    await upload.onUpload(pngFile());

    expect(writtenPaths()).toEqual(["/elsewhere/assets/image-20240305-140709.png"]);
  });

  it("stores nothing in an untitled document, says why, and gives no source", async () => {
    documentPath = null;

    await expect(options().onUpload(pngFile())).resolves.toBe("");

    expect(notifyError).toHaveBeenCalledExactlyOnceWith(text.errors.imageNeedsSavedDoc);
    expect(host.calls).toEqual([]);
  });

  it("gives no source when the file cannot be written", async () => {
    host.fail("fs.write_file", "denied");

    await expect(options().onUpload(pngFile())).resolves.toBe("");

    expect(notifyError).toHaveBeenCalledExactlyOnceWith(text.errors.imageSaveFailed);
  });

  it("keeps the in-memory address in a plain browser, where nothing can be written", async () => {
    removeFakeHost();
    const createObjectURL = vi.fn(() => "blob:page/1");
    vi.stubGlobal("URL", Object.assign(class extends URL {}, { createObjectURL }));

    await expect(options().onUpload(pngFile())).resolves.toBe("blob:page/1");

    expect(notifyError).not.toHaveBeenCalled();
  });
});

describe("displaying an image", () => {
  it.each([
    ["a relative source, through the host", "assets/pic.png", "/notes/day.md", "/notes/assets/pic.png"],
    ["a source with ./", "./assets/pic.png", "/notes/day.md", "/notes/assets/pic.png"],
    ["a percent-encoded name", "assets/my%20pic.png", "C:\\notes\\day.md", "C:/notes/assets/my pic.png"],
  ])("shows %s", (_case, source, path, file) => {
    documentPath = path;

    expect(options().proxyDomURL(source)).toBe(host.bridge.convertFileSrc(file));
  });

  it.each([
    ["a web address", "https://example.com/a.png", "/notes/day.md"],
    ["an in-memory address", "blob:page/1", "/notes/day.md"],
    ["an absolute path", "/pictures/a.png", "/notes/day.md"],
    ["an empty source", "", "/notes/day.md"],
    ["any source of an untitled document", "assets/pic.png", null],
  ])("leaves %s as it is", (_case, source, path) => {
    documentPath = path;

    expect(options().proxyDomURL(source)).toBe(source);
  });

  it("leaves relative sources alone in a plain browser", () => {
    removeFakeHost();

    expect(options().proxyDomURL("assets/pic.png")).toBe("assets/pic.png");
  });
});

describe("the uploader of pasted and dropped files", () => {
  const node = (src: string) => ({ attrs: { src } });

  it.each([
    ["keeps images that were stored", [node("assets/a.png"), node("assets/b.png")], [node("assets/a.png"), node("assets/b.png")]],
    ["drops images that were not stored", [node(""), node("assets/b.png"), node("")], [node("assets/b.png")]],
    ["inserts nothing when no image was stored", [node(""), node("")], []],
  ])("%s", async (_case, created, inserted) => {
    const uploader = withoutUnsavedImages(async () => created);

    await expect(uploader()).resolves.toEqual(inserted);
  });

  it("inserts nothing when the uploader fails, so its placeholder goes away", async () => {
    const uploader = withoutUnsavedImages(async () => {
      throw new Error("broken");
    });

    await expect(uploader()).resolves.toEqual([]);
  });

  it("passes its arguments through and leaves a single node as it is", async () => {
    const inner = vi.fn(async (files: string, position: number) => ({ files, position }));

    await expect(withoutUnsavedImages(inner)("files", 7)).resolves.toEqual({ files: "files", position: 7 });
    expect(inner).toHaveBeenCalledWith("files", 7);
  });
});
