import styles from "./ProgressRing.module.css";

const RADIUS = 6;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

/** Inputs of {@link ProgressRing}. */
export interface ProgressRingProps {
  /** 0 to 100. */
  percent: number;
  /** Draws the arc in the success colour. */
  reached: boolean;
}

/**
 * A 16 × 16 ring: a full track and an arc over `percent` of the circle, starting at the top and
 * running clockwise. Decorative; the control that holds it carries the words.
 */
export function ProgressRing({ percent, reached }: ProgressRingProps) {
  // A round cap draws a dot even for an arc of length 0, so an empty ring hides its arc.
  const arcClass = [styles.arc, reached ? styles.reached : "", percent <= 0 ? styles.none : ""].join(" ").trim();
  return (
    <svg className={styles.ring} width="16" height="16" viewBox="0 0 16 16" aria-hidden="true" focusable="false">
      <circle className={styles.track} cx="8" cy="8" r={RADIUS} fill="none" strokeWidth="2" />
      <circle
        className={arcClass}
        cx="8"
        cy="8"
        r={RADIUS}
        fill="none"
        strokeWidth="2"
        strokeLinecap="round"
        strokeDasharray={CIRCUMFERENCE}
        strokeDashoffset={CIRCUMFERENCE * (1 - percent / 100)}
        // A circle's stroke starts at three o'clock and runs clockwise; turned back a quarter,
        // it starts at the top.
        transform="rotate(-90 8 8)"
        data-percent={percent}
      />
    </svg>
  );
}
