import { replaceExtension } from "../../workspace/paths";

/**
 * The destination folder joined with `name`: trailing slashes and backslashes of the folder are
 * dropped first, so a folder chosen as "/out/" never gives "/out//a.html".
 */
export function outputPath(destination: string, name: string): string {
  return `${destination.replace(/[/\\]+$/, "")}/${name}`;
}

/** `name` with " (n)" put before its extension ("a (2).html"), or at its end without one. */
function numbered(name: string, n: number): string {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? `${name.slice(0, dot)} (${n})${name.slice(dot)}` : `${name} (${n})`;
}

/**
 * The output file name of every item, in item order: the item's name with `extension` in place
 * of its own. Outputs go flat into one folder, so two items of the same name (two untitled tabs,
 * two "notes.md" from different subfolders) would overwrite each other; the second such name
 * gets " (2)" before its extension, the third " (3)", and so on, skipping numbers another item
 * already took.
 */
export function batchOutputNames(names: readonly string[], extension: string): string[] {
  const taken = new Set<string>();
  return names.map((name) => {
    const plain = replaceExtension(name, extension);
    let chosen = plain;
    for (let n = 2; taken.has(chosen); n += 1) chosen = numbered(plain, n);
    taken.add(chosen);
    return chosen;
  });
}
