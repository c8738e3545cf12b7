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

/**
 * What the host answers for one path of {@link readDocuments}: the document's text; false when
 * it was read but lacks the required text; `{ error }` with the host's text when it cannot be
 * read (as `readTextFile` would fail); null when the answer was full before it, so it must be
 * asked for again.
 */
export type DocumentRead = string | false | { error: string } | null;

/** Text a document must contain to be sent; `ignoreCase` compares ASCII letters without case. */
export interface RequiredText {
  text: string;
  ignoreCase: boolean;
}

/** A regular expression a document must match (`new RegExp(source, flags)`), tested by the host. */
export interface RequiredMatch {
  source: string;
  flags: string;
}

/**
 * Reads the documents at the absolute `paths` in one request, with the same rules and size
 * limit as `readTextFile`, and answers one {@link DocumentRead} per path, in order. With
 * `required`, documents without that text are answered as false instead of their text; with
 * `match`, so are documents in which the expression finds nothing.
 */
export function readDocuments(paths: readonly string[], required?: RequiredText, match?: RequiredMatch): Promise<DocumentRead[]> {
  const args: Record<string, unknown> = { paths };
  if (required) {
    args.contains = required.text;
    args.ignoreCase = required.ignoreCase;
  }
  if (match) {
    args.pattern = match.source;
    args.flags = match.flags;
  }
  return invoke<DocumentRead[]>("fs.read_documents", args);
}
