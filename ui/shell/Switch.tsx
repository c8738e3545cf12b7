import styles from "./Switch.module.css";

/** Inputs of {@link Switch}. */
export interface SwitchProps {
  /** Whether the switch is on. */
  checked: boolean;
  /** Called with the flipped value when pressed. */
  onChange: (checked: boolean) => void;
  /** Accessible name. */
  label: string;
  /** Names an element that describes the switch further. */
  describedBy?: string;
}

/** An on/off switch: a pill whose thumb slides right and whose track takes the accent when on. */
export function Switch({ checked, onChange, label, describedBy }: SwitchProps) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={checked}
      aria-label={label}
      aria-describedby={describedBy}
      className={checked ? `${styles.track} ${styles.on}` : styles.track}
      onClick={() => onChange(!checked)}
    >
      <span className={styles.thumb} aria-hidden="true" />
    </button>
  );
}
