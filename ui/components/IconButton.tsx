import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type ButtonHTMLAttributes,
  type CSSProperties,
  type Ref,
} from "react";
import { createPortal } from "react-dom";
import { Icon, type IconName } from "./Icon";
import { focusIsFromKeyboard, trackInputModality } from "./inputModality";
import styles from "./IconButton.module.css";

/** How long the pointer must rest on an icon button before its tooltip shows. */
export const TOOLTIP_DELAY_MS = 420;

/** Closest distance, in pixels, that the tooltip keeps from the window's edges. */
const EDGE_MARGIN = 8;

/** Inputs of {@link IconButton}; ordinary button properties pass through (except `title`:
 * the button draws its own tooltip). */
export interface IconButtonProps
  extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "children" | "title"> {
  icon: IconName;
  /** The accessible name and the tooltip text. */
  label: string;
  /** "sm": 28 px square with a 16 px icon; "md": 34 px square with an 18 px icon. */
  size?: "sm" | "md";
  /** Shows the button pressed. Leave it out for buttons that are not toggles, so they are not
   * announced as toggle buttons. */
  active?: boolean;
  tone?: "default" | "danger";
  /** Key hint shown in the tooltip and appended to the accessible name, e.g. "Ctrl/⌘ B". */
  shortcut?: string;
  ref?: Ref<HTMLButtonElement>;
}

const ICON_SIZE = { sm: 16, md: 18 } as const;

/**
 * A square button showing one icon, named by its label (and shortcut), with a tooltip below it
 * that appears after the pointer rests on it for {@link TOOLTIP_DELAY_MS} or at once on keyboard
 * focus.
 */
export function IconButton({
  icon,
  label,
  size = "md",
  active,
  tone = "default",
  shortcut,
  className,
  type = "button",
  ref,
  disabled,
  onMouseEnter,
  onMouseLeave,
  onMouseDown,
  onFocus,
  onBlur,
  ...rest
}: IconButtonProps) {
  const buttonRef = useRef<HTMLButtonElement | null>(null);
  const timer = useRef<number | undefined>(undefined);
  const [tooltipShown, setTooltipShown] = useState(false);

  useEffect(() => trackInputModality(), []);

  const cancelTimer = useCallback(() => {
    if (timer.current !== undefined) {
      window.clearTimeout(timer.current);
      timer.current = undefined;
    }
  }, []);

  const hide = useCallback(() => {
    cancelTimer();
    setTooltipShown(false);
  }, [cancelTimer]);

  useEffect(() => cancelTimer, [cancelTimer]);

  // A button that turns disabled under the pointer gets no leave event in some engines.
  useEffect(() => {
    if (disabled) hide();
  }, [disabled, hide]);

  useEffect(() => {
    if (!tooltipShown) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") hide();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [tooltipShown, hide]);

  const setRefs = useCallback(
    (node: HTMLButtonElement | null) => {
      buttonRef.current = node;
      if (typeof ref === "function") ref(node);
      else if (ref) ref.current = node;
    },
    [ref],
  );

  const classes = [styles.button, styles[size]];
  if (tone === "danger") classes.push(styles.danger);
  if (active) classes.push(styles.active);
  if (className) classes.push(className);

  return (
    <>
      <button
        {...rest}
        ref={setRefs}
        type={type}
        disabled={disabled}
        className={classes.join(" ")}
        aria-label={shortcut ? `${label} (${shortcut})` : label}
        aria-pressed={active}
        onMouseEnter={(event) => {
          onMouseEnter?.(event);
          cancelTimer();
          timer.current = window.setTimeout(() => {
            timer.current = undefined;
            setTooltipShown(true);
          }, TOOLTIP_DELAY_MS);
        }}
        onMouseLeave={(event) => {
          onMouseLeave?.(event);
          hide();
        }}
        // A press starts an action; the hint has done its job and would only cover what opens.
        onMouseDown={(event) => {
          onMouseDown?.(event);
          hide();
        }}
        onFocus={(event) => {
          onFocus?.(event);
          if (focusIsFromKeyboard()) {
            cancelTimer();
            setTooltipShown(true);
          }
        }}
        onBlur={(event) => {
          onBlur?.(event);
          hide();
        }}
      >
        <Icon name={icon} size={ICON_SIZE[size]} />
      </button>
      {tooltipShown && buttonRef.current && (
        <Tooltip anchor={buttonRef.current} label={label} shortcut={shortcut} />
      )}
    </>
  );
}

interface TooltipPlacement {
  left: number;
  top: number;
  arrowX: number;
  above: boolean;
}

/**
 * The hint of one icon button, centred below it in the window's coordinates. It is measured
 * before it is painted so it can be kept inside the window: moved sideways near an edge (the
 * arrow keeps pointing at the button) and turned above the button near the bottom edge.
 */
function Tooltip({
  anchor,
  label,
  shortcut,
}: {
  anchor: HTMLElement;
  label: string;
  shortcut: string | undefined;
}) {
  const tipRef = useRef<HTMLDivElement>(null);
  const [placement, setPlacement] = useState<TooltipPlacement | null>(null);

  useLayoutEffect(() => {
    const tip = tipRef.current;
    if (!tip) return;
    const a = anchor.getBoundingClientRect();
    const t = tip.getBoundingClientRect();
    const centre = a.left + a.width / 2;
    const maxLeft = window.innerWidth - EDGE_MARGIN - t.width;
    const left = Math.max(EDGE_MARGIN, Math.min(centre - t.width / 2, maxLeft));
    const fitsBelow = a.bottom + 2 * EDGE_MARGIN + t.height <= window.innerHeight;
    const above = !fitsBelow && a.top - 2 * EDGE_MARGIN - t.height >= 0;
    setPlacement({ left, top: above ? a.top : a.bottom, arrowX: centre - left, above });
  }, [anchor, label, shortcut]);

  const style: CSSProperties & Record<"--arrow-x", string> = placement
    ? { left: placement.left, top: placement.top, "--arrow-x": `${placement.arrowX}px` }
    : { left: 0, top: 0, visibility: "hidden", "--arrow-x": "50%" };

  return createPortal(
    <div
      ref={tipRef}
      role="tooltip"
      className={`${styles.tooltip} ${placement?.above ? styles.above : styles.below}`}
      style={style}
    >
      <span className={styles.tooltipText}>
        {label}
        {shortcut && <span className={styles.shortcut}>{`  ${shortcut}`}</span>}
      </span>
    </div>,
    document.body,
  );
}
