import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { useTheme } from "../../shell/useTheme";
import { drawDiagram } from "./diagramLibrary";
import { isEditOf } from "./isEditOf";

/**
 * Quiet time after a change of a drawn diagram's text before it is drawn again. Drawing runs on
 * the page's thread; a diagram being typed is drawn when typing pauses, not at every key.
 */
export const REDRAW_DELAY_MS = 250;

let diagramCount = 0;

/** The next diagram block id, "mermaid-{n}": one counter for the whole run that only grows. */
export function nextDiagramId(): string {
  diagramCount += 1;
  return `mermaid-${diagramCount}`;
}

interface Drawing {
  svg: string;
  failed: boolean;
}

// The preview builds a block anew when its text changes, so a diagram being edited is a new
// block each time. Drawings of blocks that went away are offered to blocks that appear in the
// same update with nearly the same text, to show until their own drawing is ready: the page does
// not collapse and jump while someone types in a diagram. (Blocks that only scroll in and out of
// view have other texts, and start empty.)
const released: Array<{ code: string; svg: string }> = [];
let releaseTimer: ReturnType<typeof setTimeout> | null = null;

function release(code: string, svg: string): void {
  if (svg === "") return;
  released.push({ code, svg });
  releaseTimer ??= setTimeout(() => {
    released.length = 0;
    releaseTimer = null;
  }, 0);
}

function adopt(code: string): string | undefined {
  const index = released.findIndex((entry) => isEditOf(entry.code, code));
  return index < 0 ? undefined : released.splice(index, 1)[0]!.svg;
}

/**
 * A diagram block: `code` (the block's text) drawn by the diagram library in the current
 * theme, again whenever the text or the theme changes. While a drawing is under way the last
 * one stays; a drawing that fails shows the block's text in the error form instead, and a later
 * successful one replaces it. A drawing overtaken by a newer one, or finishing after the block
 * went away, changes nothing.
 */
export function Mermaid({ code }: { code: string }) {
  const { resolved: theme } = useTheme();
  const [id] = useState(nextDiagramId);
  const [drawing, setDrawing] = useState<Drawing>({ svg: "", failed: false });
  const runs = useRef(0);
  // Until a first drawing (or failure) is on the screen there is nothing to keep showing.
  const shown = useRef(false);
  const last = useRef({ code, svg: drawing.svg });
  last.current = { code, svg: drawing.svg };

  useLayoutEffect(() => {
    const adopted = adopt(last.current.code);
    if (adopted !== undefined) setDrawing((own) => (own.svg === "" && !own.failed ? { svg: adopted, failed: false } : own));
    return () => release(last.current.code, last.current.svg);
  }, []);

  useEffect(() => {
    // Each run draws under an id of its own: the library removes any element that carries the
    // id it draws under, and the drawing on the screen must stay until the new one is there.
    runs.current += 1;
    const run = runs.current;
    let wanted = true;
    const draw = () => {
      void drawDiagram({ id: `${id}-${run}`, text: code.trim(), theme, wanted: () => wanted }).then((outcome) => {
        if (!wanted || outcome.kind === "skipped") return;
        shown.current = true;
        setDrawing((last) =>
          outcome.kind === "drawn" ? { svg: outcome.svg, failed: false } : { svg: last.svg, failed: true },
        );
      });
    };
    const timer = shown.current ? setTimeout(draw, REDRAW_DELAY_MS) : null;
    if (timer === null) draw();
    return () => {
      wanted = false;
      if (timer !== null) clearTimeout(timer);
    };
  }, [code, theme, id]);

  if (drawing.failed) {
    return (
      <pre className="mermaidError" data-diagram={id}>
        <code>{code}</code>
      </pre>
    );
  }
  // The markup was sanitised by the library and cleaned again when it was drawn.
  return <div className="mermaid" data-diagram={id} dangerouslySetInnerHTML={{ __html: drawing.svg }} />;
}

export default Mermaid;
