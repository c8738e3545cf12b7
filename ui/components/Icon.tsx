import type { CSSProperties } from "react";
import { iconShape, type IconName } from "./icons";
import styles from "./Icon.module.css";

export { ICON_NAMES, type IconName } from "./icons";

/** Inputs of {@link Icon}. */
export interface IconProps {
  name: IconName;
  /** Width and height in CSS pixels. */
  size?: number;
  className?: string;
  /** Line width in grid units of the 24 × 24 drawing. */
  strokeWidth?: number;
  /** Fills the shapes in the current colour as well as stroking them. */
  filled?: boolean;
  style?: CSSProperties;
  /** Makes the icon an image with this accessible name and tooltip; without it the icon is decorative. */
  title?: string;
}

/**
 * One icon of the set, drawn in the current text colour. Decorative (hidden from assistive
 * technology) unless it has a title; never focusable.
 */
export function Icon({
  name,
  size = 18,
  className,
  strokeWidth = 1.8,
  filled = false,
  style,
  title,
}: IconProps) {
  const labelled = title !== undefined && title !== "";
  return (
    <svg
      xmlns="http://www.w3.org/2000/svg"
      viewBox="0 0 24 24"
      width={size}
      height={size}
      fill={filled ? "currentColor" : "none"}
      stroke="currentColor"
      strokeWidth={strokeWidth}
      strokeLinecap="round"
      strokeLinejoin="round"
      className={className ? `${styles.icon} ${className}` : styles.icon}
      style={style}
      focusable="false"
      data-icon={name}
      {...(labelled ? { role: "img", "aria-label": title } : { "aria-hidden": true })}
    >
      {labelled && <title>{title}</title>}
      {iconShape(name)}
    </svg>
  );
}
