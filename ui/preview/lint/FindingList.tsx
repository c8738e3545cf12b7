import { memo, useEffect, useRef, useState, type CSSProperties, type RefObject } from "react";
import { Icon } from "../../components";
import { useEditorBridge } from "../../stores/editorBridge";
import type { LintIssue } from "./lintMarkdown";
import styles from "./ProblemsPanel.module.css";

/** Height of one finding in px; the stylesheet gives every row exactly this height. */
export const FINDING_ROW_HEIGHT = 36;

/** Lists longer than this draw only the rows in and near the visible part. */
export const WINDOWED_FROM = 200;

// Rows drawn above and below the visible ones, so a quick scroll does not show a gap.
const OVERSCAN = 10;

// The bridge is read at click time: the pane keeps its operations registered, and they address
// whatever source editor is shown when the finding is clicked.
function goTo(finding: LintIssue): void {
  useEditorBridge.getState().scrollToLine?.(finding.line);
}

/** Follows the scroll position and height of `element`'s scrolling area for as long as it is mounted. */
function useScrollArea(ref: RefObject<HTMLElement | null>): { top: number; height: number } {
  const [area, setArea] = useState({ top: 0, height: 0 });
  useEffect(() => {
    const element = ref.current;
    if (!element) return;
    const follow = () => setArea({ top: element.scrollTop, height: element.clientHeight });
    follow();
    element.addEventListener("scroll", follow, { passive: true });
    const resizes = typeof ResizeObserver === "function" ? new ResizeObserver(follow) : null;
    resizes?.observe(element);
    return () => {
      element.removeEventListener("scroll", follow);
      resizes?.disconnect();
    };
  }, [ref]);
  return area;
}

/**
 * The findings as a scrolling list of buttons (alert icon, message, rule id, line number); a
 * click moves the source editor to the finding's line. A document of several megabytes can have
 * thousands of findings: a long list draws only the rows around the visible part, and the list
 * renders again only when the findings themselves change, not at every keystroke.
 */
export const FindingList = memo(function FindingList({ findings }: { findings: readonly LintIssue[] }) {
  const listRef = useRef<HTMLUListElement>(null);
  const area = useScrollArea(listRef);

  const windowed = findings.length > WINDOWED_FROM;
  const first = windowed ? Math.max(0, Math.floor(area.top / FINDING_ROW_HEIGHT) - OVERSCAN) : 0;
  const end = windowed
    ? Math.min(findings.length, Math.ceil((area.top + area.height) / FINDING_ROW_HEIGHT) + OVERSCAN)
    : findings.length;
  const style = { "--finding-row-height": `${FINDING_ROW_HEIGHT}px` } as CSSProperties;

  return (
    <ul ref={listRef} className={styles.list} style={style}>
      {first > 0 && <li aria-hidden="true" style={{ height: first * FINDING_ROW_HEIGHT }} />}
      {findings.slice(first, end).map((finding) => (
        // A rule reports a line at most once.
        <li key={`${finding.line}:${finding.rule}`} className={styles.row}>
          <FindingButton finding={finding} />
        </li>
      ))}
      {end < findings.length && <li aria-hidden="true" style={{ height: (findings.length - end) * FINDING_ROW_HEIGHT }} />}
    </ul>
  );
});

function FindingButton({ finding }: { finding: LintIssue }) {
  const iconClass = finding.severity === "warning" ? styles.warningIcon : styles.infoIcon;
  return (
    <button type="button" className={styles.finding} onClick={() => goTo(finding)} data-rule={finding.rule}>
      <Icon name="alert" size={14} className={iconClass} />
      <span className={styles.message} title={finding.message}>
        {finding.message}
      </span>
      <span className={styles.rule}>{finding.rule}</span>
      <span className={styles.line}>{finding.line}</span>
    </button>
  );
}
