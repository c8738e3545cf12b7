import { isHosted, readBinaryFile } from "../../bridge";

/** One picture ready for embedding. */
export interface LoadedImage {
  data: Uint8Array;
  type: "png" | "jpg" | "gif" | "bmp";
  width: number;
  height: number;
}

/** Pictures wider than this many pixels are scaled down to it. */
export const MAX_PICTURE_WIDTH = 600;
/** The size of a picture whose data does not tell it. */
export const FALLBACK_PICTURE_SIZE = Object.freeze({ width: 600, height: 400 });

const ABSOLUTE = /^(https?:|data:|asset:|file:|blob:|\/|[A-Za-z]:[/\\])/;

/** The picture format its first bytes announce, or null for anything Word cannot take as such. */
export function pictureTypeOf(bytes: Uint8Array): LoadedImage["type"] | null {
  if (bytes.length < 4) return null;
  if (bytes[0] === 137 && bytes[1] === 80) return "png";
  if (bytes[0] === 255 && bytes[1] === 216) return "jpg";
  if (bytes[0] === 71 && bytes[1] === 73 && bytes[2] === 70) return "gif";
  if (bytes[0] === 66 && bytes[1] === 77) return "bmp";
  return null;
}

/** The pixel size written in a picture's header, or {@link FALLBACK_PICTURE_SIZE} when unreadable. */
export function pictureSizeOf(bytes: Uint8Array, type: LoadedImage["type"]): { width: number; height: number } {
  try {
    const size = readSize(new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength), type);
    if (size) return size;
  } catch {
    // A header cut short: the data may still be a picture Word can show.
  }
  return { ...FALLBACK_PICTURE_SIZE };
}

function readSize(view: DataView, type: LoadedImage["type"]): { width: number; height: number } | null {
  switch (type) {
    case "png":
      return { width: view.getUint32(16), height: view.getUint32(20) };
    case "gif":
      return { width: view.getUint16(6, true), height: view.getUint16(8, true) };
    case "bmp":
      return { width: view.getInt32(18, true), height: Math.abs(view.getInt32(22, true)) };
    case "jpg":
      return jpegSize(view);
  }
}

// Walks the segments to the first start-of-frame marker (C0 to CF, less the DHT, JPG and DAC
// markers C4, C8 and CC), which holds the height and then the width.
function jpegSize(view: DataView): { width: number; height: number } | null {
  let offset = 2;
  while (offset < view.byteLength) {
    if (view.getUint8(offset) !== 255) {
      offset += 1;
      continue;
    }
    const marker = view.getUint8(offset + 1);
    if (marker >= 192 && marker <= 207 && marker !== 196 && marker !== 200 && marker !== 204) {
      return { height: view.getUint16(offset + 5), width: view.getUint16(offset + 7) };
    }
    offset += 2 + view.getUint16(offset + 2);
  }
  return null;
}

/** The size a picture is embedded at: at most {@link MAX_PICTURE_WIDTH} wide, proportions kept. */
export function embeddedSize(image: { width: number; height: number }): { width: number; height: number } {
  if (image.width <= MAX_PICTURE_WIDTH || image.width === 0) return { width: image.width, height: image.height };
  return { width: MAX_PICTURE_WIDTH, height: Math.round((image.height * MAX_PICTURE_WIDTH) / image.width) };
}

function dataUrlBytes(url: string): Uint8Array {
  const comma = url.indexOf(",");
  const header = comma < 0 ? url.slice(5) : url.slice(5, comma);
  const payload = comma < 0 ? "" : url.slice(comma + 1);
  if (header.includes("base64")) {
    return Uint8Array.from(atob(payload), (char) => char.charCodeAt(0));
  }
  return new TextEncoder().encode(decodeURIComponent(payload));
}

/** The path a picture URL names on disk, relative ones taken from `baseDir`. */
export function picturePath(url: string, baseDir: string | undefined): string {
  const path = url.startsWith("file://") ? url.slice("file://".length) : url;
  if (ABSOLUTE.test(url) || baseDir === undefined) return path;
  return `${baseDir.replace(/[/\\]+$/, "")}/${path.replace(/^\.\//, "")}`;
}

async function bytesOf(url: string, baseDir: string | undefined): Promise<Uint8Array | null> {
  if (url.startsWith("data:")) return dataUrlBytes(url);
  if (url.startsWith("http:") || url.startsWith("https:")) {
    const response = await fetch(url);
    return new Uint8Array(await response.arrayBuffer());
  }
  if (!isHosted()) return null;
  return readBinaryFile(picturePath(url, baseDir));
}

/**
 * Loads the picture at `url` (embedded data, the web, or the disk beside the document in
 * `baseDir`) for embedding; null when it cannot be had or is not a PNG, JPEG, GIF or BMP.
 * Never throws.
 */
export async function loadPicture(url: string, baseDir?: string): Promise<LoadedImage | null> {
  try {
    const data = await bytesOf(url, baseDir);
    if (!data || data.length === 0) return null;
    const type = pictureTypeOf(data);
    if (!type) return null;
    return { data, type, ...pictureSizeOf(data, type) };
  } catch {
    return null;
  }
}
