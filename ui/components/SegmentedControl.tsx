import { useRef, type KeyboardEvent } from "react";
import { Icon, type IconName } from "./Icon";
import styles from "./SegmentedControl.module.css";

/** One segment of a {@link SegmentedControl}. */
export interface SegmentOption<T extends string> {
  value: T;
  /** Shown in the segment and as its tooltip. */
  label: string;
  icon?: IconName;
}

/** Inputs of {@link SegmentedControl}. */
export interface SegmentedControlProps<T extends string> {
  options: readonly SegmentOption<T>[];
  /** The selected value; a value that no option has leaves every segment unchecked. */
  value: T;
  onChange: (value: T) => void;
  /** Accessible name of the group. */
  label: string;
  /** Segments 24 px ("sm") or 28 px ("md") high. */
  size?: "sm" | "md";
  className?: string;
}

const ICON_SIZE = { sm: 15, md: 16 } as const;

/**
 * A row of mutually exclusive segments, announced as a radio group. Only the checked segment is
 * in the tab order; the arrow keys, Home and End choose a neighbour as radio groups do.
 */
export function SegmentedControl<T extends string>({
  options,
  value,
  onChange,
  label,
  size = "md",
  className,
}: SegmentedControlProps<T>) {
  const segments = useRef<(HTMLButtonElement | null)[]>([]);
  const checkedIndex = options.findIndex((option) => option.value === value);
  const focusableIndex = checkedIndex >= 0 ? checkedIndex : 0;

  const choose = (index: number) => {
    onChange(options[index].value);
    segments.current[index]?.focus();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const count = options.length;
    if (count === 0) return;
    const current = segments.current.findIndex((node) => node === document.activeElement);
    const from = current >= 0 ? current : focusableIndex;
    let next: number;
    switch (event.key) {
      case "ArrowRight":
      case "ArrowDown":
        next = (from + 1) % count;
        break;
      case "ArrowLeft":
      case "ArrowUp":
        next = (from - 1 + count) % count;
        break;
      case "Home":
        next = 0;
        break;
      case "End":
        next = count - 1;
        break;
      default:
        return;
    }
    event.preventDefault();
    choose(next);
  };

  return (
    <div
      role="radiogroup"
      aria-label={label}
      className={[styles.group, styles[size], className].filter(Boolean).join(" ")}
      onKeyDown={onKeyDown}
    >
      {options.map((option, index) => {
        const checked = index === checkedIndex;
        return (
          <button
            key={option.value}
            ref={(node) => {
              segments.current[index] = node;
            }}
            type="button"
            role="radio"
            aria-checked={checked}
            tabIndex={index === focusableIndex ? 0 : -1}
            title={option.label}
            className={checked ? `${styles.segment} ${styles.checked}` : styles.segment}
            onClick={() => onChange(option.value)}
          >
            {option.icon && <Icon name={option.icon} size={ICON_SIZE[size]} />}
            <span className={styles.label}>{option.label}</span>
          </button>
        );
      })}
    </div>
  );
}
