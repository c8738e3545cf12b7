import { toJsxRuntime } from "hast-util-to-jsx-runtime";
import {
  createContext,
  createElement,
  Fragment as ReactFragment,
  memo,
  useContext,
  useMemo,
  type ComponentType,
  type ReactNode,
} from "react";
import { Fragment, jsx, jsxs } from "react/jsx-runtime";
import type { Components, ExtraProps } from "react-markdown";
import { createHeadingSlugger } from "../slug";
import type { PageBlock } from "./renderClient";
import { HEADING_ID_MARK, type RenderedBlock } from "./protocol";
import { unpackTree } from "./treeCodec";

// What a block's elements need from their place in the document: the ids of its headings and
// the line its source starts on. Kept out of the elements so that a block moved down by an edit
// above it is not rebuilt.
interface BlockPlace {
  ids: readonly string[];
  lineOffset: number;
}

const BlockPlaceContext = createContext<BlockPlace>({ ids: [], lineOffset: 0 });

const MARKED_ID = `user-content-${HEADING_ID_MARK}`;

/**
 * The element overrides of a page made of blocks: `components` plus headings that take their
 * id from the document's order and task boxes that count lines from the document's start.
 */
export function blockComponents(components: Components): Components {
  const Input = (components.input ?? "input") as ComponentType<Record<string, unknown>>;
  function PlacedInput(props: Record<string, unknown>) {
    const { lineOffset } = useContext(BlockPlaceContext);
    const line = props["data-line"];
    const placed = typeof line === "number" ? line + lineOffset : line;
    return <Input {...props} data-line={placed} />;
  }
  function PlacedHeading({ node, id, ...rest }: React.ComponentProps<"h1"> & ExtraProps) {
    const { ids } = useContext(BlockPlaceContext);
    const tag = node?.tagName ?? "h1";
    const placed = id?.startsWith(MARKED_ID) ? `user-content-${ids[Number(id.slice(MARKED_ID.length))] ?? ""}` : id;
    return createElement(tag, { ...rest, id: placed });
  }
  return {
    ...components,
    input: PlacedInput,
    h1: PlacedHeading,
    h2: PlacedHeading,
    h3: PlacedHeading,
    h4: PlacedHeading,
    h5: PlacedHeading,
    h6: PlacedHeading,
  } as unknown as Components;
}

/**
 * Every block of a page in order, without wrappers: what the whole-document rendering draws.
 * Each block is rebuilt only when its own rendering changes.
 */
export function BlockList({ blocks, components }: { blocks: PageBlock[]; components: Components }) {
  const places = useMemo(() => placesOf(blocks), [blocks]);
  const keys = useMemo(() => blockKeys(blocks), [blocks]);
  let drawn = 0;
  return blocks.map((entry, index) => {
    // Front matter and definitions alone draw nothing, not even the break between blocks.
    if (!entry.block || entry.block.silent) return null;
    const place = places[index];
    return (
      <ReactFragment key={keys[index]}>
        {drawn++ > 0 ? "\n" : null}
        <BlockView block={entry.block} components={components} ids={place.ids.join("\n")} lineOffset={place.lineOffset} />
      </ReactFragment>
    );
  });
}

/** React keys of the blocks: the same block may occur twice in a document (two equal paragraphs). */
export function blockKeys(blocks: PageBlock[]): string[] {
  const seen = new Map<number, number>();
  return blocks.map(({ key }) => {
    const occurrence = seen.get(key) ?? 0;
    seen.set(key, occurrence + 1);
    return `${key}.${occurrence}`;
  });
}

// Heading ids in document order (the second "Intro" is "intro-1"), and each block's line offset.
// A block not rendered yet counts with the heading texts read from its source.
export function placesOf(blocks: PageBlock[]): Array<{ ids: string[]; lineOffset: number }> {
  const slugger = createHeadingSlugger();
  return blocks.map(({ block, headings, line }) => ({
    ids: (block?.headings ?? headings ?? []).map((text) => slugger.slug(text)),
    lineOffset: block?.hasTasks ? line - 1 : 0,
  }));
}

/** One block's elements, with the ids and line offset its place in the document gives it. */
export const BlockView = memo(function BlockView({
  block,
  components,
  ids,
  lineOffset,
}: {
  block: RenderedBlock;
  components: Components;
  /** The block's heading ids, joined by line breaks so that equal lists compare equal. */
  ids: string;
  lineOffset: number;
}) {
  const elements = useMemo(() => elementsOf(block, components), [block, components]);
  const place = useMemo(() => ({ ids: ids === "" ? [] : ids.split("\n"), lineOffset }), [ids, lineOffset]);
  return <BlockPlaceContext.Provider value={place}>{elements}</BlockPlaceContext.Provider>;
});

function elementsOf(block: RenderedBlock, components: Components): ReactNode {
  const tree = unpackTree(block.tree);
  return toJsxRuntime(tree, { Fragment, jsx, jsxs, components, ignoreInvalidStyle: true, passKeys: true, passNode: true });
}
