import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type FakeHost, installFakeHost, removeFakeHost } from "../test/fakeHost";
import { text } from "../text/catalogue";
import { imageExtensionOf, pastedImageName, savePastedImage } from "./pastedImages";

// 5 March 2024, 14:07:09 local time.
const NOW = new Date(2024, 2, 5, 14, 7, 9);
const PNG_BYTES = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0, 255]);

let host: FakeHost;
let notifyError: ReturnType<typeof vi.fn<(message: string) => void>>;
// The names this program has given out are remembered for its lifetime, so every test saves
// into folders of its own.
let folderCount = 0;
const freshFolder = () => `/home/u/notes${++folderCount}`;

const png = (bytes: Uint8Array<ArrayBuffer> = PNG_BYTES) => new Blob([bytes], { type: "image/png" });
const callsOf = (command: string) => host.calls.filter((call) => call.command === command).map((call) => call.args);

beforeEach(() => {
  host = installFakeHost();
  notifyError = vi.fn<(message: string) => void>();
});

afterEach(() => {
  removeFakeHost();
});

describe("naming", () => {
  it.each([
    ["image/png", "png"],
    ["image/jpeg", "jpg"],
    ["image/gif", "gif"],
    ["image/webp", "webp"],
    ["image/svg+xml", "svg"],
    ["image/bmp", "bmp"],
    ["IMAGE/JPEG", "jpg"],
    ["image/tiff", "png"],
    ["image/x-icon", "png"],
    ["", "png"],
  ])("gives an image of type %j the extension %s", (type, extension) => {
    expect(imageExtensionOf(type)).toBe(extension);
  });

  it.each([
    ["an afternoon", new Date(2024, 2, 5, 14, 7, 9), "image/png", "image-20240305-140709.png"],
    ["the last second of a year", new Date(2023, 11, 31, 23, 59, 59), "image/jpeg", "image-20231231-235959.jpg"],
    ["midnight", new Date(2025, 0, 1, 0, 0, 0), "image/webp", "image-20250101-000000.webp"],
    ["a three-digit year", new Date(999, 8, 9, 8, 7, 6), "image/gif", "image-09990909-080706.gif"],
  ])("names an image pasted at %s image-YYYYMMDD-HHMMSS, in local time", (_case, now, type, name) => {
    expect(pastedImageName(now, type)).toBe(name);
  });
});

describe("saving", () => {
  it("refuses an untitled document with the save-first text and touches no file", async () => {
    await expect(savePastedImage(png(), null, notifyError, NOW)).resolves.toBeNull();

    expect(notifyError).toHaveBeenCalledExactlyOnceWith(text.errors.imageNeedsSavedDoc);
    expect(text.errors.imageNeedsSavedDoc).toBe("Save the document first, then paste images.");
    expect(host.calls).toEqual([]);
  });

  it.each([
    ["a POSIX path", "/home/u/day.md", "/home/u/assets"],
    ["a Windows path", "C:\\Users\\u\\day.md", "C:/Users/u/assets"],
    ["a document at the root", "/day.md", "/assets"],
  ])("writes into the assets folder beside %s and answers the relative reference", async (_case, documentPath, folder) => {
    host.respond("fs.exists", () => false);

    const reference = await savePastedImage(png(), documentPath, notifyError, NOW);

    expect(reference).toBe("assets/image-20240305-140709.png");
    expect(callsOf("fs.exists")).toEqual([{ path: folder }]);
    expect(callsOf("fs.mkdir")).toEqual([{ path: folder, recursive: true }]);
    expect(callsOf("fs.write_file")).toEqual([
      { path: `${folder}/image-20240305-140709.png`, data: Buffer.from(PNG_BYTES).toString("base64") },
    ]);
    // The folder exists before the file is written into it.
    expect(host.commands()).toEqual(["fs.exists", "fs.mkdir", "fs.write_file"]);
    expect(notifyError).not.toHaveBeenCalled();
  });

  it("writes into an existing assets folder without creating it", async () => {
    const folder = freshFolder();
    host.respond("fs.exists", () => true);

    await savePastedImage(png(), `${folder}/day.md`, notifyError, NOW);

    expect(host.commands()).toEqual(["fs.exists", "fs.write_file"]);
  });

  it("names the file after the image's type", async () => {
    const folder = freshFolder();
    const jpeg = new Blob([PNG_BYTES], { type: "image/jpeg" });

    await expect(savePastedImage(jpeg, `${folder}/day.md`, notifyError, NOW)).resolves.toBe(
      "assets/image-20240305-140709.jpg",
    );
  });
});

describe("images saved within the same second", () => {
  it("get numbered names instead of replacing each other", async () => {
    const folder = freshFolder();

    const references = [];
    for (let i = 0; i < 3; i++) references.push(await savePastedImage(png(), `${folder}/day.md`, notifyError, NOW));

    expect(references).toEqual([
      "assets/image-20240305-140709.png",
      "assets/image-20240305-140709-1.png",
      "assets/image-20240305-140709-2.png",
    ]);
    expect(new Set(callsOf("fs.write_file").map((args) => args.path)).size).toBe(3);
  });

  it("get distinct names when they are saved side by side", async () => {
    const folder = freshFolder();

    const references = await Promise.all([
      savePastedImage(png(), `${folder}/a.md`, notifyError, NOW),
      savePastedImage(png(), `${folder}/b.md`, notifyError, NOW),
    ]);

    expect(references).toEqual(["assets/image-20240305-140709.png", "assets/image-20240305-140709-1.png"]);
  });

  it("keep the plain name in another folder and at another second", async () => {
    const folder = freshFolder();
    await savePastedImage(png(), `${folder}/day.md`, notifyError, NOW);

    await expect(savePastedImage(png(), `${freshFolder()}/day.md`, notifyError, NOW)).resolves.toBe(
      "assets/image-20240305-140709.png",
    );
    await expect(
      savePastedImage(png(), `${folder}/day.md`, notifyError, new Date(2024, 2, 5, 14, 7, 10)),
    ).resolves.toBe("assets/image-20240305-140710.png");
  });
});

describe("failures", () => {
  it.each(["fs.exists", "fs.mkdir", "fs.write_file"])(
    "report the save-failed text and answer nothing when %s fails",
    async (command) => {
      const folder = freshFolder();
      host.respond("fs.exists", () => false).fail(command, "denied");

      await expect(savePastedImage(png(), `${folder}/day.md`, notifyError, NOW)).resolves.toBeNull();

      expect(notifyError).toHaveBeenCalledExactlyOnceWith(text.errors.imageSaveFailed);
      expect(text.errors.imageSaveFailed).toBe("Could not save the pasted image.");
    },
  );

  it("leave the name free for the next image", async () => {
    const folder = freshFolder();
    host.fail("fs.write_file", "disk full");
    await savePastedImage(png(), `${folder}/day.md`, notifyError, NOW);

    host.respond("fs.write_file", () => null);
    await expect(savePastedImage(png(), `${folder}/day.md`, notifyError, NOW)).resolves.toBe(
      "assets/image-20240305-140709.png",
    );
  });

  it("report an image whose bytes cannot be read", async () => {
    const folder = freshFolder();
    const unreadable = png();
    vi.spyOn(unreadable, "arrayBuffer").mockRejectedValue(new Error("gone"));

    await expect(savePastedImage(unreadable, `${folder}/day.md`, notifyError, NOW)).resolves.toBeNull();

    expect(notifyError).toHaveBeenCalledExactlyOnceWith(text.errors.imageSaveFailed);
    expect(host.calls).toEqual([]);
  });
});
