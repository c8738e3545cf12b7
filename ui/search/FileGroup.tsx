import { Icon } from "../components";
import { MatchRow } from "./MatchRow";
import type { FileMatches } from "./searchFolder";
import styles from "./SearchPanel.module.css";

/** Inputs of {@link FileGroup}. */
export interface FileGroupProps {
  file: FileMatches;
  onJump: (path: string, line: number) => void;
}

/** One file's matches under a header that stays in view while they scroll by. */
export function FileGroup({ file, onJump }: FileGroupProps) {
  return (
    <section className={styles.group}>
      <div className={styles.groupHeader} title={file.path}>
        <Icon name="markdown" size={14} className={styles.fileIcon} />
        <span className={styles.fileName}>{file.name}</span>
        <span className={styles.pill}>{file.matches.length}</span>
      </div>
      {file.matches.map((match, index) => (
        <MatchRow key={index} match={match} onJump={(line) => onJump(file.path, line)} />
      ))}
    </section>
  );
}
