import { useMemo } from "react";
import { Icon } from "../../components";
import { useDocumentStore } from "../../stores/documentStore";
import { useEditorBridge } from "../../stores/editorBridge";
import { text } from "../../text/catalogue";
import { activeContent } from "../activeDocument";
import { useSettledText } from "../useSettledText";
import { lintMarkdown, type LintIssue } from "./lintMarkdown";
import styles from "./ProblemsPanel.module.css";

// The bridge is read at click time: the pane keeps its operations registered, and they address
// whatever source editor is shown when the finding is clicked.
function goTo(finding: LintIssue): void {
  useEditorBridge.getState().scrollToLine?.(finding.line);
}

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

  if (findings === null) {
    return (
      <div className={styles.panel}>
        <p className={styles.hint}>{text.lint.noDocument}</p>
      </div>
    );
  }

  const warnings = findings.filter((finding) => finding.severity === "warning").length;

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
      <ul className={styles.list}>
        {findings.map((finding) => (
          // A rule reports a line at most once.
          <li key={`${finding.line}:${finding.rule}`}>
            <FindingButton finding={finding} />
          </li>
        ))}
      </ul>
    </div>
  );
}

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
