import { plural } from "./plural";

/** Puts `name` in straight double quotes, the way dialogs quote a document name. */
function quoted(name: string): string {
  return `"${name}"`;
}

// Freezing at run time as well as in the type keeps one view from changing a
// text that every other view shares.
function freezeDeep<T extends object>(value: T): T {
  for (const member of Object.values(value)) {
    if (typeof member === "object" && member !== null) freezeDeep(member);
  }
  return Object.freeze(value);
}

/**
 * Every user-visible text the views share, addressed as group and key
 * (`text.dialogs.saveFileTitle`). Messages are functions of their values.
 */
export const text = freezeDeep({
  app: {
    title: "Tindra Markdown",
  },
  about: {
    title: "About Tindra Markdown",
    tagline: "A fast, native Markdown viewer and live editor.",
    version: "Version",
    builtWith: "Built with React and CodeMirror.",
    checkUpdates: "Check for Updates",
    checking: "Checking for updates…",
    upToDate: "You're on the latest version.",
    updateAvailable: (version: string): string => `Version ${version} is available.`,
    downloadInstall: "Download & Install",
    downloading: (percent: number): string => `Downloading… ${percent}%`,
    installing: "Installing — the app will restart.",
    updateError: "Could not check for updates.",
    close: "Close",
  },
  actions: {
    openFolder: "Open Folder",
    openFile: "Open File",
    newFile: "New File",
    newFromTemplate: "New from Template…",
    save: "Save",
    saveAs: "Save As…",
    closeTab: "Close Tab",
    exportHtml: "Export as HTML",
    exportPdf: "Export as PDF",
    exportDocx: "Export as Word (.docx)",
    toggleSidebar: "Toggle Sidebar",
    toggleTheme: "Toggle Theme",
    zenMode: "Zen Mode",
    exitZen: "Exit Zen Mode",
    settings: "Settings",
    help: "Help & shortcuts",
    retry: "Retry",
    cancel: "Cancel",
    dontSave: "Don't Save",
  },
  modes: {
    source: "Source",
    split: "Split",
    wysiwyg: "Live",
  },
  format: {
    toolbar: "Formatting",
    bold: "Bold",
    italic: "Italic",
    strikethrough: "Strikethrough",
    code: "Inline code",
    heading: "Heading",
    bulletList: "Bullet list",
    numberedList: "Numbered list",
    quote: "Quote",
    link: "Link",
    table: "Table",
    rule: "Horizontal rule",
    linkText: "text",
    boldText: "bold text",
    italicText: "italic text",
  },
  search: {
    placeholder: "Search in folder…",
    caseSensitive: "Match case",
    wholeWord: "Whole word",
    regex: "Regular expression",
    noFolder: "Open a folder to search across files.",
    noResults: "No matches found.",
    matchesIn: (count: number, fileCount: number): string =>
      `${count} ${plural(count, "match", "matches")} in ${fileCount} ${plural(fileCount, "file", "files")}`,
    tooMany: "Showing the first results — refine your search to narrow them down.",
    searching: "Searching…",
    replacePlaceholder: "Replace with…",
    replaceAll: "Replace All",
    replaceConfirm: (count: number): string =>
      `Replace ${count} ${plural(count, "match", "matches")}?`,
    replaceApply: "Replace",
    replaceCancel: "Cancel",
    replaceDone: (fileCount: number): string =>
      `Replaced in ${fileCount} ${plural(fileCount, "file", "files")}. Open files were updated — save to persist.`,
  },
  sidebar: {
    explorer: "Explorer",
    outline: "Outline",
    search: "Search",
    noFolder: "No folder open",
    noFolderHint: "Open a folder to browse your Markdown files.",
    emptyFolder: "No Markdown files found in this folder.",
    recent: "Recent",
  },
  outline: {
    empty: "No headings yet.",
    emptyHint: "Add headings (#, ##, …) to build an outline.",
    noDocument: "Open a document to see its outline.",
  },
  lint: {
    title: "Problems",
    noDocument: "Open a document to check its Markdown style.",
    clean: "No problems found.",
    summary: (warnings: number, suggestions: number): string =>
      `${warnings} ${plural(warnings, "warning", "warnings")}, ${suggestions} ${plural(suggestions, "suggestion", "suggestions")}`,
  },
  palette: {
    placeholder: "Type a command or search recent files…",
    commands: "Commands",
    recentFiles: "Recent files",
    noResults: "No matching commands.",
  },
  dnd: {
    dropHint: "Drop Markdown files to open",
  },
  tabs: {
    untitled: "Untitled",
    unsavedIndicator: "Unsaved changes",
    closeOthers: "Close Others",
    closeAll: "Close All",
    copyPath: "Copy Path",
  },
  welcome: {
    heading: "Tindra Markdown",
    openFolder: "Open a Folder",
    openFile: "Open a File",
    newFile: "New Document",
    shortcutsTitle: "Keyboard shortcuts",
    featureLine: "Write, review, and publish Markdown without leaving your workspace.",
    help: "View all features & shortcuts",
  },
  help: {
    title: "Help & product guide",
    overview: "Quick start",
    shortcuts: "Keyboard shortcuts",
    features: "What you can do",
    pricing: "Plans & pricing",
    localFirst: "Local-first by design",
    localFirstDescription:
      "Your documents stay in the folders you choose. Tindra does not require an account or upload your writing to a cloud service.",
    tip: "Tip: press Ctrl/⌘ + K anywhere to find actions quickly.",
    close: "Done",
  },
  status: {
    words: "words",
    chars: "characters",
    lines: "lines",
    saved: "Saved",
    unsaved: "Unsaved",
    autosaveOn: "Autosave on",
    autosaveOff: "Autosave off",
    readTime: (minutes: number): string => `~${minutes} min read`,
  },
  wordGoal: {
    set: "Set word goal",
    title: "Word goal",
    placeholder: "Target words",
    apply: "Set goal",
    clear: "Clear",
    reached: "Goal reached",
    progress: (words: number, goal: number): string => `${words} / ${goal} words`,
    percent: (percent: number): string => `${percent}%`,
  },
  settings: {
    title: "Settings",
    appearance: "Appearance",
    theme: "Theme",
    themeSystem: "System",
    themeLight: "Light",
    themeDark: "Dark",
    editor: "Editor",
    autosave: "Autosave",
    autosaveDescription: "Automatically save changes to disk while you type.",
    autosaveInterval: "Autosave delay",
    seconds: "seconds",
    fontSize: "Editor font size",
    previewWidth: "Preview width",
    widthNarrow: "Narrow",
    widthMedium: "Medium",
    widthWide: "Wide",
    spellCheck: "Spell check",
    spellCheckDescription: "Underline misspelled words in the source editor.",
    close: "Close",
  },
  dialogs: {
    unsavedTitle: "Save changes?",
    unsavedMessage: (name: string): string =>
      `${quoted(name)} has unsaved changes. Do you want to save them before closing?`,
    openFolderTitle: "Select a folder",
    saveFileTitle: "Save Markdown file",
    exportHtmlTitle: "Export HTML",
    exportDocxTitle: "Export Word document",
  },
  errors: {
    readFolder: "Could not read that folder.",
    readFile: "Could not open that file.",
    saveFile: "Could not save the file.",
    export: "Export failed.",
    imageNeedsSavedDoc: "Save the document first, then paste images.",
    imageSaveFailed: "Could not save the pasted image.",
    renderFailed: "This document is too complex to preview.",
  },
  conflict: {
    title: "File changed on disk",
    message: (name: string): string =>
      `${quoted(name)} was modified outside the app while you have unsaved changes. Reload the version on disk (your unsaved changes will be lost) or keep editing yours?`,
    reload: "Reload from disk",
    keepMine: "Keep my changes",
  },
  templates: {
    title: "New from Template",
    builtIn: "Templates",
    custom: "Your templates",
    noCustom: "No custom template folder set. Choose one in Settings.",
    chooseFolder: "Choose template folder",
    /** Stands for a templates folder that holds no templates or cannot be read. */
    noneFound: "—",
  },
  focus: {
    label: "Focus mode",
    description: "Dim everything but the current line and keep the caret centred.",
  },
  batch: {
    title: "Batch Export",
    scope: "What to export",
    openTabs: "All open tabs",
    folder: "Current folder",
    format: "Format",
    formatHtml: "HTML",
    formatDocx: "Word (.docx)",
    destination: "Destination folder",
    run: "Export",
    exporting: "Exporting…",
    done: (count: number): string => `Exported ${count} ${plural(count, "file", "files")}.`,
    noItems: "Nothing to export.",
    noFolderOpen: "Open a folder first to export it.",
  },
  newDocTemplate: "# Untitled\n\nStart writing your Markdown here…\n",
} as const);

/** The shape of the text catalogue: groups of fixed texts and messages, all read-only. */
export type TextCatalogue = typeof text;
