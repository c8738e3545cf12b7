import { lazy, Suspense, type ComponentProps } from "react";
import type { ExtraProps } from "react-markdown";
import { toString as textOf } from "hast-util-to-string";

// The block view is fetched when the first diagram block is shown; the library itself only when
// the view first draws.
const Mermaid = lazy(() => import("./Mermaid"));

/** The language a `code` element's classes name ("language-…"), or null. */
export function codeLanguageOf(className: unknown): string | null {
  if (typeof className !== "string") return null;
  for (const name of className.split(/\s+/)) {
    const language = /^language-(\w+)$/.exec(name);
    if (language) return language[1]!;
  }
  return null;
}

/**
 * The preview's `code` element: a block in the language "mermaid" (exactly so) becomes a
 * diagram, shown as the code itself until the diagram view has loaded; any other code, inline
 * or in a block, is rendered unchanged.
 */
export function PreviewCode({ node, ...rest }: ComponentProps<"code"> & ExtraProps) {
  if (codeLanguageOf(rest.className) !== "mermaid") return <code {...rest} />;
  const code = node ? textOf(node) : String(rest.children ?? "");
  return (
    <Suspense fallback={<code {...rest} />}>
      <Mermaid code={code} />
    </Suspense>
  );
}
