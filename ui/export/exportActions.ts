import { isHosted, pickSavePath, printHtml, writeBinaryFile } from "../bridge";
import { useDocumentStore, type DocumentRecord } from "../stores/documentStore";
import { flushPendingEdits } from "../stores/pendingEdits";
import { text } from "../text/catalogue";
import { parentDirOf, replaceExtension } from "../workspace/paths";
import { offerDownload } from "./download";
import type { HtmlDocumentOptions } from "./htmlDocument";
import { loadDocxConverter, loadHtmlPipeline } from "./loaders";
import { printDate, printInFrame } from "./printFrame";

/** The single-document exports; each reports its own failures and resolves when it is done. */
export interface ExportActions {
  /** Saves the document as a standalone HTML page chosen through the save dialog. */
  exportHtml(record: DocumentRecord): Promise<void>;
  /** Prints the document (title and date on every page) through the system print dialog. */
  exportPdf(record: DocumentRecord): Promise<void>;
  /** Saves the document as a Word file chosen through the save dialog. */
  exportDocx(record: DocumentRecord): Promise<void>;
}

const HTML_TYPE = "text/html";
const DOCX_TYPE = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

/**
 * The record as the store holds it now, with every editor's unreported keystrokes handed over
 * first: an export converts what the person sees, saved or not.
 */
function latestOf(record: DocumentRecord): DocumentRecord {
  flushPendingEdits();
  return useDocumentStore.getState().documents.find((entry) => entry.id === record.id) ?? record;
}

async function pageOf(record: DocumentRecord, options: HtmlDocumentOptions): Promise<string> {
  const [{ markdownToHtml }, { buildHtmlDocument }] = await loadHtmlPipeline();
  return buildHtmlDocument(record.name, markdownToHtml(record.content), options);
}

/**
 * Asks for a target with the save dialog and writes `bytes` there, or offers them as a download
 * without the host. A cancelled dialog writes nothing and is no failure.
 */
async function deliver(bytes: Uint8Array, fileName: string, extension: string, title: string, type: string) {
  if (!isHosted()) {
    offerDownload(bytes, fileName, type);
    return;
  }
  const target = await pickSavePath(title, fileName, extension);
  if (target === null) return;
  await writeBinaryFile(target, bytes);
}

/**
 * Creates the export operations; every failure (conversion, dialog, writing, printing) becomes
 * the toast "Export failed." through `notifyError`, and the document itself is never changed.
 */
export function createExportActions(notifyError: (message: string) => void): ExportActions {
  const guarded = (run: (record: DocumentRecord) => Promise<void>) => async (record: DocumentRecord) => {
    try {
      await run(latestOf(record));
    } catch {
      notifyError(text.errors.export);
    }
  };

  return {
    exportHtml: guarded(async (record) => {
      const page = await pageOf(record, {});
      const bytes = new TextEncoder().encode(page);
      await deliver(bytes, replaceExtension(record.name, "html"), "html", text.dialogs.exportHtmlTitle, HTML_TYPE);
    }),
    exportPdf: guarded(async (record) => {
      const subtitle = printDate();
      // The host draws the running header and footer on every page itself (its engine would
      // print the page's own only once); a browser prints the page's own print block.
      if (isHosted()) await printHtml(await pageOf(record, {}), record.name, subtitle);
      else printInFrame(await pageOf(record, { print: true, subtitle }));
    }),
    exportDocx: guarded(async (record) => {
      const { markdownToDocxBlob } = await loadDocxConverter();
      const base = record.path === null ? undefined : parentDirOf(record.path);
      const bytes = await markdownToDocxBlob(record.content, record.name, base);
      await deliver(bytes, replaceExtension(record.name, "docx"), "docx", text.dialogs.exportDocxTitle, DOCX_TYPE);
    }),
  };
}
