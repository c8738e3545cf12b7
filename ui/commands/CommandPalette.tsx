import { useEffect, useId, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { createPortal, flushSync } from "react-dom";
import { Icon } from "../components";
import type { RecentItem } from "../stores/settingsStore";
import { text } from "../text/catalogue";
import type { AppCommand } from "./commandRegistry";
import { paletteItems, type PaletteItem } from "./paletteItems";
import styles from "./CommandPalette.module.css";

/** Inputs of {@link CommandPalette}. */
export interface CommandPaletteProps {
  open: boolean;
  /** Asked for by Escape, a press on the backdrop, and before a chosen row runs. */
  onClose: () => void;
  commands: readonly AppCommand[];
  recentFiles: readonly RecentItem[];
  onOpenRecent: (path: string) => void;
}

/**
 * The keyboard-first overlay that filters the command registry and the recent files by a typed
 * query and runs the chosen row. Every opening starts with an empty query and the first row
 * selected; the field takes the keyboard focus on the next display frame.
 */
export function CommandPalette({ open, ...panel }: CommandPaletteProps) {
  // Mounted afresh on every opening, so the query and the selection start over.
  return open ? <PalettePanel {...panel} /> : null;
}

type PanelProps = Omit<CommandPaletteProps, "open">;

/** A run of neighbouring rows of one group, shown under one caption. */
interface RowGroup {
  caption: string;
  first: number;
  items: PaletteItem[];
}

function groupsOf(items: readonly PaletteItem[]): RowGroup[] {
  const groups: RowGroup[] = [];
  items.forEach((item, index) => {
    const last = groups[groups.length - 1];
    if (last && last.caption === item.group) last.items.push(item);
    else groups.push({ caption: item.group, first: index, items: [item] });
  });
  return groups;
}

function PalettePanel({ onClose, commands, recentFiles, onOpenRecent }: PanelProps) {
  const [query, setQuery] = useState("");
  const [selected, setSelected] = useState(0);
  const field = useRef<HTMLInputElement>(null);
  // Only a selection moved by the keyboard scrolls the list; one under the pointer is in view.
  const revealSelection = useRef(false);
  const listId = useId();

  const items = useMemo(
    () => paletteItems(query, commands, recentFiles, onOpenRecent),
    [query, commands, recentFiles, onOpenRecent],
  );
  // A list that shrank under the selection leaves it on its last row.
  const current = items.length === 0 ? 0 : Math.min(selected, items.length - 1);
  const optionId = (index: number) => `${listId}-option-${index}`;

  useEffect(() => {
    const previous = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    const frame = requestAnimationFrame(() => field.current?.focus());
    return () => {
      cancelAnimationFrame(frame);
      // Back to where the person was, unless the chosen command moved the focus elsewhere.
      const active = document.activeElement;
      if (previous?.isConnected && (!active || active === document.body)) previous.focus();
    };
  }, []);

  useLayoutEffect(() => {
    if (!revealSelection.current) return;
    revealSelection.current = false;
    document.getElementById(optionId(current))?.scrollIntoView?.({ block: "nearest" });
  });

  const choose = (item: PaletteItem) => {
    // Gone from the screen before the command starts its dialog or its toast.
    flushSync(onClose);
    item.run();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    switch (event.key) {
      case "ArrowDown":
        event.preventDefault();
        revealSelection.current = true;
        setSelected(Math.max(0, Math.min(current + 1, items.length - 1)));
        break;
      case "ArrowUp":
        event.preventDefault();
        revealSelection.current = true;
        setSelected(Math.max(0, current - 1));
        break;
      case "Enter": {
        event.preventDefault();
        const item = items[current];
        if (item) choose(item);
        break;
      }
      case "Escape":
        event.preventDefault();
        onClose();
        break;
    }
  };

  return createPortal(
    <div
      className={styles.backdrop}
      data-testid="palette-backdrop"
      onMouseDown={(event) => {
        // Presses inside the panel bubble up to here too; only the backdrop's own close it.
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-modal="true"
        aria-label={text.palette.placeholder}
        className={styles.panel}
        onMouseDown={(event) => {
          // Pressing a row keeps the caret in the field.
          if (event.target !== field.current) event.preventDefault();
        }}
      >
        <div className={styles.search}>
          <Icon name="search" size={16} className={styles.searchIcon} />
          <input
            ref={field}
            type="text"
            role="combobox"
            aria-label={text.palette.placeholder}
            aria-expanded={items.length > 0}
            aria-controls={listId}
            aria-autocomplete="list"
            aria-activedescendant={items.length > 0 ? optionId(current) : undefined}
            placeholder={text.palette.placeholder}
            autoComplete="off"
            spellCheck={false}
            className={styles.field}
            value={query}
            onChange={(event) => {
              setQuery(event.target.value);
              setSelected(0);
            }}
            onKeyDown={onKeyDown}
          />
        </div>
        {items.length === 0 ? (
          <p className={styles.empty}>{text.palette.noResults}</p>
        ) : (
          <div id={listId} role="listbox" className={styles.list}>
            {groupsOf(items).map((group) => (
              <div key={group.first} role="group" aria-labelledby={`${listId}-group-${group.first}`}>
                <div id={`${listId}-group-${group.first}`} className={styles.caption}>
                  {group.caption}
                </div>
                {group.items.map((item, offset) => {
                  const index = group.first + offset;
                  return (
                    <div
                      key={item.key}
                      id={optionId(index)}
                      role="option"
                      aria-selected={index === current}
                      className={styles.row}
                      onMouseMove={() => {
                        if (index !== current) setSelected(index);
                      }}
                      onClick={() => choose(item)}
                    >
                      <Icon name={item.icon} size={16} className={styles.rowIcon} />
                      <span className={styles.label}>{item.label}</span>
                      {item.hint && (
                        <span className={styles.hint} title={item.hint}>
                          {item.hint}
                        </span>
                      )}
                    </div>
                  );
                })}
              </div>
            ))}
          </div>
        )}
      </div>
    </div>,
    document.body,
  );
}
