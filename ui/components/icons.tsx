import type { ReactElement } from "react";

/*
 * The application's icon drawings, all on a 24 × 24 grid. Each entry is only geometry: stroke,
 * fill, caps and joins come from the surrounding <svg> (see Icon), so every icon follows the
 * caller's colour and line width. Dots need no fill of their own: a point is a zero-length line
 * that the round cap turns into a dot, and a bullet is a circle of radius 1 that the 1.8 line
 * fills in completely.
 */
const SHAPES = {
  folder: (
    <path d="M3 7.5A2.5 2.5 0 0 1 5.5 5h3.6a2 2 0 0 1 1.52.7l1.28 1.55h6.6A2.5 2.5 0 0 1 21 9.75v7.75a2.5 2.5 0 0 1-2.5 2.5h-13A2.5 2.5 0 0 1 3 17.5z" />
  ),
  "folder-open": (
    <>
      <path d="M3.5 18.5V7.5A2.5 2.5 0 0 1 6 5h3.1a2 2 0 0 1 1.52.7l1.28 1.55h5.1A2.5 2.5 0 0 1 19.5 9.75V11" />
      <path d="M3.5 18.5l2.55-6.2A2 2 0 0 1 7.9 11h12.45a1.2 1.2 0 0 1 1.1 1.66l-2.4 5.83A2.4 2.4 0 0 1 16.83 20H5a1.5 1.5 0 0 1-1.5-1.5z" />
    </>
  ),
  file: (
    <>
      <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" />
      <path d="M14 3v4a1 1 0 0 0 1 1h4" />
    </>
  ),
  "file-plus": (
    <>
      <path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z" />
      <path d="M14 3v4a1 1 0 0 0 1 1h4" />
      <path d="M12 11.5v6M9 14.5h6" />
    </>
  ),
  save: (
    <>
      <path d="M5 3.5h10.6a1 1 0 0 1 .7.3l4.4 4.4a1 1 0 0 1 .3.7V18.5a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-13a2 2 0 0 1 2-2z" />
      <path d="M7.5 3.5v3.5a1 1 0 0 0 1 1h5.5a1 1 0 0 0 1-1V3.5" />
      <path d="M7 20.5v-5a1 1 0 0 1 1-1h8a1 1 0 0 1 1 1v5" />
    </>
  ),
  close: <path d="M6.5 6.5l11 11M17.5 6.5l-11 11" />,
  "chevron-right": <path d="M9.5 5.5L16 12l-6.5 6.5" />,
  "chevron-down": <path d="M5.5 9.5L12 16l6.5-6.5" />,
  sidebar: (
    <>
      <rect x="3" y="4.5" width="18" height="15" rx="2.5" />
      <path d="M9 4.5v15" />
    </>
  ),
  split: (
    <>
      <rect x="3" y="4.5" width="18" height="15" rx="2.5" />
      <path d="M12 4.5v15" />
    </>
  ),
  sun: (
    <>
      <circle cx="12" cy="12" r="3.6" />
      <path d="M12 2.75v2M12 19.25v2M2.75 12h2M19.25 12h2M5.46 5.46l1.41 1.41M17.13 17.13l1.41 1.41M5.46 18.54l1.41-1.41M17.13 6.87l1.41-1.41" />
    </>
  ),
  moon: <path d="M19.8 14.6A8 8 0 1 1 9.4 4.2a6.4 6.4 0 0 0 10.4 10.4z" />,
  monitor: (
    <>
      <rect x="3" y="4" width="18" height="12.5" rx="2" />
      <path d="M12 16.5V20M8 20h8" />
    </>
  ),
  settings: (
    <>
      <path d="M10.01 5.5L10.44 3.14A9 9 0 0 1 13.56 3.14L13.99 5.5A6.8 6.8 0 0 1 15.19 6L17.16 4.63A9 9 0 0 1 19.37 6.84L18 8.81A6.8 6.8 0 0 1 18.5 10.01L20.86 10.44A9 9 0 0 1 20.86 13.56L18.5 13.99A6.8 6.8 0 0 1 18 15.19L19.37 17.16A9 9 0 0 1 17.16 19.37L15.19 18A6.8 6.8 0 0 1 13.99 18.5L13.56 20.86A9 9 0 0 1 10.44 20.86L10.01 18.5A6.8 6.8 0 0 1 8.81 18L6.84 19.37A9 9 0 0 1 4.63 17.16L6 15.19A6.8 6.8 0 0 1 5.5 13.99L3.14 13.56A9 9 0 0 1 3.14 10.44L5.5 10.01A6.8 6.8 0 0 1 6 8.81L4.63 6.84A9 9 0 0 1 6.84 4.63L8.81 6A6.8 6.8 0 0 1 10.01 5.5Z" />
      <circle cx="12" cy="12" r="2.8" />
    </>
  ),
  code: <path d="M8.5 6.5L3 12l5.5 5.5M15.5 6.5L21 12l-5.5 5.5" />,
  eye: (
    <>
      <path d="M2.5 12C4.6 7.9 8 5.75 12 5.75s7.4 2.15 9.5 6.25c-2.1 4.1-5.5 6.25-9.5 6.25S4.6 16.1 2.5 12z" />
      <circle cx="12" cy="12" r="3" />
    </>
  ),
  edit: (
    <>
      <path d="M15.6 4.6a2.12 2.12 0 0 1 3 3L8.4 17.8l-4.4 1.2 1.2-4.4z" />
      <path d="M13.8 6.4l3 3M12.5 20h7.5" />
    </>
  ),
  download: (
    <>
      <path d="M12 3.5v11.5M7 10.5l5 5 5-5" />
      <path d="M4.5 20h15" />
    </>
  ),
  printer: (
    <>
      <path d="M7 8.5V4.5a1 1 0 0 1 1-1h8a1 1 0 0 1 1 1v4" />
      <path d="M7 17H5a2 2 0 0 1-2-2v-4.5a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2V15a2 2 0 0 1-2 2h-2" />
      <rect x="7" y="13.5" width="10" height="7" rx="1" />
      <path d="M17.5 11.5h.01" />
    </>
  ),
  alert: (
    <>
      <path d="M10.27 4.5a2 2 0 0 1 3.46 0l7.5 13a2 2 0 0 1-1.73 3H4.5a2 2 0 0 1-1.73-3z" />
      <path d="M12 9.5v4" />
      <path d="M12 16.9h.01" />
    </>
  ),
  refresh: (
    <>
      <path d="M20 12a8 8 0 1 1-2.34-5.66" />
      <path d="M19.5 3.75v3.5H16" />
    </>
  ),
  circle: <circle cx="12" cy="12" r="6" />,
  maximize: <path d="M4 9V4h5M15 4h5v5M20 15v5h-5M9 20H4v-5" />,
  minimize: <path d="M9 4v5H4M20 9h-5V4M15 20v-5h5M4 15h5v5" />,
  bold: (
    <path d="M7 4.5h5.75a3.75 3.75 0 0 1 0 7.5H7zM7 12h6.75a3.75 3.75 0 0 1 0 7.5H7z" />
  ),
  italic: <path d="M10.5 4.5H18M6 19.5h7.5M14.25 4.5l-4.5 15" />,
  strikethrough: (
    <>
      <path d="M16.6 7.4C16 5.7 14.3 4.5 12 4.5c-2.7 0-4.6 1.5-4.6 3.6 0 1.6 1 2.6 3 3.4" />
      <path d="M4 12h16" />
      <path d="M15.9 14.6c.5.6.7 1.2.7 1.9 0 2-1.9 3.5-4.6 3.5-2.4 0-4.1-1.2-4.7-3" />
    </>
  ),
  heading: <path d="M6 4.5v15M18 4.5v15M6 12h12" />,
  list: (
    <>
      <circle cx="4.75" cy="6.5" r="1" />
      <circle cx="4.75" cy="12" r="1" />
      <circle cx="4.75" cy="17.5" r="1" />
      <path d="M9.5 6.5H20M9.5 12H20M9.5 17.5H20" />
    </>
  ),
  "list-ordered": (
    <>
      <path d="M4 4l1.5-.9v3.8" />
      <path d="M4 10.6c.35-.4.85-.6 1.4-.6.8 0 1.4.5 1.4 1.2 0 1-2.8 1.6-2.8 2.7h2.9" />
      <path d="M4 17.1h2.8l-1.5 1.6a1.1 1.1 0 1 1-1.2 2" />
      <path d="M10.5 5H20M10.5 12H20M10.5 19H20" />
    </>
  ),
  quote: (
    <>
      <path d="M5.5 18.5c3.3-1 5-3.6 5-7.3V6.5a1 1 0 0 0-1-1h-4a1 1 0 0 0-1 1v4a1 1 0 0 0 1 1h5" />
      <path d="M14.5 18.5c3.3-1 5-3.6 5-7.3V6.5a1 1 0 0 0-1-1h-4a1 1 0 0 0-1 1v4a1 1 0 0 0 1 1h5" />
    </>
  ),
  link: (
    <>
      <path d="M10 13.8a4 4 0 0 0 5.66.2l2.8-2.8a4 4 0 0 0-5.66-5.66l-1.3 1.3" />
      <path d="M14 10.2a4 4 0 0 0-5.66-.2l-2.8 2.8a4 4 0 0 0 5.66 5.66l1.3-1.3" />
    </>
  ),
  table: (
    <>
      <rect x="3.5" y="4.5" width="17" height="15" rx="2" />
      <path d="M3.5 9.5h17M3.5 14.5h17M9.5 9.5v10M14.5 9.5v10" />
    </>
  ),
  image: (
    <>
      <rect x="3" y="4" width="18" height="16" rx="2.5" />
      <circle cx="8.75" cy="9.25" r="1.75" />
      <path d="M3.5 17.5l4.8-4.8a1 1 0 0 1 1.4 0l3.3 3.3 2.3-2.3a1 1 0 0 1 1.4 0l4.3 4.3" />
    </>
  ),
  hr: (
    <>
      <path d="M3 12h18" />
      <path d="M4 6.5h11M4 17.5h14" strokeOpacity=".45" />
    </>
  ),
  search: (
    <>
      <circle cx="10.5" cy="10.5" r="6.5" />
      <path d="M15.3 15.3l5.2 5.2" />
    </>
  ),
  help: (
    <>
      <circle cx="12" cy="12" r="9" />
      <path d="M9.6 9.4a2.5 2.5 0 0 1 4.85.85c0 1.65-2.45 2.2-2.45 3.75" />
      <path d="M12 16.9h.01" />
    </>
  ),
  command: (
    <>
      <path d="M9 9H6.75A2.25 2.25 0 1 1 9 6.75zM15 9V6.75A2.25 2.25 0 1 1 17.25 9zM15 15h2.25A2.25 2.25 0 1 1 15 17.25zM9 15v2.25A2.25 2.25 0 1 1 6.75 15z" />
      <path d="M9 9h6v6H9z" />
    </>
  ),
  check: <path d="M5 12.5l4.5 4.5L19 7.5" />,
  markdown: (
    <>
      <rect x="2.5" y="5.5" width="19" height="13" rx="2.5" />
      <path d="M6 15V9l3 3.5L12 9v6M17 9v6M14.75 12.75L17 15l2.25-2.25" />
    </>
  ),
} satisfies Record<string, ReactElement>;

/** The name of one icon of the set. */
export type IconName = keyof typeof SHAPES;

/** Every icon name, in the order the set is declared. */
export const ICON_NAMES = Object.keys(SHAPES) as IconName[];

/** The drawing of `name`: the shapes to place inside a 24 × 24 viewBox. */
export function iconShape(name: IconName): ReactElement {
  return SHAPES[name];
}
