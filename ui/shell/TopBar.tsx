import { Button, Icon, IconButton } from "../components";
import { useSettingsStore } from "../stores/settingsStore";
import { text } from "../text/catalogue";
import { nextThemePreference, themeIcon } from "./themeCycle";
import styles from "./TopBar.module.css";

/** The flows behind the top bar's buttons; the bar itself only places them. */
export interface TopBarProps {
  onOpenFolder: () => void;
  onOpenFile: () => void;
  onNewFile: () => void;
  onAbout: () => void;
  onHelp: () => void;
  onSettings: () => void;
}

/**
 * The bar across the top of the window: sidebar toggle and brand on the left, the open and new
 * buttons in the centre, zen mode, help, the theme cycle and settings on the right. The sidebar,
 * zen and theme buttons act on the settings store directly.
 */
export function TopBar({ onOpenFolder, onOpenFile, onNewFile, onAbout, onHelp, onSettings }: TopBarProps) {
  const sidebarVisible = useSettingsStore((state) => state.sidebarVisible);
  const theme = useSettingsStore((state) => state.theme);
  const toggleSidebar = useSettingsStore((state) => state.toggleSidebar);
  const toggleZen = useSettingsStore((state) => state.toggleZen);
  const setTheme = useSettingsStore((state) => state.setTheme);

  return (
    <header className={styles.topBar}>
      <div className={styles.left}>
        <IconButton
          icon="sidebar"
          label={text.actions.toggleSidebar}
          shortcut="Ctrl/⌘ B"
          active={sidebarVisible}
          onClick={toggleSidebar}
        />
        {/* Named by its visible text, as read and as spoken to voice control; the tooltip
            describes what it does, and names it while a narrow window hides the text. */}
        <button type="button" className={styles.brand} title={text.about.title} onClick={onAbout}>
          <Icon name="markdown" size={18} className={styles.brandIcon} />
          <span className={styles.brandName}>{text.app.title}</span>
        </button>
      </div>

      <div className={styles.centre}>
        <Button variant="ghost" size="sm" leadingIcon="folder-open" onClick={onOpenFolder}>
          {text.actions.openFolder}
        </Button>
        <Button variant="ghost" size="sm" leadingIcon="file" onClick={onOpenFile}>
          {text.actions.openFile}
        </Button>
        <Button variant="ghost" size="sm" leadingIcon="file-plus" onClick={onNewFile}>
          {text.actions.newFile}
        </Button>
      </div>

      <div className={styles.right}>
        <IconButton
          icon="maximize"
          label={text.actions.zenMode}
          shortcut="Ctrl/⌘ \"
          onClick={toggleZen}
        />
        <IconButton icon="help" label={text.actions.help} shortcut="F1" onClick={onHelp} />
        <IconButton
          icon={themeIcon(theme)}
          label={text.actions.toggleTheme}
          onClick={() => setTheme(nextThemePreference(useSettingsStore.getState().theme))}
        />
        <IconButton icon="settings" label={text.actions.settings} onClick={onSettings} />
      </div>
    </header>
  );
}
