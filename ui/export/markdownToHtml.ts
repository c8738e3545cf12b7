import type { Root } from "hast";
import { toJsxRuntime } from "hast-util-to-jsx-runtime";
import { renderToStaticMarkup } from "react-dom/server";
import { Fragment, jsx, jsxs } from "react/jsx-runtime";
import { createChainProcessor, finishTree } from "../preview/blocks/renderBlock";
import { exportChain } from "../preview/renderChain";

// The preview's chain without its task-line step; the whole document in one run, so heading ids
// count duplicates across the document as the preview's do.
const processor = createChainProcessor(exportChain);

/**
 * The HTML fragment of a Markdown text as the preview renders it, without the preview's element
 * overrides: links and image sources stay as written, diagram blocks stay highlighted code, task
 * boxes stay disabled checkboxes, and front matter produces nothing. No wrapper element.
 */
export function markdownToHtml(markdown: string): string {
  const tree = processor.runSync(processor.parse(markdown)) as Root;
  finishTree(tree);
  const elements = toJsxRuntime(tree, { Fragment, jsx, jsxs, ignoreInvalidStyle: true, passKeys: true });
  // Rendered inside a page of its own: the renderer places preload links for pictures in the
  // page's head, and the fragment is what it puts in the body.
  const page = renderToStaticMarkup(
    jsxs("html", { children: [jsx("head", {}), jsx("body", { children: elements })] }),
  );
  return page.slice(page.indexOf(BODY_START) + BODY_START.length, page.lastIndexOf(BODY_END));
}

const BODY_START = "<body>";
const BODY_END = "</body>";
