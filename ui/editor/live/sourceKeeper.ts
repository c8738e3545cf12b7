// The live editor writes the whole document back in its own Markdown, and on the way it rewrites
// what it cannot hold: a one-line display formula becomes inline math, reference links become
// inline links, task lists lose their blank lines, a fence loses the words after its language,
// an image loses its description. Only what the person changed may change. So the editor's
// writing after an edit is compared, block by block, with its writing of the starting text:
// blocks it still writes the same way were not touched and keep their original source; a
// touched block gets the person's change applied to its original source where the change can
// be placed there with the same result, and the editor's writing of it otherwise.
import { blockSource, meaningOf, parseBlocks, reparseBlocks, type MarkdownBlocks } from "./markdownBlocks";
import { matchSequences } from "./sequenceDiff";
import { spliceChange } from "./spliceChange";

/**
 * Blocks of the original standing for blocks of the editor's first writing: one for one, or a
 * run for a run when the editor split or merged them. `oFrom` is -1 for a block the editor wrote
 * from nothing of the original.
 */
interface Unit {
  oFrom: number;
  oTo: number;
  bFrom: number;
  bTo: number;
}

/** A stretch of the output: blocks `from`..`to` of one text, possibly changed. */
interface Piece {
  source: MarkdownBlocks;
  from: number;
  to: number;
  text: string;
}

/**
 * Returns a function that turns the editor's writing of the document (`edited`) into the text
 * to keep: `original` wherever the editor's writing still equals `baseline`, its writing of the
 * starting text, and the person's changes elsewhere. `edited === baseline` gives `original`.
 */
export function createSourceKeeper(original: string, baseline: string): (edited: string) => string {
  // Reading both texts is done on the first edit: a visit that changes nothing costs nothing.
  let keep: ((edited: string) => string) | undefined;
  return (edited) => {
    if (edited === baseline) return original;
    keep ??= prepareKeeper(original, baseline);
    return keep(edited);
  };
}

function prepareKeeper(original: string, baseline: string): (edited: string) => string {
  const o = parseBlocks(original);
  const b = parseBlocks(baseline);
  const units = pairBlocks(o, b);
  // Blocks of the original that the editor does not write at all (link definitions, anything it
  // drops) are kept wherever they stood, also when the blocks around them are edited.
  const kept = new Uint8Array(o.blocks.length).fill(1);
  for (const unit of units) if (unit.oFrom >= 0) kept.fill(0, unit.oFrom, unit.oTo);
  o.blocks.forEach((block, index) => {
    if (block.node.type === "definition") kept[index] = 1;
  });
  const baselineSources = b.blocks.map((_, index) => blockSource(b, index));
  // A reference is only a link where its definition is in the same text.
  const definitions = o.blocks
    .map((block, index) => (block.node.type === "definition" ? blockSource(o, index) : ""))
    .filter((source) => source !== "")
    .join("\n");

  // The previous report's blocks: the next edited text differs from it only where the person
  // typed since, so only that part is parsed again.
  let lastEdited = b;
  return (edited) => {
    const n = reparseBlocks(lastEdited, edited);
    lastEdited = n;
    const editedSources = n.blocks.map((_, index) => blockSource(n, index));
    const nOfB = new Int32Array(b.blocks.length).fill(-1);
    for (const [j, k] of matchSequences(baselineSources, editedSources)) nOfB[j] = k;

    const pieces: Piece[] = [];
    let nextO = 0;
    let nextN = 0;
    /** Keeps the original's unwritten blocks before `index` and moves past them. */
    const keepUpTo = (index: number) => {
      for (; nextO < index; nextO++) if (kept[nextO]) pieces.push(piece(o, nextO, nextO + 1));
    };
    let touched: Unit[] = [];
    const flush = (nTo: number) => {
      writeChange(touched, nextN, nTo);
      touched = [];
      nextN = nTo;
    };
    const writeChange = (changed: Unit[], nFrom: number, nTo: number) => {
      const withOriginal = changed.filter((unit) => unit.oFrom >= 0);
      if (withOriginal.length > 0) {
        const oFrom = withOriginal[0]!.oFrom;
        const oTo = withOriginal[withOriginal.length - 1]!.oTo;
        keepUpTo(oFrom);
        if (nTo > nFrom) {
          const bFrom = changed[0]!.bFrom;
          const bTo = changed[changed.length - 1]!.bTo;
          const originalSpan = span(o, oFrom, oTo);
          const baselineSpan = span(b, bFrom, bTo);
          const editedSpan = span(n, nFrom, nTo);
          const spliced = spliceChange(originalSpan, baselineSpan, editedSpan);
          // The carried change must mean what the editor's writing means, unless the editor had
          // already changed the meaning of these blocks: then its writing is no measure, and the
          // change is trusted to the place its surrounding text identified.
          if (
            spliced !== null &&
            (sameMeaning(spliced, editedSpan, definitions) || !sameMeaning(originalSpan, baselineSpan, definitions))
          ) {
            pieces.push({ source: o, from: oFrom, to: oTo, text: spliced });
            nextO = oTo;
            return;
          }
        }
        for (let index = oFrom; index < oTo; index++) if (kept[index]) pieces.push(piece(o, index, index + 1));
        nextO = oTo;
      }
      for (let k = nFrom; k < nTo; k++) pieces.push(piece(n, k, k + 1));
    };

    for (const unit of units) {
      const nFrom = nOfB[unit.bFrom]!;
      let untouched = nFrom >= nextN;
      for (let j = unit.bFrom; untouched && j < unit.bTo; j++) untouched = nOfB[j] === nFrom + (j - unit.bFrom);
      if (!untouched) {
        touched.push(unit);
        continue;
      }
      flush(nFrom);
      const nTo = nFrom + (unit.bTo - unit.bFrom);
      if (unit.oFrom >= 0) {
        keepUpTo(unit.oFrom);
        pieces.push(piece(o, unit.oFrom, unit.oTo));
        nextO = unit.oTo;
      } else {
        pieces.push(piece(n, nFrom, nTo));
      }
      nextN = nTo;
    }
    flush(n.blocks.length);
    keepUpTo(o.blocks.length);
    return join(pieces, edited);
  };
}

/**
 * Lines up the original's blocks with the editor's writing of them, by what they render as. Link
 * definitions are left out: the editor never writes them, and they stay where they are.
 */
function pairBlocks(o: MarkdownBlocks, b: MarkdownBlocks): Unit[] {
  const written = o.blocks.flatMap((block, index) => (block.node.type === "definition" ? [] : [index]));
  const oMeanings = written.map((index) => meaningOf(o.blocks[index]!.node, o.definitions));
  const bMeanings = b.blocks.map((block) => meaningOf(block.node, o.definitions));
  const units: Unit[] = [];
  // Positions in `written` (the original's blocks) and in the editor's blocks.
  let i = 0;
  let j = 0;
  const unit = (iFrom: number, iTo: number, bFrom: number, bTo: number): Unit =>
    iFrom === iTo
      ? { oFrom: -1, oTo: -1, bFrom, bTo }
      : { oFrom: written[iFrom]!, oTo: written[iTo - 1]! + 1, bFrom, bTo };
  const gap = (iTo: number, jTo: number) => {
    const oCount = iTo - i;
    const bCount = jTo - j;
    if (bCount === 0) return;
    if (oCount === 0) {
      for (let step = 0; step < bCount; step++) units.push(unit(i, i, j + step, j + step + 1));
    } else if (oCount === bCount) {
      // Written differently but standing in the same place: the editor's version of that block.
      for (let step = 0; step < bCount; step++) units.push(unit(i + step, i + step + 1, j + step, j + step + 1));
    } else {
      units.push(unit(i, iTo, j, jTo));
    }
  };
  for (const [iMatch, jMatch] of matchSequences(oMeanings, bMeanings)) {
    gap(iMatch, jMatch);
    units.push(unit(iMatch, iMatch + 1, jMatch, jMatch + 1));
    i = iMatch + 1;
    j = jMatch + 1;
  }
  gap(written.length, b.blocks.length);
  return units;
}

function piece(source: MarkdownBlocks, from: number, to: number): Piece {
  return { source, from, to, text: span(source, from, to) };
}

/** The source of blocks `from`..`to` with what stands between them. */
function span(source: MarkdownBlocks, from: number, to: number): string {
  return source.text.slice(source.blocks[from]!.start, source.blocks[to - 1]!.end);
}

/** Whether two texts render alike, read with the original's link definitions after them. */
function sameMeaning(a: string, b: string, definitions: string): boolean {
  const meanings = (text: string) => {
    const parsed = parseBlocks(`${text}\n\n${definitions}`);
    return parsed.blocks
      .filter((block) => block.node.type !== "definition")
      .map((block) => meaningOf(block.node, parsed.definitions))
      .join("\n");
  };
  return meanings(a) === meanings(b);
}

/**
 * Joins the pieces: neighbours that were neighbours in their own text keep what stood between
 * them there (blank lines, so that source line numbers stay); others are set apart by a blank line.
 */
function join(pieces: Piece[], edited: string): string {
  if (pieces.length === 0) return edited;
  const first = pieces[0]!;
  const last = pieces[pieces.length - 1]!;
  let text = first.from === 0 ? first.source.text.slice(0, first.source.blocks[0]!.start) : "";
  pieces.forEach((current, index) => {
    const previous = pieces[index - 1];
    if (previous) {
      const adjacent = previous.source === current.source && previous.to === current.from;
      text += adjacent
        ? current.source.text.slice(current.source.blocks[previous.to - 1]!.end, current.source.blocks[current.from]!.start)
        : "\n\n";
    }
    text += current.text;
  });
  const blocks = last.source.blocks;
  return text + (last.to === blocks.length ? last.source.text.slice(blocks[blocks.length - 1]!.end) : "\n");
}
