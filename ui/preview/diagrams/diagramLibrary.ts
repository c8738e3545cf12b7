// The diagram library is large and runs on the page's own thread (it measures text in the
// document), so it is fetched once, on the first drawing, and every drawing waits its turn.
import type { ResolvedTheme } from "../../shell/useTheme";
import { cleanDiagramSvg } from "./cleanDiagramSvg";

/** The part of the diagram library the preview calls. */
export interface DiagramLibrary {
  initialize(config: Record<string, unknown>): void;
  render(id: string, text: string, container?: Element): Promise<{ svg: string }>;
}

/**
 * Longest diagram text, in UTF-16 code units, that is handed to the library. Anything longer is
 * shown as its source: the library would draw a notice instead, after a long parse.
 */
export const MAX_DIAGRAM_TEXT = 50_000;

/** Most edges one diagram may have; the library refuses larger graphs. */
export const MAX_DIAGRAM_EDGES = 500;

// Options a diagram's own init directive or front matter may not change. The library's own list
// (the first six) keeps the security level; the others can carry CSS, and CSS can fetch images
// from the network or lay a diagram over the rest of the window.
const SECURE_KEYS = [
  "secure",
  "securityLevel",
  "startOnLoad",
  "maxTextSize",
  "suppressErrorRendering",
  "maxEdges",
  "themeCSS",
  "fontFamily",
  "altFontFamily",
  "dompurifyConfig",
];

/**
 * The options every drawing starts from: the page never scans itself for diagrams, diagrams
 * run no script and no click handler, their labels are sanitised, a failed drawing throws
 * instead of leaving an error picture in the page, and the colours follow `theme`.
 */
export function diagramConfig(theme: ResolvedTheme): Record<string, unknown> {
  return {
    startOnLoad: false,
    securityLevel: "strict",
    theme: theme === "dark" ? "dark" : "default",
    fontFamily: "var(--font-sans)",
    suppressErrorRendering: true,
    maxTextSize: MAX_DIAGRAM_TEXT,
    maxEdges: MAX_DIAGRAM_EDGES,
    secure: SECURE_KEYS,
  };
}

type LibraryLoader = () => Promise<DiagramLibrary>;

const importLibrary: LibraryLoader = () => import("mermaid").then((module) => module.default as unknown as DiagramLibrary);

let loadLibrary: LibraryLoader = importLibrary;
let shared: Promise<DiagramLibrary> | null = null;

/**
 * The diagram library, loaded on the first call; every later call waits for that same load. A
 * load that failed is forgotten, so that a later drawing tries again.
 */
export function diagramLibrary(): Promise<DiagramLibrary> {
  if (!shared) {
    const loading = loadLibrary();
    shared = loading;
    loading.catch(() => {
      if (shared === loading) shared = null;
    });
  }
  return shared;
}

/** Replaces how the library is loaded (tests); no argument restores the real one. */
export function setDiagramLibraryLoader(loader: LibraryLoader = importLibrary): void {
  loadLibrary = loader;
  shared = null;
}

/** What became of one requested drawing. */
export type DrawOutcome = { kind: "drawn"; svg: string } | { kind: "failed"; message: string } | { kind: "skipped" };

/** One drawing to make. */
export interface DrawRequest {
  /** The id the drawing is made under; no other element of the page may carry it. */
  id: string;
  /** The diagram's text, already trimmed. */
  text: string;
  theme: ResolvedTheme;
  /** Asked before the drawing starts: false when the block went away or asked again since. */
  wanted(): boolean;
}

let queue: Promise<unknown> = Promise.resolve();

/**
 * Draws one diagram after every drawing requested before it has finished. A request that is no
 * longer wanted when its turn comes is skipped without touching the library; a drawing that
 * fails (also the library's load) resolves as "failed" with the error's text.
 */
export function drawDiagram(request: DrawRequest): Promise<DrawOutcome> {
  const turn = queue.then(() => drawNow(request));
  queue = turn.catch(() => undefined);
  return turn;
}

async function drawNow(request: DrawRequest): Promise<DrawOutcome> {
  // Input waiting to be handled goes first: a keystroke may make this drawing pointless.
  await nextTask();
  if (!request.wanted()) return { kind: "skipped" };
  if (request.text.length > MAX_DIAGRAM_TEXT) return { kind: "failed", message: "The diagram is too long." };
  try {
    const library = await diagramLibrary();
    if (!request.wanted()) return { kind: "skipped" };
    // Set anew before every drawing: the theme may have changed, and options are the library's
    // global state.
    library.initialize(diagramConfig(request.theme));
    const scratch = scratchArea();
    try {
      const { svg } = await library.render(request.id, request.text, scratch);
      return { kind: "drawn", svg: cleanDiagramSvg(svg) };
    } finally {
      scratch.replaceChildren();
    }
  } catch (error) {
    return { kind: "failed", message: error instanceof Error ? error.message : String(error) };
  }
}

function nextTask(): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, 0));
}

// The library lays a diagram out in the page before it hands back the markup. Given a place of
// its own, out of sight, it neither flashes at the bottom of the window nor looks up (and
// removes) elements of the page by id.
let scratch: HTMLElement | null = null;

function scratchArea(): HTMLElement {
  if (!scratch || !scratch.isConnected) {
    scratch = document.createElement("div");
    scratch.setAttribute("aria-hidden", "true");
    scratch.style.cssText = "position:fixed;left:-100000px;top:0;width:1100px;visibility:hidden;pointer-events:none;";
    document.body.append(scratch);
  }
  return scratch;
}
