import { renderToStaticMarkup } from "react-dom/server";
import Markdown from "react-markdown";
import { BlockSession, type LaidOutBlock } from "../preview/blocks/blockSession";
import { blockComponents, BlockList } from "../preview/blocks/PageBlocks";
import type { RenderedBlock } from "../preview/blocks/protocol";
import type { PageBlock } from "../preview/blocks/renderClient";
import { createPreviewOverrides } from "../preview/previewOverrides";
import { previewChain } from "../preview/renderChain";

// The two ways the preview draws a text, for tests that hold them equal.

/** The preview's element overrides, as a page of a document saved in /notes has them. */
export const previewComponents = createPreviewOverrides({
  basePath: "/notes",
  toggleTask: () => {},
  scroller: { current: null },
});
const placedComponents = blockComponents(previewComponents);

/** The page as the whole-document rendering draws it. */
export function wholeHtml(text: string): string {
  return renderToStaticMarkup(
    <Markdown {...previewChain} components={previewComponents}>
      {text}
    </Markdown>,
  );
}

/** What a block page drew of one text. */
export interface BlockPageRendering {
  html: string;
  /** How many blocks had to be rendered for this text. */
  renderedBlocks: number;
  /** How many blocks the text was cut into. */
  blocks: number;
}

/**
 * A page rendered block by block, kept across texts as the preview's worker keeps it: one
 * session that cuts each new text again only around what changed. `minChars` is the shortest
 * block; 0 cuts wherever a cut is possible, so that each is checked.
 */
export function blockPage(minChars = 0) {
  const session = new BlockSession(minChars);
  const cache = new Map<number, RenderedBlock>();
  let generation = 0;
  return {
    /** Renders `text` and answers the page it draws. */
    render(text: string): BlockPageRendering {
      let layout: LaidOutBlock[] = [];
      let rendered = 0;
      void session.render(text, ++generation, {
        post(update) {
          if (update.failed) throw new Error("the text failed to render");
          if (update.layout) layout = update.layout;
          for (const [key, block] of update.rendered) cache.set(key, block);
          rendered += update.rendered.length;
        },
      });
      const blocks: PageBlock[] = layout.map((place) => ({ ...place, block: cache.get(place.key)! }));
      const html = renderToStaticMarkup(<BlockList blocks={blocks} components={placedComponents} />);
      return { html, renderedBlocks: rendered, blocks: layout.length };
    },
  };
}

/** The page a fresh block page draws of `text`. */
export function blockHtml(text: string, minChars = 0): string {
  return blockPage(minChars).render(text).html;
}

/**
 * A page whose session renders every text lazily, as it renders a long one: only the blocks asked
 * for, and those whose heading texts cannot be read from their source.
 */
export function lazyBlockPage() {
  const session = new BlockSession(0, 0, 0);
  const cache = new Map<number, RenderedBlock>();
  let layout: LaidOutBlock[] = [];
  let generation = 0;
  let rendered: number[] = [];
  const post = {
    post(update: { layout?: LaidOutBlock[]; rendered: Array<[number, RenderedBlock]>; failed?: boolean }) {
      if (update.failed) throw new Error("the text failed to render");
      if (update.layout) layout = update.layout;
      for (const [key, block] of update.rendered) {
        cache.set(key, block);
        rendered.push(key);
      }
    },
  };
  const blocks = (): PageBlock[] => layout.map((place) => ({ ...place, block: cache.get(place.key) ?? null }));
  return {
    render(text: string) {
      rendered = [];
      void session.render(text, ++generation, post);
      return { blocks: blocks(), rendered };
    },
    want(from: number, to: number) {
      rendered = [];
      void session.renderRange(from, to, generation, post);
      return { blocks: blocks(), rendered };
    },
    html: () => renderToStaticMarkup(<BlockList blocks={blocks()} components={placedComponents} />),
  };
}
