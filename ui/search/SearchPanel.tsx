import { useEffect, useRef, useState } from "react";
import { Button, IconButton, type IconName } from "../components";
import { useExplorerStore } from "../stores/explorerStore";
import { text } from "../text/catalogue";
import { FileGroup } from "./FileGroup";
import { buildPattern, NO_OPTIONS, type SearchOptions } from "./pattern";
import { replaceInFiles, replacementFor } from "./replaceAll";
import { scrollWhenOpen } from "./scrollWhenOpen";
import { SearchField } from "./SearchField";
import { useFolderSearch } from "./useFolderSearch";
import styles from "./SearchPanel.module.css";

const TOGGLES: readonly { option: keyof SearchOptions; icon: IconName; label: string }[] = [
  { option: "caseSensitive", icon: "heading", label: text.search.caseSensitive },
  { option: "wholeWord", icon: "markdown", label: text.search.wholeWord },
  { option: "regex", icon: "code", label: text.search.regex },
];

/** Inputs of {@link SearchPanel}. */
export interface SearchPanelProps {
  /** Opens a document by its path. */
  onOpenFile: (path: string) => void;
}

/**
 * The sidebar's folder search: finds a text or an expression in every document of the open
 * folder, lists the matches by file, jumps to one on click and replaces them all after a
 * confirmation. Everything it holds is forgotten when it goes away.
 */
export function SearchPanel({ onOpenFile }: SearchPanelProps) {
  const root = useExplorerStore((state) => state.root);
  const [query, setQuery] = useState("");
  const [replacement, setReplacement] = useState("");
  const [options, setOptions] = useState<SearchOptions>(NO_OPTIONS);
  const [confirming, setConfirming] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const [refresh, setRefresh] = useState(0);
  const { result, searching } = useFolderSearch(root, query, options, refresh);

  // The scroll of the last jump still waiting; a newer jump or leaving the panel cancels it.
  const pendingJump = useRef<(() => void) | null>(null);
  useEffect(() => () => pendingJump.current?.(), []);

  // Any change of what would be replaced asks again.
  const edited = () => {
    setConfirming(false);
    setNotice(null);
  };
  const onQuery = (value: string) => {
    setQuery(value);
    edited();
  };
  const onReplacement = (value: string) => {
    setReplacement(value);
    edited();
  };
  const toggle = (option: keyof SearchOptions) => {
    setOptions((current) => ({ ...current, [option]: !current[option] }));
    edited();
  };

  const jump = (path: string, line: number) => {
    pendingJump.current?.();
    onOpenFile(path);
    pendingJump.current = scrollWhenOpen(path, line);
  };

  const replace = async () => {
    const pattern = buildPattern(query, options);
    if (!result || result.files.length === 0 || !pattern) return;
    const paths = result.files.map((file) => file.path);
    const count = await replaceInFiles(paths, pattern, replacementFor(replacement, options.regex));
    setConfirming(false);
    setNotice(text.search.replaceDone(count));
    setRefresh((value) => value + 1);
  };

  const hasMatches = result !== null && result.totalMatches > 0;

  return (
    <div className={styles.panel}>
      <div className={styles.controls}>
        <SearchField icon="search" label={text.search.placeholder} value={query} onChange={onQuery} />
        <SearchField
          icon="edit"
          label={text.search.replacePlaceholder}
          value={replacement}
          onChange={onReplacement}
        />
        {hasMatches && (
          <div className={styles.replaceBar}>
            {confirming ? (
              <>
                <span className={styles.confirm}>{text.search.replaceConfirm(result.totalMatches)}</span>
                <Button size="sm" variant="primary" onClick={() => void replace()}>
                  {text.search.replaceApply}
                </Button>
                <Button size="sm" variant="ghost" onClick={() => setConfirming(false)}>
                  {text.search.replaceCancel}
                </Button>
              </>
            ) : (
              <Button size="sm" leadingIcon="refresh" onClick={() => setConfirming(true)}>
                {text.search.replaceAll}
              </Button>
            )}
          </div>
        )}
        {notice !== null && (
          <p className={styles.notice} role="status">
            {notice}
          </p>
        )}
        <div className={styles.options}>
          {TOGGLES.map(({ option, icon, label }) => (
            <IconButton
              key={option}
              icon={icon}
              label={label}
              size="sm"
              active={options[option]}
              onClick={() => toggle(option)}
            />
          ))}
          {result !== null && (
            <span className={styles.count}>
              {result.totalMatches === 0
                ? text.search.noResults
                : text.search.matchesIn(result.totalMatches, result.files.length)}
            </span>
          )}
        </div>
      </div>
      <div className={styles.results}>{resultsArea()}</div>
    </div>
  );

  function resultsArea() {
    if (!root) return <p className={styles.hint}>{text.search.noFolder}</p>;
    if (searching) return <p className={styles.hint}>{text.search.searching}</p>;
    if (result && result.files.length > 0) {
      return (
        <>
          {result.files.map((file) => (
            <FileGroup key={file.path} file={file} onJump={jump} />
          ))}
          {result.truncated && <p className={styles.hint}>{text.search.tooMany}</p>}
        </>
      );
    }
    if (query !== "" && result) return <p className={styles.hint}>{text.search.noResults}</p>;
    return null;
  }
}
