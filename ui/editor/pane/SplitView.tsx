import { useCallback, useRef, type CSSProperties, type ReactNode } from "react";
import { ResizeHandle } from "../../components";
import { useSettingsStore } from "../../stores/settingsStore";
import { text } from "../../text/catalogue";
import { clampSplitRatio, movedSplitRatio } from "./splitRatio";
import styles from "./SplitView.module.css";

/** Inputs of {@link SplitView}. */
export interface SplitViewProps {
  left: ReactNode;
  right: ReactNode;
}

/**
 * Two panes side by side with a movable divider; the left one takes the `splitRatio` setting's
 * share of the width, kept between 20 % and 80 %. Every move of the divider is stored (and so
 * persisted) at once. In a narrow window the panes stack and the divider is hidden.
 */
export function SplitView({ left, right }: SplitViewProps) {
  const ratio = clampSplitRatio(useSettingsStore((state) => state.splitRatio));
  const row = useRef<HTMLDivElement>(null);

  const resize = useCallback((delta: number) => {
    const settings = useSettingsStore.getState();
    settings.setSplitRatio(movedSplitRatio(settings.splitRatio, delta, row.current?.getBoundingClientRect().width));
  }, []);

  const style = { "--split-ratio": String(ratio) } as CSSProperties;

  return (
    <div ref={row} className={styles.split} style={style}>
      <div className={`${styles.pane} ${styles.left}`}>{left}</div>
      <ResizeHandle className={styles.handle} label={text.modes.split} onResize={resize} />
      <div className={`${styles.pane} ${styles.right}`}>{right}</div>
    </div>
  );
}
