import { create } from "zustand";

/** Which documents a batch export takes: every open tab, or every file of the open folder. */
export type BatchScope = "tabs" | "folder";
/** What a batch export writes: standalone web pages or Word documents. */
export type BatchFormat = "html" | "docx";

/** How far a run is: items written so far of how many; total is null while collecting. */
export interface BatchProgress {
  done: number;
  total: number | null;
}

/** The batch export's state, kept as long as the page lives (closing the dialog keeps it). */
export interface BatchExportState {
  scope: BatchScope;
  format: BatchFormat;
  /** The running run's progress, or null while no run is busy. */
  progress: BatchProgress | null;
  /** The last successful run's message, or null. */
  result: string | null;
  setScope(scope: BatchScope): void;
  setFormat(format: BatchFormat): void;
}

/** The one batch export state of the window. */
export const useBatchExportStore = create<BatchExportState>()((set) => ({
  scope: "tabs",
  format: "html",
  progress: null,
  result: null,
  setScope: (scope) => set({ scope }),
  setFormat: (format) => set({ format }),
}));
