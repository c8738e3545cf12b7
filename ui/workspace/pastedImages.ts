// Images pasted or dropped into a document become files in an "assets" folder beside it, so the
// Markdown can refer to them with a relative path that still works after a restart, after the
// folder is moved, and in exported or shared copies.
import { ensureDirectory, writeBinaryFile } from "../bridge";
import { text } from "../text/catalogue";
import { parentDirOf } from "./paths";

/** The folder, beside the document, that receives its pasted images. */
export const PASTED_IMAGE_FOLDER = "assets";

const EXTENSION_BY_TYPE: Readonly<Record<string, string>> = {
  "image/png": "png",
  "image/jpeg": "jpg",
  "image/gif": "gif",
  "image/webp": "webp",
  "image/svg+xml": "svg",
  "image/bmp": "bmp",
};

/** The file extension for an image of `mimeType`; "png" for any type not known here. */
export function imageExtensionOf(mimeType: string): string {
  return EXTENSION_BY_TYPE[mimeType.toLowerCase()] ?? "png";
}

function digits(value: number, width: number): string {
  return String(value).padStart(width, "0");
}

function twoDigits(value: number): string {
  return digits(value, 2);
}

/**
 * The file name for an image of `mimeType` pasted at `now`, in local time:
 * "image-YYYYMMDD-HHMMSS.ext" ("image-20240305-140709.png").
 */
export function pastedImageName(now: Date, mimeType: string): string {
  const date = `${digits(now.getFullYear(), 4)}${twoDigits(now.getMonth() + 1)}${twoDigits(now.getDate())}`;
  const time = `${twoDigits(now.getHours())}${twoDigits(now.getMinutes())}${twoDigits(now.getSeconds())}`;
  return `image-${date}-${time}.${imageExtensionOf(mimeType)}`;
}

/** `name` with "-n" before its extension ("image-…-140709-2.png"); `name` itself for n = 0. */
function numbered(name: string, n: number): string {
  if (n === 0) return name;
  const dot = name.lastIndexOf(".");
  return `${name.slice(0, dot)}-${n}${name.slice(dot)}`;
}

// Full paths this program has handed out. Names only have a resolution of one second, so two
// images saved within the same second (a multi-image drop, two quick pastes) would otherwise
// get the same name and the second write would silently replace the first picture. Claiming
// the name before any await keeps saves that run side by side apart as well.
const claimedPaths = new Set<string>();

function claimFreePath(folder: string, name: string): { path: string; name: string } {
  for (let n = 0; ; n++) {
    const candidate = numbered(name, n);
    const path = `${folder}/${candidate}`;
    if (!claimedPaths.has(path)) {
      claimedPaths.add(path);
      return { path, name: candidate };
    }
  }
}

/**
 * Saves `image` (a pasted, dropped or uploaded image file) for the document at `documentPath`
 * and resolves with the reference to put into its Markdown: "assets/" and the file's name,
 * relative to the document's folder. The file goes into the "assets" folder beside the
 * document, which is created with its missing parents when needed, under the name of
 * {@link pastedImageName} for `now`; a name already given out by this program gets a "-1",
 * "-2", … suffix, so no saved image is overwritten.
 *
 * Resolves with null, after passing the catalogue text to `notifyError`, when the document is
 * untitled (nothing is written) or when the folder or the file cannot be written.
 */
export async function savePastedImage(
  image: Blob,
  documentPath: string | null,
  notifyError: (message: string) => void,
  now: Date = new Date(),
): Promise<string | null> {
  if (documentPath === null) {
    notifyError(text.errors.imageNeedsSavedDoc);
    return null;
  }

  // Documents have absolute paths, so an empty parent is the root ("/a.md" keeps "/assets").
  const folder = `${parentDirOf(documentPath)}/${PASTED_IMAGE_FOLDER}`;
  const target = claimFreePath(folder, pastedImageName(now, image.type));
  try {
    const bytes = new Uint8Array(await image.arrayBuffer());
    await ensureDirectory(folder);
    await writeBinaryFile(target.path, bytes);
  } catch {
    // Nothing was written under the name, so a later image may have it.
    claimedPaths.delete(target.path);
    notifyError(text.errors.imageSaveFailed);
    return null;
  }
  return `${PASTED_IMAGE_FOLDER}/${target.name}`;
}
