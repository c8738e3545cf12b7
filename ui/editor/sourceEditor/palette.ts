import type { ResolvedTheme } from "../../shell/useTheme";

/** The colours of the source editor's chrome and syntax colouring for one theme. */
export interface EditorPalette {
  background: string;
  text: string;
  caret: string;
  selection: string;
  gutterBackground: string;
  gutterText: string;
  activeLine: string;
  heading: string;
  emphasis: string;
  link: string;
  code: string;
  quote: string;
  keyword: string;
  string: string;
  comment: string;
  number: string;
}

const light: EditorPalette = {
  background: "transparent",
  text: "#1f2430",
  caret: "#4f46e5",
  selection: "rgba(99, 102, 241, 0.18)",
  gutterBackground: "transparent",
  gutterText: "#8a92a1",
  activeLine: "rgba(99, 102, 241, 0.06)",
  heading: "#4338ca",
  emphasis: "#1f2430",
  link: "#2563eb",
  code: "#b91c1c",
  quote: "#6b7280",
  keyword: "#7c3aed",
  string: "#047857",
  comment: "#9ca3af",
  number: "#b45309",
};

const dark: EditorPalette = {
  background: "transparent",
  text: "#e6e8ee",
  caret: "#a5b4fc",
  selection: "rgba(129, 140, 248, 0.28)",
  gutterBackground: "transparent",
  gutterText: "#737b8a",
  activeLine: "rgba(129, 140, 248, 0.08)",
  heading: "#a5b4fc",
  emphasis: "#e6e8ee",
  link: "#93c5fd",
  code: "#fca5a5",
  quote: "#9aa2b1",
  keyword: "#c4b5fd",
  string: "#6ee7b7",
  comment: "#6b7280",
  number: "#fcd34d",
};

/** The editor palette of each resolved theme. */
export const EDITOR_PALETTES: Readonly<Record<ResolvedTheme, Readonly<EditorPalette>>> = Object.freeze({
  light: Object.freeze(light),
  dark: Object.freeze(dark),
});
