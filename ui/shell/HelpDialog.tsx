import { useState, type ReactNode } from "react";
import { Button, Icon, Modal } from "../components";
import { text } from "../text/catalogue";
import { FEATURES, HELP_SHORTCUTS, HELP_TOPICS, QUICK_START_STEPS, type HelpTopic } from "./helpContent";
import { KeyCap } from "./KeyCap";
import styles from "./HelpDialog.module.css";

/** Inputs of {@link HelpDialog}. */
export interface HelpDialogProps {
  open: boolean;
  onClose: () => void;
}

/**
 * The product guide: a topic navigation beside the chosen topic's page. The chosen topic is
 * kept while the dialog is closed, so reopening it shows the page last read.
 */
export function HelpDialog({ open, onClose }: HelpDialogProps) {
  const [topic, setTopic] = useState<HelpTopic>("start");
  return (
    <Modal
      open={open}
      title={text.help.title}
      onClose={onClose}
      maxWidth={820}
      bodyClassName={styles.body}
      footer={
        <Button variant="primary" onClick={onClose}>
          {text.help.close}
        </Button>
      }
    >
      <nav aria-label="Help topics" className={styles.nav}>
        {HELP_TOPICS.map((entry) => (
          <button
            key={entry.id}
            type="button"
            aria-current={entry.id === topic ? "page" : undefined}
            className={entry.id === topic ? `${styles.topic} ${styles.current}` : styles.topic}
            onClick={() => setTopic(entry.id)}
          >
            <Icon name={entry.icon} size={16} />
            <span>{entry.label}</span>
          </button>
        ))}
      </nav>
      <div className={styles.content}>
        {topic === "start" && <QuickStart />}
        {topic === "shortcuts" && <Shortcuts />}
        {topic === "features" && <Features />}
      </div>
    </Modal>
  );
}

function QuickStart() {
  return (
    <>
      <div className={styles.hero}>
        <p className={styles.eyebrow}>TINDRA MARKDOWN</p>
        <h3 className={styles.heroTitle}>From first draft to final document.</h3>
        <p>
          Open a folder for a complete workspace, or open a single file for a quick edit. Your changes remain
          ordinary Markdown files on your computer.
        </p>
      </div>
      <ol className={styles.steps}>
        {QUICK_START_STEPS.map((step, index) => (
          <GuideItem key={step.title} title={step.title} text={step.text} badgeClass={styles.stepNumber}>
            {index + 1}
          </GuideItem>
        ))}
      </ol>
      <div className={styles.callout}>
        <Icon name="folder" size={18} className={styles.calloutIcon} />
        <div>
          <strong className={styles.strong}>{text.help.localFirst}</strong>
          <p>{text.help.localFirstDescription}</p>
        </div>
      </div>
      <p className={styles.tip}>{text.help.tip}</p>
    </>
  );
}

function Shortcuts() {
  return (
    <>
      <h3 className={styles.pageTitle}>Move faster with the keyboard</h3>
      <p className={styles.lead}>Shortcuts work throughout the app. On macOS, use Command where Ctrl is shown.</p>
      <dl className={styles.shortcutGrid}>
        {HELP_SHORTCUTS.map((shortcut) => (
          <div key={shortcut.label} className={styles.shortcut}>
            <dt>{shortcut.label}</dt>
            <dd>
              <KeyCap keys={shortcut.keys} />
            </dd>
          </div>
        ))}
      </dl>
    </>
  );
}

function Features() {
  return (
    <>
      <h3 className={styles.pageTitle}>A complete Markdown workspace</h3>
      <p className={styles.lead}>The core tools are local, fast, and available without signing in.</p>
      <ul className={styles.features}>
        {FEATURES.map((feature) => (
          <GuideItem key={feature.title} title={feature.title} text={feature.text} badgeClass={styles.featureBadge}>
            <Icon name="check" size={14} />
          </GuideItem>
        ))}
      </ul>
    </>
  );
}

interface GuideItemProps {
  title: string;
  text: string;
  /** The look of the round badge that leads the entry. */
  badgeClass: string;
  /** What the badge holds: a step number or an icon. */
  children: ReactNode;
}

// One entry of a guide list: a round badge, a bold title and its text.
function GuideItem({ title, text: body, badgeClass, children }: GuideItemProps) {
  return (
    <li className={styles.item}>
      <span className={`${styles.badge} ${badgeClass}`} aria-hidden="true">
        {children}
      </span>
      <div>
        <strong className={styles.strong}>{title}</strong>
        <p>{body}</p>
      </div>
    </li>
  );
}
