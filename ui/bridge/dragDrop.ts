import { listen } from "./host";

/** A native drag-and-drop event on the window; paths are absolute file-system paths. */
export type DragDropEvent =
  | { type: "enter"; paths: string[] }
  | { type: "over" }
  | { type: "leave" }
  | { type: "drop"; paths: string[] };

function pathsOf(payload: { paths?: unknown }): string[] {
  return Array.isArray(payload.paths) ? payload.paths.filter((p): p is string => typeof p === "string") : [];
}

function toDragDropEvent(payload: unknown): DragDropEvent | null {
  if (typeof payload !== "object" || payload === null) return null;
  const raw = payload as { type?: unknown; paths?: unknown };
  switch (raw.type) {
    case "enter":
    case "drop":
      return { type: raw.type, paths: pathsOf(raw) };
    case "over":
    case "leave":
      return { type: raw.type };
    default:
      return null;
  }
}

/**
 * Subscribes `callback` to native drag-and-drop events on the window ("enter" and "drop" with
 * their paths, "over", "leave"); resolves with the function that ends the subscription.
 */
export function onDragDrop(callback: (event: DragDropEvent) => void): Promise<() => void> {
  return listen("drag-drop", (payload) => {
    const event = toDragDropEvent(payload);
    if (event) callback(event);
  });
}
