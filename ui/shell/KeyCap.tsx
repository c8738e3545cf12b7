import styles from "./KeyCap.module.css";

/** Keys to press, shown as a small monospaced key cap. */
export function KeyCap({ keys }: { keys: string }) {
  return <kbd className={styles.keyCap}>{keys}</kbd>;
}
