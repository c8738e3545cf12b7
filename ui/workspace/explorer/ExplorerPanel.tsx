import type { CSSProperties } from "react";
import type { TreeNode } from "../../bridge";
import { Button, Icon, IconButton } from "../../components";
import { useDocumentStore } from "../../stores/documentStore";
import { useExplorerStore } from "../../stores/explorerStore";
import { text } from "../../text/catalogue";
import styles from "./ExplorerPanel.module.css";

/** Inputs of {@link ExplorerPanel}. */
export interface ExplorerPanelProps {
  /** Starts the open-folder flow. */
  onOpenFolder(): void;
  /** Opens the document at `path` as a tab. */
  onOpenFile(path: string): void;
}

// A glyph rather than a sentence, so it needs no entry in the text catalogue.
const LOADING_MARK = "…";

const CHEVRON_SIZE = 15;
const NODE_ICON_SIZE = 16;

/**
 * The explorer: a header with the open folder's name, refresh and open-folder buttons, over
 * either the loading mark, an empty state, or the folder's tree. Folder rows expand and
 * collapse; file rows open their document, and the active document's row is highlighted.
 */
export function ExplorerPanel({ onOpenFolder, onOpenFile }: ExplorerPanelProps) {
  const root = useExplorerStore((state) => state.root);
  const loading = useExplorerStore((state) => state.loading);
  const refresh = useExplorerStore((state) => state.refresh);

  return (
    <nav className={styles.panel} aria-label={text.sidebar.explorer}>
      <div className={styles.header}>
        <h2 className={styles.title}>{root ? root.name : text.sidebar.explorer}</h2>
        <div className={styles.actions}>
          {root && (
            <IconButton icon="refresh" label={text.actions.retry} size="sm" onClick={() => void refresh()} />
          )}
          <IconButton
            icon="folder-open"
            label={text.actions.openFolder}
            size="sm"
            onClick={() => onOpenFolder()}
          />
        </div>
      </div>
      <div className={styles.body}>
        <ExplorerBody root={root} loading={loading} onOpenFolder={onOpenFolder} onOpenFile={onOpenFile} />
      </div>
    </nav>
  );
}

function ExplorerBody({
  root,
  loading,
  onOpenFolder,
  onOpenFile,
}: ExplorerPanelProps & { root: TreeNode | null; loading: boolean }) {
  if (loading) return <p className={styles.hint}>{LOADING_MARK}</p>;
  if (!root) {
    return (
      <div className={styles.empty}>
        <p className={styles.emptyTitle}>{text.sidebar.noFolder}</p>
        <p className={styles.hint}>{text.sidebar.noFolderHint}</p>
        <Button size="sm" leadingIcon="folder-open" onClick={() => onOpenFolder()}>
          {text.actions.openFolder}
        </Button>
      </div>
    );
  }
  if (root.children.length === 0) return <p className={styles.hint}>{text.sidebar.emptyFolder}</p>;
  return (
    <ul role="tree" aria-label={root.name} className={styles.tree}>
      {root.children.map((node) => (
        <TreeRow key={node.path} node={node} depth={0} onOpenFile={onOpenFile} />
      ))}
    </ul>
  );
}

interface TreeRowProps {
  node: TreeNode;
  /** 0 for the root's children. */
  depth: number;
  onOpenFile(path: string): void;
}

/** The style that hands a row's depth to the stylesheet, which computes the indentation. */
function depthStyle(depth: number): CSSProperties {
  return { "--depth": depth } as CSSProperties;
}

function TreeRow({ node, depth, onOpenFile }: TreeRowProps) {
  return node.isDir ? (
    <FolderRow node={node} depth={depth} onOpenFile={onOpenFile} />
  ) : (
    <FileRow node={node} depth={depth} onOpenFile={onOpenFile} />
  );
}

function FolderRow({ node, depth, onOpenFile }: TreeRowProps) {
  // Each row watches its own entry, so toggling one folder redraws only that folder.
  const expanded = useExplorerStore((state) => state.expanded[node.path] === true);
  const toggleExpanded = useExplorerStore((state) => state.toggleExpanded);

  return (
    <li role="treeitem" aria-expanded={expanded} className={styles.item}>
      <button
        type="button"
        className={styles.row}
        style={depthStyle(depth)}
        onClick={() => toggleExpanded(node.path)}
      >
        <Icon
          name={expanded ? "chevron-down" : "chevron-right"}
          size={CHEVRON_SIZE}
          className={styles.chevron}
        />
        <Icon
          name={expanded ? "folder-open" : "folder"}
          size={NODE_ICON_SIZE}
          className={styles.folderIcon}
        />
        <span className={styles.name}>{node.name}</span>
      </button>
      {/* A collapsed folder builds nothing below it, so a deep tree costs only what is open. */}
      {expanded && (
        <ul role="group" className={styles.group}>
          {node.children.map((child) => (
            <TreeRow key={child.path} node={child} depth={depth + 1} onOpenFile={onOpenFile} />
          ))}
        </ul>
      )}
    </li>
  );
}

function FileRow({ node, depth, onOpenFile }: TreeRowProps) {
  // Compared inside the selector so that typing in a document redraws no row at all.
  const active = useDocumentStore((state) => {
    const record = state.activeId === null ? undefined : state.documents.find((d) => d.id === state.activeId);
    return record !== undefined && record.path === node.path;
  });

  return (
    <li role="treeitem" aria-selected={active} className={styles.item}>
      <button
        type="button"
        className={active ? `${styles.row} ${styles.active}` : styles.row}
        style={depthStyle(depth)}
        title={node.name}
        onClick={() => onOpenFile(node.path)}
      >
        <span className={styles.chevronSpace} aria-hidden="true" />
        <Icon name="markdown" size={NODE_ICON_SIZE} className={styles.fileIcon} />
        <span className={styles.name}>{node.name}</span>
      </button>
    </li>
  );
}
