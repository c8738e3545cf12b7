import type { RenderUpdate } from "./blockSession";

/** A request to the rendering worker. */
export type RenderRequest =
  | { type: "render"; session: number; generation: number; text: string }
  | TextEdit
  /** Renders the blocks of the page of `generation` from index `from` up to `to` (a long text). */
  | { type: "want"; session: number; generation: number; from: number; to: number }
  | { type: "close"; session: number };

/**
 * A change of the session's last text: `remove` units from `at` replaced by `insert`. Typing into
 * a long document sends these rather than the whole text, whose copy would cost the page's
 * thread more than the keystroke itself.
 */
export interface TextEdit {
  type: "edit";
  session: number;
  generation: number;
  at: number;
  remove: number;
  insert: string;
}

/** The text `edit` makes of `text`. */
export function applyEdit(text: string, edit: Pick<TextEdit, "at" | "remove" | "insert">): string {
  return text.slice(0, edit.at) + edit.insert + text.slice(edit.at + edit.remove);
}

/**
 * The newest text of each session, as the requests a renderer receives leave it: a render
 * request replaces it, an edit changes it.
 */
export class SessionTexts {
  private texts = new Map<number, string>();
  /** The text of `request`'s session once the request is applied. */
  apply(request: Extract<RenderRequest, { type: "render" | "edit" }>): string {
    const text = request.type === "edit" ? applyEdit(this.texts.get(request.session) ?? "", request) : request.text;
    this.texts.set(request.session, text);
    return text;
  }
  delete(session: number): void {
    this.texts.delete(session);
  }
}

/**
 * The worker's first message, once its code is loaded: loading it can take seconds on a busy
 * machine, and that must not count as a block taking too long.
 */
export const WORKER_READY = "ready";

/** A message from the rendering worker: an update of one page. */
export interface RenderReply {
  session: number;
  update: RenderUpdate;
}

/** A rendered block, ready to become page elements. */
export interface RenderedBlock {
  /**
   * The block's tree (a hast root, without source positions) in the packed form of `packTree`:
   * a page keeps the renderings of every block, and as text they take a fraction of the memory
   * of the objects.
   */
  tree: string;
  /**
   * The text of each heading that takes its id from its text, in order. Their ids depend on the
   * headings before them in the document, so the block carries the placeholder
   * {@link HEADING_ID_MARK} followed by the heading's index instead, and the page fills in the
   * real id.
   */
  headings: string[];
  /**
   * Whether the block holds task boxes whose `data-line` counts from the block's first line (the
   * footnote section's count from the document's start).
   */
  hasTasks: boolean;
  /** The block holds only front matter or definitions: it adds nothing to the page. */
  silent: boolean;
  /**
   * The block's footnote calls, in order. A call's number and id depend on the calls before it
   * in the document, so its link carries {@link FOOTNOTE_CALL_MARK} and the call's index as id,
   * and the same between two marks as text; the page fills in the real ones.
   */
  calls?: FootnoteCall[];
}

/**
 * A footnote call: the footnote's identifier (the same for every spelling of its label), and the
 * part of the call's id that names the footnote.
 */
export type FootnoteCall = [identifier: string, idPart: string];

/** Starts the id of a heading whose id is still to be assigned. Never typed by a person. */
export const HEADING_ID_MARK = "\uE000";

/** Marks a footnote call whose number and id are still to be assigned. Never typed by a person. */
export const FOOTNOTE_CALL_MARK = "\uE001";

