import type { IconName } from "../components";
import { text } from "../text/catalogue";

/** The topics of the help dialog. */
export type HelpTopic = "start" | "shortcuts" | "features";

/** The help topics in navigation order, each with its icon and navigation text. */
export const HELP_TOPICS: readonly { id: HelpTopic; icon: IconName; label: string }[] = [
  { id: "start", icon: "help", label: text.help.overview },
  { id: "shortcuts", icon: "command", label: text.help.shortcuts },
  { id: "features", icon: "check", label: text.help.features },
];

/** A key combination as the help lists it: what it does and the keys to press. */
export interface HelpShortcut {
  label: string;
  keys: string;
}

/** Every window-wide key combination, plus the source editor's find, in the order the help shows them. */
export const HELP_SHORTCUTS: readonly HelpShortcut[] = [
  { label: "Open folder", keys: "Ctrl/⌘ O" },
  { label: "Open file", keys: "Ctrl/⌘ ⇧ O" },
  { label: "New document", keys: "Ctrl/⌘ N" },
  { label: "Save", keys: "Ctrl/⌘ S" },
  { label: "Save as", keys: "Ctrl/⌘ ⇧ S" },
  { label: "Close tab", keys: "Ctrl/⌘ W" },
  { label: "Toggle sidebar", keys: "Ctrl/⌘ B" },
  { label: "Command palette", keys: "Ctrl/⌘ K" },
  { label: "Find in editor", keys: "Ctrl/⌘ F" },
  { label: "Zen mode", keys: "Ctrl/⌘ \\" },
  { label: "Open help", keys: "F1" },
];

/** The quick start's numbered steps. */
export const QUICK_START_STEPS: readonly { title: string; text: string }[] = [
  { title: "Open your work", text: "Choose a folder, file, recent item, or a built-in template." },
  { title: "Choose a view", text: "Use Source for precision, Split for review, or Live for natural editing." },
  { title: "Finish and export", text: "Check Problems, then export to HTML, PDF, or Word." },
];

/** What the application does, one entry per area, in the order the help shows them. */
export const FEATURES: readonly { title: string; text: string }[] = [
  {
    title: "Write your way",
    text: "Switch instantly between Source, Split Preview, and distraction-free Live editing.",
  },
  {
    title: "Review with confidence",
    text: "Use workspace search, document outline, Markdown linting, and live word goals.",
  },
  {
    title: "Publish anywhere",
    text: "Export one file or a batch to self-contained HTML, PDF, or Microsoft Word.",
  },
  {
    title: "Handle rich Markdown",
    text: "Preview tables, tasks, syntax highlighting, LaTeX math, Mermaid diagrams, and pasted images.",
  },
  {
    title: "Keep your flow",
    text: "Autosave, session restore, file-change detection, templates, focus mode, and Zen mode are built in.",
  },
];
