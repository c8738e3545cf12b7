// Reaction to files that other programs change while they are open.
export { startExternalChanges, useExternalChanges } from "./externalChanges";
export { handleChangedPaths, reloadConflictedDocument, type ConflictHandler } from "./changeHandling";
export { ConflictDialog, type ConflictDialogProps } from "./ConflictDialog";
export { watchedFolders, watchSignature } from "./watchSet";
