import { useEffect, useLayoutEffect, useRef } from "react";
import { createPortal } from "react-dom";
import { text } from "../text/catalogue";
import { Icon } from "./Icon";
import { IconButton } from "./IconButton";
import styles from "./Toast.module.css";

/** How long a toast message stays before it dismisses itself. */
export const TOAST_DURATION_MS = 5000;

/** Inputs of {@link Toast}. */
export interface ToastProps {
  /** The message to show; null or empty shows nothing. The owner holds it. */
  message: string | null;
  /** Called by the dismiss button and when the duration has passed. */
  onDismiss: () => void;
  /** Milliseconds a message stays. */
  duration?: number;
  /**
   * Which raising of the message this is. The owner changes it when the same text is raised
   * again, which shows the message anew: announced again and kept for the whole duration again.
   */
  raised?: number;
}

/**
 * The error toast near the bottom of the window. It only times the message it shows: a
 * different message, or the same one raised again (a new `raised`), replaces the visible one
 * and starts the duration again; there is no queue.
 */
export function Toast({ message, onDismiss, duration = TOAST_DURATION_MS, raised }: ToastProps) {
  const onDismissRef = useRef(onDismiss);
  useLayoutEffect(() => {
    onDismissRef.current = onDismiss;
  });

  useEffect(() => {
    if (!message) return;
    const timer = window.setTimeout(() => onDismissRef.current(), duration);
    return () => window.clearTimeout(timer);
  }, [message, duration, raised]);

  if (!message) return null;

  return createPortal(
    // Keyed by the message and its raising, so a replacement is a new alert: announced again and
    // sliding in anew.
    <div key={`${raised ?? ""}:${message}`} role="alert" className={styles.toast}>
      <Icon name="alert" size={18} className={styles.icon} />
      <span className={styles.message}>{message}</span>
      <IconButton icon="close" label={text.actions.cancel} size="sm" onClick={onDismiss} />
    </div>,
    document.body,
  );
}
