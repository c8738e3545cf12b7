import { useEffect, useRef, useState, type KeyboardEvent, type PointerEvent as ReactPointerEvent } from "react";
import { ContextMenu, Icon, IconButton, type ContextMenuItem } from "../components";
import { isDirty, useDocumentStore, type DocumentRecord } from "../stores/documentStore";
import { text } from "../text/catalogue";
import type { DocumentActions } from "../workspace/documentActions";
import { tabIndexForKey } from "./tabKeys";
import styles from "./TabBar.module.css";

/** How far, in px, the pointer must travel with the button down before a press becomes a drag. */
export const TAB_DRAG_THRESHOLD_PX = 4;

/** Inputs of {@link TabBar}. */
export interface TabBarProps {
  /** The document flows: close requests, Copy Path and New File go through them. */
  actions: Pick<DocumentActions, "requestClose" | "copyPath" | "newDocument">;
}

interface MenuState {
  x: number;
  y: number;
  id: string;
}

interface Press {
  from: number;
  x: number;
  y: number;
  dragging: boolean;
}

// The index of the tab under a pointer event's target, or null when it is not over a tab of
// this bar.
function tabIndexAt(target: EventTarget | null, bar: HTMLElement | null): number | null {
  if (!(target instanceof Element) || !bar) return null;
  const tab = target.closest<HTMLElement>("[data-tab-index]");
  if (!tab || !bar.contains(tab)) return null;
  return Number(tab.dataset.tabIndex);
}

function preventSelection(event: Event): void {
  event.preventDefault();
}

/**
 * One tab per open document, in store order, and the New File button. A tab activates on click,
 * Enter or Space; its close button and a middle click ask to close it; a secondary click opens
 * its menu; dragging it onto another tab moves it to that tab's place.
 *
 * Dragging follows the pointer rather than the page's drag-and-drop events, which the native
 * host keeps for files dropped from outside the window.
 */
export function TabBar({ actions }: TabBarProps) {
  const documents = useDocumentStore((state) => state.documents);
  const activeId = useDocumentStore((state) => state.activeId);
  const setActive = useDocumentStore((state) => state.setActive);

  const [menu, setMenu] = useState<MenuState | null>(null);
  const [dragFrom, setDragFrom] = useState<number | null>(null);
  const [dropIndex, setDropIndex] = useState<number | null>(null);
  const barRef = useRef<HTMLDivElement>(null);
  const press = useRef<Press | null>(null);
  const stopPress = useRef<(() => void) | null>(null);

  // A press still running when the bar goes away leaves no window listeners behind.
  useEffect(() => () => stopPress.current?.(), []);

  // A tab made active from elsewhere (a file opened from the tree, a new document) comes into
  // view when the row is wider than the window.
  useEffect(() => {
    const tab = barRef.current?.querySelector<HTMLElement>('[role="tab"][aria-selected="true"]');
    tab?.scrollIntoView?.({ block: "nearest", inline: "nearest" });
  }, [activeId, documents.length]);

  const startPress = (event: ReactPointerEvent<HTMLDivElement>, index: number) => {
    if (event.button !== 0) return;
    stopPress.current?.();
    press.current = { from: index, x: event.clientX, y: event.clientY, dragging: false };

    const onMove = (move: PointerEvent) => {
      const current = press.current;
      if (!current) return;
      if (!current.dragging) {
        const distance = Math.hypot(move.clientX - current.x, move.clientY - current.y);
        if (distance < TAB_DRAG_THRESHOLD_PX) return;
        current.dragging = true;
        setDragFrom(current.from);
        // A tab drag is not a text selection: the press would otherwise select whatever text
        // the pointer crosses on its way.
        window.getSelection()?.removeAllRanges();
        window.addEventListener("selectstart", preventSelection);
      }
      const over = tabIndexAt(move.target, barRef.current);
      setDropIndex(over !== null && over !== current.from ? over : null);
    };

    const onUp = (up: PointerEvent) => {
      const current = press.current;
      finish();
      if (!current?.dragging) return;
      const to = tabIndexAt(up.target, barRef.current);
      if (to !== null && to !== current.from) useDocumentStore.getState().moveDocument(current.from, to);
    };

    const finish = () => {
      window.removeEventListener("selectstart", preventSelection);
      window.removeEventListener("pointermove", onMove);
      window.removeEventListener("pointerup", onUp);
      window.removeEventListener("pointercancel", finish);
      press.current = null;
      stopPress.current = null;
      setDragFrom(null);
      setDropIndex(null);
    };

    window.addEventListener("pointermove", onMove);
    window.addEventListener("pointerup", onUp);
    window.addEventListener("pointercancel", finish);
    stopPress.current = finish;
  };

  const onTabKey = (event: KeyboardEvent<HTMLDivElement>, record: DocumentRecord, index: number) => {
    // Keys pressed on the close button inside the tab belong to that button.
    if (event.target !== event.currentTarget) return;
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      setActive(record.id);
      return;
    }
    // The arrows only move the focus: switching documents stays a deliberate Enter or Space.
    const next = tabIndexForKey(event.key, index, documents.length);
    if (next === null) return;
    event.preventDefault();
    barRef.current?.querySelector<HTMLElement>(`[data-tab-index="${next}"]`)?.focus();
  };

  const menuRecord = menu ? documents.find((record) => record.id === menu.id) : undefined;
  const menuItems = (record: DocumentRecord): ContextMenuItem[] => [
    { label: text.actions.closeTab, icon: "close", onSelect: () => actions.requestClose(record) },
    {
      label: text.tabs.closeOthers,
      disabled: documents.length <= 1,
      onSelect: () => useDocumentStore.getState().closeOthers(record.id),
    },
    { label: text.tabs.closeAll, onSelect: () => useDocumentStore.getState().closeAll() },
    {
      label: text.tabs.copyPath,
      icon: "file",
      disabled: record.path === null,
      onSelect: () => void actions.copyPath(record),
    },
  ];

  return (
    <div className={styles.tabBar}>
      <div
        ref={barRef}
        role="tablist"
        aria-label={text.app.title}
        className={dragFrom !== null ? `${styles.tabs} ${styles.dragging}` : styles.tabs}
      >
        {documents.map((record, index) => {
          const active = record.id === activeId;
          const dirty = isDirty(record);
          const classes = [styles.tab];
          if (active) classes.push(styles.active);
          if (index === dropIndex) classes.push(styles.dropTarget);
          if (index === dragFrom) classes.push(styles.dragged);
          return (
            <div
              key={record.id}
              role="tab"
              tabIndex={active ? 0 : -1}
              aria-selected={active}
              title={record.path ?? record.name}
              data-tab-index={index}
              className={classes.join(" ")}
              onClick={() => setActive(record.id)}
              onKeyDown={(event) => onTabKey(event, record, index)}
              onPointerDown={(event) => startPress(event, index)}
              // The middle button's press would start the engine's autoscroll on some systems.
              onMouseDown={(event) => {
                if (event.button === 1) event.preventDefault();
              }}
              onAuxClick={(event) => {
                if (event.button !== 1) return;
                event.preventDefault();
                actions.requestClose(record);
              }}
              onContextMenu={(event) => {
                event.preventDefault();
                setMenu({ x: event.clientX, y: event.clientY, id: record.id });
              }}
            >
              <Icon name="markdown" size={15} className={styles.icon} />
              <span className={styles.name}>{record.name}</span>
              <span className={styles.slot}>
                {dirty && (
                  <span
                    role="img"
                    className={styles.dirtyDot}
                    aria-label={text.tabs.unsavedIndicator}
                    title={text.tabs.unsavedIndicator}
                  />
                )}
                <button
                  type="button"
                  className={styles.close}
                  aria-label={text.actions.closeTab}
                  title={text.actions.closeTab}
                  tabIndex={active ? 0 : -1}
                  // Neither a tab switch nor the start of a drag.
                  onPointerDown={(event) => event.stopPropagation()}
                  onClick={(event) => {
                    event.stopPropagation();
                    actions.requestClose(record);
                  }}
                >
                  <Icon name="close" size={13} />
                </button>
              </span>
            </div>
          );
        })}
      </div>
      <IconButton
        icon="file-plus"
        label={text.actions.newFile}
        size="sm"
        className={styles.newFile}
        onClick={() => actions.newDocument()}
      />
      {menu && menuRecord && (
        <ContextMenu x={menu.x} y={menu.y} items={menuItems(menuRecord)} onClose={() => setMenu(null)} />
      )}
    </div>
  );
}
