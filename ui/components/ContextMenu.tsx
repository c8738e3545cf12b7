import { useEffect, useLayoutEffect, useRef, useState, type KeyboardEvent } from "react";
import { createPortal, flushSync } from "react-dom";
import { Icon, type IconName } from "./Icon";
import styles from "./ContextMenu.module.css";

/** One entry of a {@link ContextMenu}. */
export interface ContextMenuItem {
  label: string;
  icon?: IconName;
  /** Runs after the menu has asked to close. */
  onSelect: () => void;
  /** Dimmed and not choosable. */
  disabled?: boolean;
  /** Drawn in the danger colour, for destructive entries. */
  danger?: boolean;
}

/** Inputs of {@link ContextMenu}. */
export interface ContextMenuProps {
  /** Where the menu opens, in window pixels (usually the pointer position). */
  x: number;
  y: number;
  /** "end" puts the menu's right edge at `x` instead of its left edge, as under a button at a row's end. */
  align?: "start" | "end";
  items: readonly ContextMenuItem[];
  /** Asked for on an outside press, on Escape, when the window loses focus and before an item runs. */
  onClose: () => void;
  /**
   * The button that toggles the menu, if any: presses on it are left to its own click, which
   * would otherwise open the menu again right after the press closed it.
   */
  opener?: HTMLElement | null;
}

/** Smallest gap, in pixels, between the menu and the window's right and bottom edges. */
export const MENU_EDGE_MARGIN = 8;

/**
 * A floating menu at a window position. It is measured before it is painted and shifted left
 * and up as far as needed to stay {@link MENU_EDGE_MARGIN} px inside the window; the owner
 * renders it while it is open and removes it when `onClose` is called.
 */
export function ContextMenu({ x, y, align = "start", items, onClose, opener }: ContextMenuProps) {
  const menuRef = useRef<HTMLDivElement>(null);
  const [position, setPosition] = useState<{ left: number; top: number } | null>(null);
  const onCloseRef = useRef(onClose);
  const openerRef = useRef(opener);
  useLayoutEffect(() => {
    onCloseRef.current = onClose;
    openerRef.current = opener;
  });

  useLayoutEffect(() => {
    const menu = menuRef.current;
    if (!menu) return;
    // Layout size, not getBoundingClientRect: the opening animation scales the menu, and the
    // transformed box would be measured too small.
    const width = menu.offsetWidth;
    const height = menu.offsetHeight;
    const maxLeft = window.innerWidth - MENU_EDGE_MARGIN - width;
    const maxTop = window.innerHeight - MENU_EDGE_MARGIN - height;
    // Shifted only when needed, and never past the opposite margin when the menu is larger
    // than the room there is.
    const wanted = align === "end" ? Math.max(MENU_EDGE_MARGIN, x - width) : x;
    const left = wanted > maxLeft ? Math.max(MENU_EDGE_MARGIN, maxLeft) : wanted;
    const top = y > maxTop ? Math.max(MENU_EDGE_MARGIN, maxTop) : y;
    setPosition({ left, top });
  }, [x, y, align, items]);

  useEffect(() => {
    const menu = menuRef.current;
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    menu?.focus();

    const close = () => onCloseRef.current();
    const onPress = (event: MouseEvent) => {
      const target = event.target instanceof Node ? event.target : null;
      if (target && (menu?.contains(target) || openerRef.current?.contains(target))) return;
      close();
    };
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    // Capture phase: a press is seen even where a component stops its propagation.
    document.addEventListener("mousedown", onPress, true);
    document.addEventListener("keydown", onKey);
    window.addEventListener("blur", close);
    return () => {
      document.removeEventListener("mousedown", onPress, true);
      document.removeEventListener("keydown", onKey);
      window.removeEventListener("blur", close);
      // Give focus back only if nothing else (a dialog, the editor) has taken it meanwhile.
      const active = document.activeElement;
      if (previous?.isConnected && (!active || active === document.body || menu?.contains(active))) {
        previous.focus();
      }
    };
  }, []);

  const choose = (item: ContextMenuItem) => {
    if (item.disabled) return;
    // Off the page before the action starts: printing and native dialogs would otherwise show
    // the menu still open behind them.
    flushSync(onClose);
    item.onSelect();
  };

  const moveFocus = (event: KeyboardEvent<HTMLDivElement>) => {
    const enabled = Array.from(
      menuRef.current?.querySelectorAll<HTMLButtonElement>('[role="menuitem"]:not(:disabled)') ??
        [],
    );
    if (enabled.length === 0) return;
    const current = enabled.indexOf(document.activeElement as HTMLButtonElement);
    let next: number;
    switch (event.key) {
      case "ArrowDown":
        next = current < 0 ? 0 : (current + 1) % enabled.length;
        break;
      case "ArrowUp":
        next = current < 0 ? enabled.length - 1 : (current - 1 + enabled.length) % enabled.length;
        break;
      case "Home":
        next = 0;
        break;
      case "End":
        next = enabled.length - 1;
        break;
      default:
        return;
    }
    event.preventDefault();
    enabled[next].focus();
  };

  const withIcons = items.some((item) => item.icon);

  return createPortal(
    <div
      ref={menuRef}
      role="menu"
      aria-orientation="vertical"
      tabIndex={-1}
      className={styles.menu}
      style={
        position
          ? { left: position.left, top: position.top }
          : { left: x, top: y, visibility: "hidden" }
      }
      onKeyDown={moveFocus}
      onContextMenu={(event) => event.preventDefault()}
    >
      {items.map((item, index) => (
        <button
          key={`${index}:${item.label}`}
          type="button"
          role="menuitem"
          disabled={item.disabled}
          className={item.danger ? `${styles.item} ${styles.danger}` : styles.item}
          onClick={() => choose(item)}
        >
          {item.icon ? (
            <Icon name={item.icon} size={15} className={styles.icon} />
          ) : (
            withIcons && <span className={styles.iconSpace} aria-hidden="true" />
          )}
          <span className={styles.label}>{item.label}</span>
        </button>
      ))}
    </div>,
    document.body,
  );
}
