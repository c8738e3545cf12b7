import { useDocumentStore, type DocumentRecord } from "../stores/documentStore";
import { useSettingsStore } from "../stores/settingsStore";
import type { DocumentActions } from "../workspace/documentActions";
import type { ShortcutHandlers } from "./keyBindings";

/** The window's own parts the key bindings reach: the palette and the help dialog. */
export interface WindowShortcutParts {
  togglePalette: () => void;
  openHelp: () => void;
}

/**
 * The key bindings' actions over the document flows. Save, Save As and Close tab take the
 * document that is active when the key is pressed and do nothing while none is.
 */
export function windowShortcuts(actions: DocumentActions, parts: WindowShortcutParts): ShortcutHandlers {
  const withActive = (run: (record: DocumentRecord) => void) => () => {
    const record = useDocumentStore.getState().getActive();
    if (record) run(record);
  };
  return {
    save: withActive((record) => void actions.saveDocument(record)),
    saveAs: withActive((record) => void actions.saveDocumentAs(record)),
    closeTab: withActive((record) => actions.requestClose(record)),
    openFolder: () => void actions.openFolder(),
    openFile: () => void actions.openFileDialog(),
    newDocument: () => void actions.newDocument(),
    toggleSidebar: () => useSettingsStore.getState().toggleSidebar(),
    toggleZen: () => useSettingsStore.getState().toggleZen(),
    togglePalette: parts.togglePalette,
    openHelp: parts.openHelp,
  };
}
