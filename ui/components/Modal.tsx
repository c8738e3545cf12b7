import { useEffect, useId, useLayoutEffect, useRef, type KeyboardEvent, type ReactNode } from "react";
import { createPortal } from "react-dom";
import styles from "./Modal.module.css";

/** Inputs of {@link Modal}. */
export interface ModalProps {
  open: boolean;
  /** The heading and the dialog's accessible name. */
  title: string;
  /** Called for Escape and for a press on the dimmed overlay; the owner decides to close. */
  onClose: () => void;
  children?: ReactNode;
  /** Controls shown right-aligned under the body, above a divider. */
  footer?: ReactNode;
  /** Maximum panel width in pixels. */
  maxWidth?: number;
  /** Extra class for the body, for dialogs that lay out their own columns. */
  bodyClassName?: string;
}

const FOCUSABLE =
  'a[href], button:not(:disabled), input:not(:disabled), select:not(:disabled), textarea:not(:disabled), [tabindex]:not([tabindex="-1"])';

/**
 * A modal dialog over a dimmed overlay. While open it holds the keyboard focus (moved to the
 * panel on open, kept inside by Tab, given back on close) and asks its owner to close on Escape
 * anywhere in the page or on a press on the overlay outside the panel.
 */
export function Modal({
  open,
  title,
  onClose,
  children,
  footer,
  maxWidth = 440,
  bodyClassName,
}: ModalProps) {
  const titleId = useId();
  const panelRef = useRef<HTMLDivElement>(null);
  const onCloseRef = useRef(onClose);
  useLayoutEffect(() => {
    onCloseRef.current = onClose;
  });

  useEffect(() => {
    if (!open) return;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const panel = panelRef.current;
    // A field that focused itself on mount (autoFocus) keeps the focus.
    if (panel && !panel.contains(document.activeElement)) panel.focus();

    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key === "Escape") onCloseRef.current();
    };
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("keydown", onKey);
      if (previous?.isConnected) previous.focus();
    };
  }, [open]);

  if (!open) return null;

  const keepTabInside = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "Tab") return;
    const panel = panelRef.current;
    if (!panel) return;
    const focusable = Array.from(panel.querySelectorAll<HTMLElement>(FOCUSABLE));
    if (focusable.length === 0) {
      event.preventDefault();
      return;
    }
    const first = focusable[0];
    const last = focusable[focusable.length - 1];
    const active = document.activeElement;
    if (event.shiftKey && (active === first || active === panel)) {
      event.preventDefault();
      last.focus();
    } else if (!event.shiftKey && active === last) {
      event.preventDefault();
      first.focus();
    }
  };

  return createPortal(
    <div
      className={styles.overlay}
      onMouseDown={(event) => {
        // Only a press on the overlay itself: presses inside the panel bubble up to here too.
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={panelRef}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        className={styles.panel}
        style={{ maxWidth }}
        onKeyDown={keepTabInside}
      >
        <h2 id={titleId} className={styles.title}>
          {title}
        </h2>
        <div className={bodyClassName ? `${styles.body} ${bodyClassName}` : styles.body}>
          {children}
        </div>
        {footer !== undefined && footer !== null && <div className={styles.footer}>{footer}</div>}
      </div>
    </div>,
    document.body,
  );
}
