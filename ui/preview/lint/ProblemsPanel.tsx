import { useMemo } from "react";
import { useDocumentStore } from "../../stores/documentStore";
import { text } from "../../text/catalogue";
import { activeContent } from "../activeDocument";
import { useSettledText } from "../useSettledText";
import { FindingList } from "./FindingList";
import { lintMarkdown } from "./lintMarkdown";
import styles from "./ProblemsPanel.module.css";

/**
 * The style findings of the active document: a summary row ("2 warnings, 1 suggestion", or
 * "No problems found.") over one button per finding; a click moves the source editor to the
 * finding's line. Without an active document it shows a hint instead.
 */
export function ProblemsPanel() {
  const source = useDocumentStore((state) => state.activeId);
  const content = useDocumentStore(activeContent);
  const checked = useSettledText(content, source);
  const findings = useMemo(() => (checked === null ? null : lintMarkdown(checked)), [checked]);
  const warnings = useMemo(
    () => findings?.filter((finding) => finding.severity === "warning").length ?? 0,
    [findings],
  );

  if (findings === null) {
    return (
      <div className={styles.panel}>
        <p className={styles.hint}>{text.lint.noDocument}</p>
      </div>
    );
  }

  return (
    <div className={styles.panel}>
      {findings.length === 0 ? (
        <div className={`${styles.summary} ${styles.clean}`}>
          <span className={styles.cleanDot} aria-hidden="true" />
          {text.lint.clean}
        </div>
      ) : (
        <div className={styles.summary}>{text.lint.summary(warnings, findings.length - warnings)}</div>
      )}
      <FindingList findings={findings} />
    </div>
  );
}
