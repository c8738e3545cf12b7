// The only way the user interface reaches the native host. Commands, services and their
// options stay inside this folder.
export { isHosted, assetUrl } from "./host";
export type { HostBridge } from "./host";
export { readDirTree, readTextFile, writeTextFile } from "./commands";
export type { TreeNode } from "./commands";
export { readBinaryFile, writeBinaryFile, ensureDirectory } from "./fs";
export type { FsPath } from "./fs";
export { pickFolder, pickMarkdownFile, pickSavePath, showMessage } from "./dialogs";
export type { FileFilter, MessageKind } from "./dialogs";
export { openWithSystem, revealInFileManager } from "./opener";
export { printHtml } from "./print";
export { watchFolders, DEFAULT_WATCH_DELAY_MS } from "./watch";
export type { StopWatch } from "./watch";
export { onDragDrop } from "./dragDrop";
export type { DragDropEvent } from "./dragDrop";
export { loadStore } from "./store";
export type { KeyValueStore, LoadStoreOptions } from "./store";
export { appVersion, restartApp, exitApp, reportUnsavedChanges, takeOpenedFiles, onOpenedFiles } from "./app";
