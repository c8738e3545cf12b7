import type { IconName } from "../components";
import { useDocumentStore, type DocumentRecord, type ViewMode } from "../stores/documentStore";
import { useSettingsStore, type ThemePreference } from "../stores/settingsStore";
import { nextThemePreference, themeIcon } from "../shell/themeCycle";
import { text } from "../text/catalogue";

/** One entry of the command registry: what the palette lists and what choosing it starts. */
export interface AppCommand {
  /** Lower-case words joined by hyphens, unique in the registry. */
  id: string;
  label: string;
  icon: IconName;
  /** Extra search words separated by blanks; matched, never shown. */
  keywords?: string;
  /** Secondary text shown right-aligned in the palette row. */
  hint?: string;
  /** Starts the command; asynchronous flows are started and not awaited. */
  run: () => void;
}

/** The flows the commands start that belong to other parts of the window. */
export interface CommandFlows {
  openFolder: () => void;
  openFile: () => void;
  newDocument: () => void;
  openTemplates: () => void;
  openBatchExport: () => void;
  openSettings: () => void;
  openAbout: () => void;
  openHelp: () => void;
  save: (record: DocumentRecord) => void;
  saveAs: (record: DocumentRecord) => void;
  exportHtml: (record: DocumentRecord) => void;
  exportPdf: (record: DocumentRecord) => void;
  exportDocx: (record: DocumentRecord) => void;
}

/** The state the registry is built from. */
export interface RegistryState {
  /** The active document, or null while no tab is selected. */
  active: DocumentRecord | null;
  theme: ThemePreference;
}

const settings = () => useSettingsStore.getState();

const MODE_ICONS: Readonly<Record<ViewMode, IconName>> = { source: "code", split: "split", wysiwyg: "eye" };
const MODE_ORDER: readonly ViewMode[] = ["source", "split", "wysiwyg"];

/**
 * Builds the command registry: twelve commands that are always there, then, only while a
 * document is active, eight that act on that document. An unavailable command is absent, never
 * disabled.
 */
export function buildCommandRegistry(state: RegistryState, flows: CommandFlows): AppCommand[] {
  const general: AppCommand[] = [
    { id: "open-folder", label: text.actions.openFolder, icon: "folder-open", keywords: "workspace directory", run: flows.openFolder },
    { id: "open-file", label: text.actions.openFile, icon: "file", keywords: "markdown", run: flows.openFile },
    { id: "new", label: text.actions.newFile, icon: "file-plus", keywords: "create document", run: flows.newDocument },
    {
      id: "new-template",
      label: text.actions.newFromTemplate,
      icon: "file-plus",
      keywords: "template blog meeting readme",
      run: flows.openTemplates,
    },
    {
      id: "batch-export",
      label: text.batch.title,
      icon: "download",
      keywords: "export all tabs folder html word",
      run: flows.openBatchExport,
    },
    {
      id: "focus-mode",
      label: text.focus.label,
      icon: "eye",
      keywords: "typewriter distraction dim",
      run: () => settings().toggleFocusMode(),
    },
    { id: "toggle-sidebar", label: text.actions.toggleSidebar, icon: "sidebar", run: () => settings().toggleSidebar() },
    { id: "zen", label: text.actions.zenMode, icon: "maximize", keywords: "focus distraction free", run: () => settings().toggleZen() },
    {
      id: "toggle-theme",
      label: text.actions.toggleTheme,
      icon: themeIcon(state.theme),
      keywords: "dark light appearance",
      // The preference at the moment it runs, so two quick runs move two steps.
      run: () => settings().setTheme(nextThemePreference(settings().theme)),
    },
    { id: "settings", label: text.actions.settings, icon: "settings", run: flows.openSettings },
    { id: "about", label: text.about.title, icon: "markdown", keywords: "version update check", run: flows.openAbout },
    {
      id: "help",
      label: text.actions.help,
      icon: "help",
      keywords: "guide documentation shortcuts pricing features",
      run: flows.openHelp,
    },
  ];
  const record = state.active;
  if (!record) return general;

  const forDocument: AppCommand[] = [
    { id: "save", label: text.actions.save, icon: "save", run: () => flows.save(record) },
    { id: "save-as", label: text.actions.saveAs, icon: "save", run: () => flows.saveAs(record) },
    { id: "export-html", label: text.actions.exportHtml, icon: "download", run: () => flows.exportHtml(record) },
    { id: "export-pdf", label: text.actions.exportPdf, icon: "printer", run: () => flows.exportPdf(record) },
    { id: "export-docx", label: text.actions.exportDocx, icon: "file", run: () => flows.exportDocx(record) },
    ...MODE_ORDER.map((mode) => modeCommand(record, mode)),
  ];
  return [...general, ...forDocument];
}

// The switch of the document toolbar is named "Split" too, so each entry reads as "Split: <mode>".
function modeCommand(record: DocumentRecord, mode: ViewMode): AppCommand {
  return {
    id: `mode-${mode}`,
    label: `${text.modes.split}: ${text.modes[mode]}`,
    icon: MODE_ICONS[mode],
    keywords: "view mode editor",
    run: () => useDocumentStore.getState().setMode(record.id, mode),
  };
}
