import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import JSZip from "jszip";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeHost, removeFakeHost, type FakeHost } from "../../test/fakeHost";
import { markdownToDocxBlob } from "./markdownToDocx";
import { embeddedSize, loadPicture, picturePath, pictureSizeOf, pictureTypeOf } from "./pictures";

function png(width: number, height: number): Uint8Array {
  const bytes = new Uint8Array(33);
  bytes.set([137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82]);
  const view = new DataView(bytes.buffer);
  view.setUint32(16, width);
  view.setUint32(20, height);
  return bytes;
}

function gif(width: number, height: number): Uint8Array {
  const bytes = new Uint8Array(13);
  bytes.set([71, 73, 70, 56, 57, 97]);
  const view = new DataView(bytes.buffer);
  view.setUint16(6, width, true);
  view.setUint16(8, height, true);
  return bytes;
}

function bmp(width: number, height: number): Uint8Array {
  const bytes = new Uint8Array(54);
  bytes.set([66, 77]);
  const view = new DataView(bytes.buffer);
  view.setInt32(18, width, true);
  view.setInt32(22, height, true);
  return bytes;
}

/** A JPEG whose frame header follows an APP0 segment, as cameras and editors write them. */
function jpeg(width: number, height: number): Uint8Array {
  const app0 = [255, 224, 0, 16, 74, 70, 73, 70, 0, 1, 1, 0, 0, 1, 0, 1, 0, 0];
  const dht = [255, 196, 0, 4, 0, 0];
  const sof = [255, 192, 0, 11, 8, height >> 8, height & 255, width >> 8, width & 255, 1, 1, 17, 0];
  return new Uint8Array([255, 216, ...app0, ...dht, ...sof, 255, 217]);
}

const base64 = (bytes: Uint8Array) => Buffer.from(bytes).toString("base64");
const percent = (bytes: Uint8Array) => [...bytes].map((b) => `%${b.toString(16).padStart(2, "0")}`).join("");

describe("picture formats and sizes", () => {
  it.each([
    ["PNG", png(1200, 800), "png", { width: 1200, height: 800 }],
    ["GIF", gif(300, 200), "gif", { width: 300, height: 200 }],
    ["BMP stored bottom-up", bmp(40, 30), "bmp", { width: 40, height: 30 }],
    ["BMP stored top-down", bmp(40, -30), "bmp", { width: 40, height: 30 }],
    ["JPEG, size from its start-of-frame marker", jpeg(640, 480), "jpg", { width: 640, height: 480 }],
    ["JPEG without a frame", new Uint8Array([255, 216, 255, 217]), "jpg", { width: 600, height: 400 }],
    ["PNG cut short", png(10, 10).slice(0, 12), "png", { width: 600, height: 400 }],
  ] as const)("%s", (_, bytes, type, size) => {
    expect(pictureTypeOf(bytes)).toBe(type);
    expect(pictureSizeOf(bytes, type)).toEqual(size);
  });

  it.each([
    ["SVG", new TextEncoder().encode('<svg xmlns="http://www.w3.org/2000/svg"/>')],
    ["WebP", new TextEncoder().encode("RIFF\0\0\0\0WEBP")],
    ["fewer than four bytes", new Uint8Array([137, 80, 78])],
  ])("%s is no picture Word takes", (_, bytes) => {
    expect(pictureTypeOf(bytes)).toBeNull();
  });

  it.each([
    [{ width: 1200, height: 800 }, { width: 600, height: 400 }],
    [{ width: 300, height: 200 }, { width: 300, height: 200 }],
    [{ width: 600, height: 401 }, { width: 600, height: 401 }],
    [{ width: 601, height: 301 }, { width: 600, height: 300 }],
    [{ width: 0, height: 50 }, { width: 0, height: 50 }],
  ])("%j is embedded at %j", (size, embedded) => {
    expect(embeddedSize(size)).toEqual(embedded);
  });
});

describe("picture paths", () => {
  it.each([
    ["img/a.png", "/notes", "/notes/img/a.png"],
    ["./img/a.png", "/notes/", "/notes/img/a.png"],
    ["../a.png", "/notes", "/notes/../a.png"],
    ["/abs/a.png", "/notes", "/abs/a.png"],
    ["file:///abs/a.png", "/notes", "/abs/a.png"],
    ["C:\\pics\\a.png", "/notes", "C:\\pics\\a.png"],
    ["img/a.png", "", "/img/a.png"],
  ])("%s beside %j is read from %s", (url, base, expected) => {
    expect(picturePath(url, base)).toBe(expected);
  });
});

describe("loading pictures", () => {
  let host: FakeHost;
  let folder: string;
  beforeEach(() => {
    host = installFakeHost();
    folder = mkdtempSync(path.join(tmpdir(), "docx-pictures-"));
    // The fake host reads real files, as the native one does.
    host.respond("fs.read_file", (args) => {
      return readFileSync(String(args.path)).toString("base64");
    });
  });
  afterEach(() => {
    removeFakeHost();
    rmSync(folder, { recursive: true, force: true });
  });

  it.each([
    ["a base64 data URL", () => `data:image/png;base64,${base64(png(1200, 800))}`, { type: "png", width: 1200, height: 800 }],
    ["a percent-encoded data URL", () => `data:image/gif,${percent(gif(100, 50))}`, { type: "gif", width: 100, height: 50 }],
    ["a relative path beside the document", () => (writeFileSync(path.join(folder, "p.gif"), gif(300, 200)), "p.gif"), { type: "gif", width: 300, height: 200 }],
  ])("takes %s", async (_, url, expected) => {
    const image = await loadPicture(url(), folder);
    expect(image).toMatchObject(expected);
  });

  it.each([
    ["an SVG data URL", "data:image/svg+xml,%3Csvg%20xmlns%3D%22http%3A%2F%2Fwww.w3.org%2F2000%2Fsvg%22%2F%3E"],
    ["a missing file", "missing.png"],
    ["an empty file", "empty.png"],
    ["broken base64", "data:image/png;base64,@@@"],
  ])("gives nothing for %s", async (_, url) => {
    writeFileSync(path.join(folder, "empty.png"), "");
    expect(await loadPicture(url, folder)).toBeNull();
  });

  it("gives nothing for a relative path without the host", async () => {
    removeFakeHost();
    writeFileSync(path.join(folder, "p.gif"), gif(3, 2));
    expect(await loadPicture("p.gif", folder)).toBeNull();
  });
});

describe("pictures in the Word document", () => {
  let folder: string;
  beforeEach(() => {
    const host = installFakeHost();
    folder = mkdtempSync(path.join(tmpdir(), "docx-embed-"));
    host.respond("fs.read_file", (args) => readFileSync(String(args.path)).toString("base64"));
  });
  afterEach(() => {
    removeFakeHost();
    rmSync(folder, { recursive: true, force: true });
  });

  async function documentXml(markdown: string, base?: string) {
    const zip = await JSZip.loadAsync(await markdownToDocxBlob(markdown, "t.md", base));
    return { body: await zip.file("word/document.xml")!.async("string"), media: Object.keys(zip.files).filter((f) => f.startsWith("word/media/")) };
  }

  it("embeds a wide PNG scaled to 600 × 400 px, in EMU, and a small GIF at its size", async () => {
    writeFileSync(path.join(folder, "wide.png"), png(1200, 800));
    writeFileSync(path.join(folder, "small.gif"), gif(300, 200));
    const { body, media } = await documentXml("![w](wide.png) ![s](./small.gif)", folder);
    expect(body).toContain(`<wp:extent cx="${600 * 9525}" cy="${400 * 9525}"/>`);
    expect(body).toContain(`<wp:extent cx="${300 * 9525}" cy="${200 * 9525}"/>`);
    expect(media).toHaveLength(2);
  });

  it("loads a picture used twice once and shows it twice", async () => {
    writeFileSync(path.join(folder, "p.gif"), gif(30, 20));
    let reads = 0;
    const host = installFakeHost();
    host.respond("fs.read_file", (args) => {
      reads += 1;
      return readFileSync(String(args.path)).toString("base64");
    });
    const { body } = await documentXml("![a](p.gif)\n\n![b](p.gif)", folder);
    expect(reads).toBe(1);
    expect(body.match(/<w:drawing>/g)).toHaveLength(2);
  });

  it.each([
    ["an SVG picture", "![the logo](logo.svg)", "the logo"],
    ["a relative picture of an untitled document", "![beside](p.gif)", "beside"],
    ["a picture on the web that cannot be fetched", "![remote](https://invalid.invalid/p.png)", "remote"],
    ["a missing picture without alternative text", "![](gone.png)", "gone.png"],
  ])("shows %s as its alternative text in italics", async (_, markdown, alt) => {
    writeFileSync(path.join(folder, "logo.svg"), '<svg xmlns="http://www.w3.org/2000/svg"/>');
    writeFileSync(path.join(folder, "p.gif"), gif(3, 2));
    const base = markdown.includes("beside") ? undefined : folder;
    const { body } = await documentXml(markdown, base);
    expect(body).not.toContain("<w:drawing>");
    expect(body).toMatch(new RegExp(`<w:r><w:rPr><w:i/><w:iCs/></w:rPr><w:t xml:space="preserve">${alt}</w:t></w:r>`));
  });
});
