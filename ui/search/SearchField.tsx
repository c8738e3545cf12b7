import type { ChangeEvent } from "react";
import { Icon, type IconName } from "../components";
import styles from "./SearchPanel.module.css";

/** Inputs of {@link SearchField}. */
export interface SearchFieldProps {
  icon: IconName;
  /** The placeholder, which is also the field's accessible name. */
  label: string;
  value: string;
  onChange: (value: string) => void;
}

/** A one-line text field with a leading icon and no spell checking. */
export function SearchField({ icon, label, value, onChange }: SearchFieldProps) {
  return (
    <label className={styles.field}>
      <Icon name={icon} size={14} className={styles.fieldIcon} />
      <input
        className={styles.input}
        type="text"
        value={value}
        onChange={(event: ChangeEvent<HTMLInputElement>) => onChange(event.target.value)}
        placeholder={label}
        aria-label={label}
        spellCheck={false}
      />
    </label>
  );
}
