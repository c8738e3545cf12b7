import { Button, Icon } from "../components";
import { useSettingsStore } from "../stores/settingsStore";
import { text } from "../text/catalogue";
import { KeyCap } from "./KeyCap";
import styles from "./WelcomeScreen.module.css";

/** The ways to start that the welcome screen offers, each wired by the application root. */
export interface WelcomeScreenProps {
  onOpenFolder: () => void;
  onOpenFile: () => void;
  onNewDocument: () => void;
  onNewFromTemplate: () => void;
  onOpenHelp: () => void;
  /** Opens a recent file by its path. */
  onOpenRecent: (path: string) => void;
}

/** How many recent files the welcome screen lists. */
export const WELCOME_RECENT_COUNT = 5;

/** The key combinations the welcome screen lists, keys first, in the order shown. */
export const WELCOME_SHORTCUTS: readonly { keys: string; label: string }[] = [
  { keys: "Ctrl / ⌘ + O", label: text.actions.openFolder },
  { keys: "Ctrl / ⌘ + Shift + O", label: text.actions.openFile },
  { keys: "Ctrl / ⌘ + N", label: text.actions.newFile },
  { keys: "Ctrl / ⌘ + S", label: text.actions.save },
  { keys: "Ctrl / ⌘ + B", label: text.actions.toggleSidebar },
];

const CAPABILITIES = ["Live preview", "Local-first", "HTML · PDF · Word"];

/**
 * What the main column shows while no document is active: the product, the ways to start, the
 * most recent files and the main key combinations.
 */
export function WelcomeScreen({
  onOpenFolder,
  onOpenFile,
  onNewDocument,
  onNewFromTemplate,
  onOpenHelp,
  onOpenRecent,
}: WelcomeScreenProps) {
  const recentFiles = useSettingsStore((state) => state.recentFiles);
  const recent = recentFiles.slice(0, WELCOME_RECENT_COUNT);

  return (
    <div className={styles.welcome}>
      <div className={styles.card}>
        <div className={styles.logo} aria-hidden="true">
          <Icon name="markdown" size={40} />
        </div>
        <h1 className={styles.heading}>{text.welcome.heading}</h1>
        <p className={styles.featureLine}>{text.welcome.featureLine}</p>
        <ul className={styles.pills} aria-label="Product capabilities">
          {CAPABILITIES.map((capability) => (
            <li key={capability} className={styles.pill}>
              {capability}
            </li>
          ))}
        </ul>

        <div className={styles.actions}>
          <Button variant="primary" leadingIcon="folder-open" onClick={onOpenFolder}>
            {text.welcome.openFolder}
          </Button>
          <Button leadingIcon="file" onClick={onOpenFile}>
            {text.welcome.openFile}
          </Button>
          <Button leadingIcon="file-plus" onClick={onNewDocument}>
            {text.welcome.newFile}
          </Button>
          <Button leadingIcon="edit" onClick={onNewFromTemplate}>
            {text.actions.newFromTemplate}
          </Button>
        </div>
        <button type="button" className={styles.helpLink} onClick={onOpenHelp}>
          <Icon name="help" size={15} />
          <span>{text.welcome.help}</span>
        </button>

        <div className={styles.columns}>
          {recent.length > 0 && (
            <div role="group" className={styles.column} aria-label={text.sidebar.recent}>
              <h2 className={styles.columnTitle}>{text.sidebar.recent}</h2>
              <ul className={styles.list}>
                {recent.map((item) => (
                  <li key={item.path}>
                    <button
                      type="button"
                      className={styles.recent}
                      title={item.path}
                      onClick={() => onOpenRecent(item.path)}
                    >
                      <Icon name="markdown" size={15} className={styles.recentIcon} />
                      <span className={styles.recentName}>{item.name}</span>
                    </button>
                  </li>
                ))}
              </ul>
            </div>
          )}
          <div role="group" className={styles.column} aria-label={text.welcome.shortcutsTitle}>
            <h2 className={styles.columnTitle}>{text.welcome.shortcutsTitle}</h2>
            <ul className={styles.list}>
              {WELCOME_SHORTCUTS.map((shortcut) => (
                <li key={shortcut.label} className={styles.shortcut}>
                  <span>{shortcut.label}</span>
                  <KeyCap keys={shortcut.keys} />
                </li>
              ))}
            </ul>
          </div>
        </div>
      </div>
    </div>
  );
}
