import { useId, useRef, useState, type CSSProperties, type KeyboardEvent } from "react";
import { Icon, type IconName } from "../components";
import { ProblemsPanel } from "../preview/lint/ProblemsPanel";
import { OutlinePanel } from "../preview/outline/OutlinePanel";
import { SearchPanel } from "../search";
import { text } from "../text/catalogue";
import { ExplorerPanel } from "../workspace/explorer";
import { tabIndexForKey } from "./tabKeys";
import styles from "./Sidebar.module.css";

/** The sidebar's panels. */
export type SidebarTab = "explorer" | "outline" | "search" | "lint";

const TABS: readonly { id: SidebarTab; icon: IconName; label: string }[] = [
  { id: "explorer", icon: "folder", label: text.sidebar.explorer },
  { id: "outline", icon: "split", label: text.sidebar.outline },
  { id: "search", icon: "search", label: text.sidebar.search },
  { id: "lint", icon: "alert", label: text.lint.title },
];

/** Inputs of {@link Sidebar}. */
export interface SidebarProps {
  /** Shown as a drawer over the content (the narrow layout) instead of a column of `width`. */
  drawer: boolean;
  /** Width in px of the column; ignored by the drawer. */
  width: number;
  /** Opens a folder as the workspace. */
  onOpenFolder: () => void;
  /** Opens a document chosen in a panel (and hides a drawer). */
  onOpenFile: (path: string) => void;
}

/**
 * The sidebar: a row of four tabs over the selected panel. The selection belongs to the sidebar
 * alone and starts on the explorer every time the sidebar is shown again, because hiding the
 * sidebar unmounts it.
 */
export function Sidebar({ drawer, width, onOpenFolder, onOpenFile }: SidebarProps) {
  const [selected, setSelected] = useState<SidebarTab>("explorer");
  const baseId = useId();
  const tabId = (tab: SidebarTab) => `${baseId}-tab-${tab}`;
  const panelId = (tab: SidebarTab) => `${baseId}-panel-${tab}`;

  const tabRefs = useRef<(HTMLButtonElement | null)[]>([]);

  // Arrow keys, Home and End select the neighbour and move the focus with it, as tab lists do.
  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const current = TABS.findIndex((tab) => tab.id === selected);
    const next = tabIndexForKey(event.key, current, TABS.length);
    if (next === null) return;
    event.preventDefault();
    setSelected(TABS[next].id);
    tabRefs.current[next]?.focus();
  };

  const style: CSSProperties | undefined = drawer ? undefined : { width };

  return (
    <aside className={drawer ? `${styles.sidebar} ${styles.drawer}` : styles.sidebar} style={style}>
      <div role="tablist" aria-label={text.sidebar.explorer} className={styles.tabs} onKeyDown={onKeyDown}>
        {TABS.map((tab, index) => {
          const isSelected = tab.id === selected;
          return (
            <button
              key={tab.id}
              ref={(node) => {
                tabRefs.current[index] = node;
              }}
              id={tabId(tab.id)}
              type="button"
              role="tab"
              aria-selected={isSelected}
              aria-controls={panelId(tab.id)}
              tabIndex={isSelected ? 0 : -1}
              className={isSelected ? `${styles.tab} ${styles.selected}` : styles.tab}
              onClick={() => setSelected(tab.id)}
            >
              <Icon name={tab.icon} size={15} />
              <span>{tab.label}</span>
            </button>
          );
        })}
      </div>
      <div
        id={panelId(selected)}
        role="tabpanel"
        aria-labelledby={tabId(selected)}
        className={styles.panel}
        data-panel={selected}
      >
        {selected === "explorer" && <ExplorerPanel onOpenFolder={onOpenFolder} onOpenFile={onOpenFile} />}
        {selected === "outline" && <OutlinePanel />}
        {selected === "search" && <SearchPanel onOpenFile={onOpenFile} />}
        {/* The search and problems panels take their places here. */}
        {selected === "lint" && <ProblemsPanel />}
      </div>
    </aside>
  );
}
