import { vi } from "vitest";
import type { CommandFlows } from "../commands/commandRegistry";

/** Command flows for tests: each one only records its calls. */
export function recordingFlows(): CommandFlows {
  return {
    openFolder: vi.fn(),
    openFile: vi.fn(),
    newDocument: vi.fn(),
    openTemplates: vi.fn(),
    openBatchExport: vi.fn(),
    openSettings: vi.fn(),
    openAbout: vi.fn(),
    openHelp: vi.fn(),
    save: vi.fn(),
    saveAs: vi.fn(),
    exportHtml: vi.fn(),
    exportPdf: vi.fn(),
    exportDocx: vi.fn(),
  };
}
