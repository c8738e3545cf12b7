import { isDirty, type DocumentRecord, type DocumentState } from "../stores/documentStore";

// Each selector answers one plain value, so a view that uses it renders again only when that
// value changes, not whenever some record of the store is replaced.

function active(state: DocumentState): DocumentRecord | undefined {
  return state.documents.find((record) => record.id === state.activeId);
}

/** The active document's text, or null without an active document. */
export function activeContent(state: DocumentState): string | null {
  return active(state)?.content ?? null;
}

/** The active document's path, or null while it is untitled or there is none. */
export function activePath(state: DocumentState): string | null {
  return active(state)?.path ?? null;
}

/** Whether the active document differs from its file; false without an active document. */
export function activeIsDirty(state: DocumentState): boolean {
  const record = active(state);
  return record !== undefined && isDirty(record);
}
