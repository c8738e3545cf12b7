import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { CommandPalette, useCommandRegistry, useKeyBindings, windowShortcuts, type CommandFlows } from "../commands";
import { IconButton, ResizeHandle, Toast } from "../components";
import { RenderGuard } from "../components/RenderGuard";
import { BatchExportDialog } from "../export/batch/BatchExportDialog";
import { createExportActions, type ExportActions } from "../export/exportActions";
import { EditorPaneBoundary, LazyEditorPane } from "./LazyEditorPane";
import { useDocumentStore, type DocumentRecord } from "../stores/documentStore";
import { useSettingsStore } from "../stores/settingsStore";
import { MEDIA_QUERIES } from "../styles/breakpoints";
import { text } from "../text/catalogue";
import { PendingCloseDialog } from "../workspace/UnsavedChangesDialog";
import { useAutosave } from "../workspace/autosave";
import { FileArrivals } from "../workspace/arrivals/FileArrivals";
import { createDocumentActions, type DocumentActions } from "../workspace/documentActions";
import { useSession } from "../workspace/session";
import { useOpenedFiles } from "../workspace/openedFiles";
import { useUnloadGuard } from "../workspace/unloadGuard";
import { explorerSessionFolder, openFolderFlow } from "../workspace/explorer";
import { ConflictDialog, reloadConflictedDocument, useExternalChanges } from "../workspace/externalChanges";
import { TemplateChooser } from "../workspace/templates";
import { AboutDialog } from "./about/AboutDialog";
import { HelpDialog } from "./HelpDialog";
import { SettingsDialog } from "./SettingsDialog";
import { Sidebar } from "./Sidebar";
import { TabBar } from "./TabBar";
import { TopBar } from "./TopBar";
import { resizedSidebarWidth } from "./sidebarWidth";
import { useLayoutVariables } from "./useLayoutVariables";
import { useMediaQuery } from "./useMediaQuery";
import { StatusBar } from "../preview/stats/StatusBar";
import { useTheme } from "./useTheme";
import { WelcomeScreen } from "./WelcomeScreen";
import styles from "./App.module.css";

/** Window-wide state that lives as long as the page and is never persisted. */
interface WindowState {
  /** The visible toast's text and which raising of it this is, or null. */
  toast: { message: string; raised: number } | null;
  /** The document the conflict question asks about, or null. */
  pendingConflict: DocumentRecord | null;
  /** True while files are dragged over the window. */
  dragging: boolean;
}

const INITIAL_WINDOW_STATE: WindowState = { toast: null, pendingConflict: null, dragging: false };


/**
 * The application root: composes the window (top bar, sidebar, tab bar, editor pane, zen mode,
 * the narrow layout, dialogs and toast), owns the window-wide state and starts the services that
 * live as long as the page: theme and layout variables, settings loading, autosave, session
 * restore and saving, and the before-unload guard. Marks the document as ready
 * (`data-ready="true"` on the root element) once its first render is in the page; end-to-end
 * tests wait for that mark before acting.
 */
export function App() {
  const ref = useRef<HTMLDivElement>(null);
  const [windowState, setWindowState] = useState<WindowState>(INITIAL_WINDOW_STATE);

  // Every report counts, also one that repeats the visible text: it is announced and timed anew.
  const raisedToasts = useRef(0);
  const notifyError = useCallback((message: string) => {
    raisedToasts.current += 1;
    const toast = { message, raised: raisedToasts.current };
    setWindowState((state) => ({ ...state, toast }));
  }, []);
  const dismissToast = useCallback(() => {
    setWindowState((state) => ({ ...state, toast: null }));
  }, []);
  const [actions] = useState<DocumentActions>(() =>
    createDocumentActions(notifyError, { openFolder: () => openFolderFlow(notifyError) }),
  );

  const [exports] = useState<ExportActions>(() => createExportActions(notifyError));

  useTheme();
  useLayoutVariables();

  useEffect(() => {
    void useSettingsStore.getState().hydrate();
  }, []);

  // Read at the moment a countdown ends, so the predicate itself never changes.
  const pendingConflict = useRef<DocumentRecord | null>(null);
  pendingConflict.current = windowState.pendingConflict;
  // A document someone is being asked about (its file changed on disk, or whether to save it
  // before closing) is not written behind the question's back.
  const questionOpen = useCallback(
    (record: DocumentRecord) =>
      (pendingConflict.current !== null && pendingConflict.current.path === record.path) ||
      actions.getPendingClose()?.id === record.id,
    [actions],
  );
  useAutosave(actions, questionOpen);
  useSession(explorerSessionFolder);
  useOpenedFiles(actions.openFileByPath, notifyError);
  useUnloadGuard();

  const raiseConflict = useCallback((record: DocumentRecord) => {
    setWindowState((state) => ({ ...state, pendingConflict: record }));
  }, []);
  // Only the question it answers is closed: a newer conflict raised meanwhile stays.
  const closeConflict = useCallback((record: DocumentRecord) => {
    setWindowState((state) => (state.pendingConflict === record ? { ...state, pendingConflict: null } : state));
  }, []);
  useExternalChanges(raiseConflict);

  useEffect(() => {
    const rootElement = ref.current?.ownerDocument.documentElement;
    if (!rootElement) return;
    rootElement.dataset.ready = "true";
    return () => {
      delete rootElement.dataset.ready;
    };
  }, []);

  const narrow = useMediaQuery(MEDIA_QUERIES.narrow);
  const zenMode = useSettingsStore((state) => state.zenMode);
  const sidebarVisible = useSettingsStore((state) => state.sidebarVisible);
  const sidebarWidth = useSettingsStore((state) => state.sidebarWidth);
  const hasDocuments = useDocumentStore((state) => state.documents.length > 0);
  const active = useDocumentStore(
    (state) => state.documents.find((record) => record.id === state.activeId) ?? null,
  );

  useZenEscape(zenMode);

  const [settingsOpen, setSettingsOpen] = useState(false);
  const openSettingsDialog = useCallback(() => setSettingsOpen(true), []);
  const closeSettingsDialog = useCallback(() => setSettingsOpen(false), []);

  const [aboutOpen, setAboutOpen] = useState(false);
  const openAboutDialog = useCallback(() => setAboutOpen(true), []);
  const closeAboutDialog = useCallback(() => setAboutOpen(false), []);

  const [helpOpen, setHelpOpen] = useState(false);
  const openHelpDialog = useCallback(() => setHelpOpen(true), []);
  const closeHelpDialog = useCallback(() => setHelpOpen(false), []);

  const [templatesOpen, setTemplatesOpen] = useState(false);
  const openTemplatesDialog = useCallback(() => setTemplatesOpen(true), []);
  const closeTemplatesDialog = useCallback(() => setTemplatesOpen(false), []);

  const [batchExportOpen, setBatchExportOpen] = useState(false);
  const openBatchExportDialog = useCallback(() => setBatchExportOpen(true), []);
  const closeBatchExportDialog = useCallback(() => setBatchExportOpen(false), []);

  const [paletteOpen, setPaletteOpen] = useState(false);
  const togglePalette = useCallback(() => setPaletteOpen((open) => !open), []);
  const closePalette = useCallback(() => setPaletteOpen(false), []);
  useKeyBindings(useMemo(() => windowShortcuts(actions, { togglePalette, openHelp: openHelpDialog }), [actions, togglePalette, openHelpDialog]));
  const commandFlows = useMemo<CommandFlows>(
    () => ({
      openFolder: () => void actions.openFolder(),
      openFile: () => void actions.openFileDialog(),
      newDocument: () => void actions.newDocument(),
      openTemplates: openTemplatesDialog,
      openBatchExport: openBatchExportDialog,
      openSettings: openSettingsDialog,
      openAbout: openAboutDialog,
      openHelp: openHelpDialog,
      save: (record) => void actions.saveDocument(record),
      saveAs: (record) => void actions.saveDocumentAs(record),
      exportHtml: (record) => void exports.exportHtml(record),
      exportPdf: (record) => void exports.exportPdf(record),
      exportDocx: (record) => void exports.exportDocx(record),
    }),
    [actions, exports, openSettingsDialog, openAboutDialog, openHelpDialog, openTemplatesDialog, openBatchExportDialog],
  );
  const commands = useCommandRegistry(commandFlows);
  const recentFiles = useSettingsStore((state) => state.recentFiles);
  const openRecent = useCallback((path: string) => void actions.openFileByPath(path), [actions]);

  const resizeSidebar = useCallback((delta: number) => {
    const settings = useSettingsStore.getState();
    settings.setSidebarWidth(resizedSidebarWidth(settings.sidebarWidth, delta));
  }, []);

  const showSidebar = sidebarVisible && !zenMode;
  const openFolder = useCallback(() => void actions.openFolder(), [actions]);
  const openFile = useCallback(
    (path: string) => {
      void actions.openFileByPath(path);
      // In the narrow layout the drawer covers the document the person just chose.
      if (narrow) useSettingsStore.getState().toggleSidebar();
    },
    [actions, narrow],
  );

  return (
    <div ref={ref} className={zenMode ? `${styles.app} ${styles.zen}` : styles.app}>
      {!zenMode && (
        <TopBar
          onOpenFolder={() => void actions.openFolder()}
          onOpenFile={() => void actions.openFileDialog()}
          onNewFile={() => actions.newDocument()}
          onAbout={openAboutDialog}
          onHelp={openHelpDialog}
          onSettings={openSettingsDialog}
        />
      )}

      <div className={styles.body}>
        {/* One Sidebar in one place for both layouts, so crossing the breakpoint keeps its tab. */}
        {showSidebar && narrow && (
          <div
            className={styles.scrim}
            data-testid="sidebar-scrim"
            aria-hidden="true"
            onClick={() => useSettingsStore.getState().toggleSidebar()}
          />
        )}
        {showSidebar && (
          <Sidebar drawer={narrow} width={sidebarWidth} onOpenFolder={openFolder} onOpenFile={openFile} />
        )}
        {showSidebar && !narrow && <ResizeHandle label={text.actions.toggleSidebar} onResize={resizeSidebar} />}

        <main className={styles.main}>
          <EditorPaneBoundary>
            {!zenMode && hasDocuments && <TabBar actions={actions} />}
            {active ? (
              <RenderGuard retryKey={active.id} fallback={<div className={styles.empty} />}>
                <LazyEditorPane
                  doc={active}
                  onSave={() => void saveActive(actions)}
                  notifyError={notifyError}
                  onConflict={raiseConflict}
                  onExportHtml={() => void exportActive(exports.exportHtml)}
                  onExportPdf={() => void exportActive(exports.exportPdf)}
                  onExportDocx={() => void exportActive(exports.exportDocx)}
                />
              </RenderGuard>
            ) : (
              <WelcomeScreen
                onOpenFolder={openFolder}
                onOpenFile={() => void actions.openFileDialog()}
                onNewDocument={() => actions.newDocument()}
                onNewFromTemplate={openTemplatesDialog}
                onOpenHelp={openHelpDialog}
                onOpenRecent={openRecent}
              />
            )}
          </EditorPaneBoundary>
        </main>
      </div>

      {!zenMode && <StatusBar />}

      {zenMode && (
        <IconButton
          icon="minimize"
          label={text.actions.exitZen}
          className={styles.zenExit}
          onClick={() => useSettingsStore.getState().setZenMode(false)}
        />
      )}

      <CommandPalette
        open={paletteOpen}
        onClose={closePalette}
        commands={commands}
        recentFiles={recentFiles}
        onOpenRecent={openRecent}
      />
      <SettingsDialog open={settingsOpen} onClose={closeSettingsDialog} />
      <HelpDialog open={helpOpen} onClose={closeHelpDialog} />
      <AboutDialog open={aboutOpen} onClose={closeAboutDialog} />
      <TemplateChooser open={templatesOpen} onClose={closeTemplatesDialog} />
      <BatchExportDialog open={batchExportOpen} onClose={closeBatchExportDialog} notifyError={notifyError} />
      <PendingCloseDialog actions={actions} />
      {windowState.pendingConflict && (
        <ConflictDialog
          record={windowState.pendingConflict}
          onKeep={() => closeConflict(windowState.pendingConflict!)}
          onReload={() => {
            const record = windowState.pendingConflict!;
            void reloadConflictedDocument(record, notifyError).finally(() => closeConflict(record));
          }}
        />
      )}
      <FileArrivals actions={actions} notifyError={notifyError} />
      <Toast message={windowState.toast?.message ?? null} raised={windowState.toast?.raised} onDismiss={dismissToast} />
    </div>
  );
}

// Save always takes the record that is active when it runs, never one captured at render time.
function saveActive(actions: DocumentActions): Promise<boolean> {
  const record = useDocumentStore.getState().getActive();
  return record ? actions.saveDocument(record) : Promise.resolve(false);
}

// Exports, like save, take the record that is active when they run.
function exportActive(run: (record: DocumentRecord) => Promise<void>): Promise<void> {
  const record = useDocumentStore.getState().getActive();
  return record ? run(record) : Promise.resolve();
}

/** While zen mode is on, Escape anywhere in the page leaves it. */
function useZenEscape(zenMode: boolean): void {
  useEffect(() => {
    if (!zenMode) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") useSettingsStore.getState().setZenMode(false);
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [zenMode]);
}
