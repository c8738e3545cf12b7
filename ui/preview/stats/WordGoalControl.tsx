import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { Icon } from "../../components";
import { useSettingsStore } from "../../stores/settingsStore";
import { text } from "../../text/catalogue";
import { goalProgress } from "./documentStats";
import { ProgressRing } from "./ProgressRing";
import { parseWordGoal, usableGoal } from "./wordGoalInput";
import styles from "./WordGoalControl.module.css";

/** Inputs of {@link WordGoalControl}. */
export interface WordGoalControlProps {
  /** The document's file path; the goal belongs to it. */
  path: string;
  /** The document's current word count. */
  words: number;
}

/**
 * The word goal of the document at `path`: a pill that offers to set a goal, or shows the
 * progress towards it as a ring and a percentage ("Goal reached" once there), and a popover to
 * set or clear it. The popover closes on applying, on Escape, on "Clear" and on a mouse press
 * anywhere outside the control.
 */
export function WordGoalControl({ path, words }: WordGoalControlProps) {
  const goal = usableGoal(useSettingsStore((state) => state.wordGoals[path]));
  const [open, setOpen] = useState(false);
  const [input, setInput] = useState("");
  const rootRef = useRef<HTMLDivElement>(null);
  const triggerRef = useRef<HTMLButtonElement>(null);
  const inputRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (open) inputRef.current?.focus();
  }, [open]);

  useEffect(() => {
    if (!open) return;
    const closeOutside = (event: MouseEvent) => {
      if (!rootRef.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", closeOutside);
    return () => document.removeEventListener("mousedown", closeOutside);
  }, [open]);

  // Closing from inside the popover hands the focus back to the trigger, so the keyboard does
  // not land on the page's body.
  const close = () => {
    setOpen(false);
    triggerRef.current?.focus();
  };

  const toggle = () => {
    if (open) {
      setOpen(false);
      return;
    }
    setInput(goal === null ? "" : String(goal));
    setOpen(true);
  };

  const apply = () => {
    const value = parseWordGoal(input);
    if (value !== null) useSettingsStore.getState().setWordGoal(path, value);
    close();
  };

  const clear = () => {
    useSettingsStore.getState().setWordGoal(path, 0);
    close();
  };

  const onInputKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Enter") {
      event.preventDefault();
      apply();
    } else if (event.key === "Escape") {
      event.preventDefault();
      close();
    }
  };

  const progress = goal === null ? null : goalProgress(words, goal);
  const label = goal === null ? text.wordGoal.set : text.wordGoal.progress(words, goal);

  return (
    <div ref={rootRef} className={styles.control}>
      <button
        ref={triggerRef}
        type="button"
        className={styles.trigger}
        title={label}
        aria-label={label}
        aria-haspopup="dialog"
        aria-expanded={open}
        onClick={toggle}
      >
        {progress === null ? (
          <>
            <Icon name="circle" size={14} className={styles.openCircle} />
            <span>{text.wordGoal.set}</span>
          </>
        ) : (
          <>
            <ProgressRing percent={progress.percent} reached={progress.reached} />
            <span>{progress.reached ? text.wordGoal.reached : text.wordGoal.percent(progress.percent)}</span>
          </>
        )}
      </button>

      {open && (
        <div role="dialog" aria-label={text.wordGoal.title} className={styles.popover}>
          <div className={styles.caption}>{text.wordGoal.title}</div>
          <div className={styles.row}>
            {/* A text field with a numeric keyboard rather than a number field: a number field
                empties its value for "12abc", and such an entry should still set 12. */}
            <input
              ref={inputRef}
              type="text"
              inputMode="numeric"
              className={styles.input}
              placeholder={text.wordGoal.placeholder}
              aria-label={text.wordGoal.placeholder}
              value={input}
              onChange={(event) => setInput(event.target.value)}
              onKeyDown={onInputKey}
            />
            <button type="button" className={styles.apply} onClick={apply}>
              {text.wordGoal.apply}
            </button>
          </div>
          {goal !== null && (
            <button type="button" className={styles.clear} onClick={clear}>
              {text.wordGoal.clear}
            </button>
          )}
        </div>
      )}
    </div>
  );
}
