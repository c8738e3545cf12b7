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
import { FOOTNOTE_CALL_MARK, HEADING_ID_MARK, type FootnoteCall, type RenderedBlock } from "./protocol";
import { unpackTree } from "./treeCodec";

// What a block's elements need from their place in the document: the ids of its headings, the
// numbers and ids of its footnote calls, and the line its source starts on. Kept out of the
// elements so that a block moved down by an edit above it is not rebuilt.
interface BlockPlace {
  ids: readonly string[];
  calls: readonly PlacedCall[];
  lineOffset: number;
}

/** A footnote call as its place in the document numbers it. */
export interface PlacedCall {
  number: number;
  /** The id of the call's element. */
  id: string;
}

const BlockPlaceContext = createContext<BlockPlace>({ ids: [], calls: [], lineOffset: 0 });

const MARKED_ID = `user-content-${HEADING_ID_MARK}`;
const MARKED_CALL = `user-content-${FOOTNOTE_CALL_MARK}`;
// The mark of a call left in a text (a heading's, say), with the call's index.
const CALL_IN_TEXT = new RegExp(`${FOOTNOTE_CALL_MARK}(\\d+)${FOOTNOTE_CALL_MARK}`, "g");

/** `text` with the marks of the calls in it replaced by the calls' numbers. */
export function withCallNumbers(text: string, calls: readonly PlacedCall[]): string {
  if (!text.includes(FOOTNOTE_CALL_MARK)) return text;
  return text.replace(CALL_IN_TEXT, (_mark, index: string) => String(calls[Number(index)]?.number ?? ""));
}

/**
 * The element overrides of a page made of blocks: `components` plus headings that take their
 * id from the document's order, footnote calls numbered in the document's order, and task
 * boxes that count lines from the document's start.
 */
export function blockComponents(components: Components): Components {
  const Input = (components.input ?? "input") as ComponentType<Record<string, unknown>>;
  const Link = components.a as ComponentType<Record<string, unknown>> | undefined;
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
  function PlacedLink(props: React.ComponentProps<"a"> & ExtraProps) {
    const { calls } = useContext(BlockPlaceContext);
    const { id } = props;
    const call = id?.startsWith(MARKED_CALL) ? calls[Number(id.slice(MARKED_CALL.length))] : undefined;
    // The id is put back where it was, so that the element's attributes keep their order.
    const placed = id?.startsWith(MARKED_CALL) ? { ...props, id: call?.id, children: call ? String(call.number) : null } : props;
    if (Link) return <Link {...placed} />;
    const { node: _node, ...rest } = placed;
    return <a {...rest} />;
  }
  return {
    ...components,
    a: PlacedLink,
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
        <BlockView block={entry.block} components={components} ids={place.ids.join("\n")} calls={callsKey(place.calls)} lineOffset={place.lineOffset} />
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

/** Where a block is in the document: what its headings, footnote calls and task boxes need. */
export interface Place {
  ids: string[];
  calls: PlacedCall[];
  lineOffset: number;
}

// Heading ids in document order (the second "Intro" is "intro-1"), footnote calls numbered in
// document order (the first call of each footnote takes the next number, and each call again
// gets an id of its own), and each block's line offset. A block not rendered yet counts with the
// heading texts and calls read from its source.
export function placesOf(blocks: PageBlock[]): Place[] {
  const slugger = createHeadingSlugger();
  const numbers = new Map<string, number>();
  const counts = new Map<string, number>();
  return blocks.map(({ block, headings, calls, line }) => {
    const placed = (block?.calls ?? calls ?? []).map(([identifier, idPart]: FootnoteCall): PlacedCall => {
      let number = numbers.get(identifier);
      if (number === undefined) numbers.set(identifier, (number = numbers.size + 1));
      const count = (counts.get(identifier) ?? 0) + 1;
      counts.set(identifier, count);
      // Prefixed by the conversion to HTML, then again by the sanitising step, as on the whole page.
      return { number, id: `user-content-user-content-fnref-${idPart}${count > 1 ? `-${count}` : ""}` };
    });
    return {
      ids: (block?.headings ?? headings ?? []).map((text) => slugger.slug(withCallNumbers(text, placed))),
      calls: placed,
      lineOffset: block?.hasTasks ? line - 1 : 0,
    };
  });
}

/** The calls of a place as one string, equal for equal calls. */
export function callsKey(calls: readonly PlacedCall[]): string {
  return calls.map((call) => `${call.number} ${call.id}`).join("\n");
}

function callsOfKey(key: string): PlacedCall[] {
  if (key === "") return [];
  return key.split("\n").map((entry) => {
    const space = entry.indexOf(" ");
    return { number: Number(entry.slice(0, space)), id: entry.slice(space + 1) };
  });
}

/** One block's elements, with the ids and line offset its place in the document gives it. */
export const BlockView = memo(function BlockView({
  block,
  components,
  ids,
  calls = "",
  lineOffset,
}: {
  block: RenderedBlock;
  components: Components;
  /** The block's heading ids, joined by line breaks so that equal lists compare equal. */
  ids: string;
  /** The block's footnote calls, as {@link callsKey} writes them. */
  calls?: string;
  lineOffset: number;
}) {
  const elements = useMemo(() => elementsOf(block, components), [block, components]);
  const place = useMemo(() => ({ ids: ids === "" ? [] : ids.split("\n"), calls: callsOfKey(calls), lineOffset }), [ids, calls, lineOffset]);
  return <BlockPlaceContext.Provider value={place}>{elements}</BlockPlaceContext.Provider>;
});

function elementsOf(block: RenderedBlock, components: Components): ReactNode {
  const tree = unpackTree(block.tree);
  return toJsxRuntime(tree, { Fragment, jsx, jsxs, components, ignoreInvalidStyle: true, passKeys: true, passNode: true });
}
