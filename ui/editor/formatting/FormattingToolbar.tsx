import { Fragment, type RefObject } from "react";
import { IconButton } from "../../components";
import { text } from "../../text/catalogue";
import type { SourceEditorHandle } from "../SourceEditor";
import { FORMAT_GROUPS, runFormatEdit } from "./formatCommands";
import styles from "./FormattingToolbar.module.css";

/** Inputs of {@link FormattingToolbar}. */
export interface FormattingToolbarProps {
  /** The pane's source editor; the buttons do nothing while it holds no editor. */
  handle: RefObject<SourceEditorHandle | null>;
}

/**
 * The row of Markdown formatting buttons above the source editor: inline marks, line prefixes
 * and inserted constructs, in three groups. Each button is one undoable edit of the editor and
 * hands the keyboard focus back to it.
 */
export function FormattingToolbar({ handle }: FormattingToolbarProps) {
  return (
    <div role="toolbar" aria-label={text.format.toolbar} className={styles.formattingToolbar}>
      {FORMAT_GROUPS.map((group, index) => (
        <Fragment key={group[0].id}>
          {index > 0 && <span role="separator" aria-orientation="vertical" className={styles.divider} />}
          <div role="group" className={styles.group}>
            {group.map((command) => (
              <IconButton
                key={command.id}
                icon={command.icon}
                label={command.label}
                size="sm"
                onClick={() => {
                  // Read at click time: the pane swaps editors with the document and view mode.
                  const editor = handle.current;
                  if (editor) runFormatEdit(editor, command.edit);
                }}
              />
            ))}
          </div>
        </Fragment>
      ))}
    </div>
  );
}
