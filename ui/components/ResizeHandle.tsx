import { useRef, useState, type PointerEvent } from "react";
import styles from "./ResizeHandle.module.css";

/** Inputs of {@link ResizeHandle}. */
export interface ResizeHandleProps {
  /** Receives each non-zero pixel difference of the pointer while dragging; the owner clamps. */
  onResize: (delta: number) => void;
  /** "vertical": a 6 px wide strip between columns; "horizontal": a 6 px high strip between rows. */
  orientation?: "vertical" | "horizontal";
  /** Accessible name of the separator. */
  label: string;
  className?: string;
}

/**
 * A draggable separator between two panes. It captures the pointer on press so the drag keeps
 * going over other panes and iframes, and reports movement as differences, never positions.
 */
export function ResizeHandle({
  onResize,
  orientation = "vertical",
  label,
  className,
}: ResizeHandleProps) {
  const last = useRef<number | null>(null);
  const [dragging, setDragging] = useState(false);

  const coordinate = (event: PointerEvent<HTMLDivElement>) =>
    orientation === "vertical" ? event.clientX : event.clientY;

  const end = (event: PointerEvent<HTMLDivElement>) => {
    if (last.current === null) return;
    last.current = null;
    setDragging(false);
    if (event.currentTarget.hasPointerCapture?.(event.pointerId)) {
      event.currentTarget.releasePointerCapture(event.pointerId);
    }
  };

  const classes = [styles.handle, styles[orientation]];
  if (dragging) classes.push(styles.dragging);
  if (className) classes.push(className);

  return (
    <div
      role="separator"
      aria-orientation={orientation}
      aria-label={label}
      className={classes.join(" ")}
      onPointerDown={(event) => {
        if (event.button !== 0) return;
        // Keeps the press from starting a text selection in the panes on either side.
        event.preventDefault();
        event.currentTarget.setPointerCapture?.(event.pointerId);
        last.current = coordinate(event);
        setDragging(true);
      }}
      onPointerMove={(event) => {
        if (last.current === null) return;
        const position = coordinate(event);
        const delta = position - last.current;
        if (delta === 0) return;
        last.current = position;
        onResize(delta);
      }}
      onPointerUp={end}
      onPointerCancel={end}
      onLostPointerCapture={end}
    />
  );
}
