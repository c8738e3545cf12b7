import type { IconName } from "../components";
import type { RecentItem } from "../stores/settingsStore";
import { text } from "../text/catalogue";
import type { AppCommand } from "./commandRegistry";

/** One row of the palette, made from a command or a recent file. */
export interface PaletteItem {
  /** "cmd:" and the command's id, or "file:" and the file's path. */
  key: string;
  label: string;
  hint?: string;
  icon: IconName;
  /** The caption of the group the row belongs to. */
  group: string;
  run: () => void;
}

/**
 * True when the characters of `query` occur in `text` in the same order, not necessarily next to
 * each other, both lower-cased. Blanks are ordinary characters; an empty query matches anything.
 */
export function matchesQuery(query: string, text: string): boolean {
  const wanted = query.toLowerCase();
  const within = text.toLowerCase();
  let next = 0;
  for (let index = 0; index < within.length && next < wanted.length; index++) {
    if (within[index] === wanted[next]) next++;
  }
  return next === wanted.length;
}

/**
 * The palette's rows for `query`: the matching commands in registry order, then the matching
 * recent files in their own order. A command is matched on its label and keywords, a recent
 * file on its name and full path, which it shows as its hint.
 */
export function paletteItems(
  query: string,
  commands: readonly AppCommand[],
  recentFiles: readonly RecentItem[],
  openRecent: (path: string) => void,
): PaletteItem[] {
  const fromCommands = commands
    .filter((command) => matchesQuery(query, `${command.label} ${command.keywords ?? ""}`))
    .map<PaletteItem>((command) => ({
      key: `cmd:${command.id}`,
      label: command.label,
      hint: command.hint,
      icon: command.icon,
      group: text.palette.commands,
      run: command.run,
    }));
  const fromFiles = recentFiles
    .filter((file) => matchesQuery(query, `${file.name} ${file.path}`))
    .map<PaletteItem>((file) => ({
      key: `file:${file.path}`,
      label: file.name,
      hint: file.path,
      icon: "markdown",
      group: text.palette.recentFiles,
      run: () => openRecent(file.path),
    }));
  return [...fromCommands, ...fromFiles];
}
