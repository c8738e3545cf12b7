import { base64ToBytes, bytesToBase64 } from "./bytes";
import { invoke } from "./host";

/** A path as the host gives it, or a "file:" URL object standing for one. */
export type FsPath = string | URL;

/**
 * Returns the plain path for `path`: a string unchanged, a "file:" URL as its decoded pathname.
 * Throws a TypeError "Must be a file URL." for any other URL.
 */
export function toFsPath(path: FsPath): string {
  if (typeof path === "string") return path;
  if (path.protocol !== "file:") {
    throw new TypeError("Must be a file URL.");
  }
  return decodeURIComponent(path.pathname);
}

/** Reads the whole file at `path` as bytes. */
export async function readBinaryFile(path: FsPath): Promise<Uint8Array> {
  const data = await invoke<string>("fs.read_file", { path: toFsPath(path) });
  return base64ToBytes(data);
}

/** Writes `bytes` as the whole content of the file at `path`, creating it if needed. */
export async function writeBinaryFile(path: FsPath, bytes: Uint8Array): Promise<void> {
  const target = toFsPath(path);
  await invoke<null>("fs.write_file", { path: target, data: bytesToBase64(bytes) });
}

/**
 * Makes sure the folder `path` exists: when it is missing it is created with all missing
 * parents; when the path already exists nothing is created.
 */
export async function ensureDirectory(path: FsPath): Promise<void> {
  const target = toFsPath(path);
  if (await invoke<boolean>("fs.exists", { path: target })) return;
  // A concurrent caller may create it in between; a recursive create of an existing folder succeeds.
  await invoke<null>("fs.mkdir", { path: target, recursive: true });
}
